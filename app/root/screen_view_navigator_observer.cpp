#include "root/screen_view_navigator_observer.h"

#include "services/telemetry/telemetry_service.h"

namespace kav::app {

void ScreenViewNavigatorObserver::report(const QString &route)
{
    if (!route.isEmpty())
        m_observer.onScreenView(route);
}

void ScreenViewNavigatorObserver::didPush(const QString &route, const QString &)
{
    report(route);
}

void ScreenViewNavigatorObserver::didPop(const QString &, const QString &previousRoute)
{
    report(previousRoute);
}

void ScreenViewNavigatorObserver::didReplace(const QString &newRoute, const QString &)
{
    report(newRoute);
}

void ScreenViewNavigatorObserver::didRemove(const QString &, const QString &)
{
    // A route taken away from outside; what is on top has not become visible through a transition.
}

} // namespace kav::app
