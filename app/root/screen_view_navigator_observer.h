#pragma once
// Hands the navigator's route changes to telemetry as screen views: the new route after a push or
// a replace, the uncovered route after a pop; a removal reports nothing.
#include "presentation/navigation/navigator_observer.h"

namespace kav::app {

class ScreenViewObserver;

class ScreenViewNavigatorObserver final : public NavigatorObserver {
public:
    explicit ScreenViewNavigatorObserver(ScreenViewObserver &observer) : m_observer(observer) {}

    void didPush(const QString &route, const QString &previousRoute) override;
    void didPop(const QString &route, const QString &previousRoute) override;
    void didReplace(const QString &newRoute, const QString &oldRoute) override;
    void didRemove(const QString &route, const QString &previousRoute) override;

private:
    void report(const QString &route);

    ScreenViewObserver &m_observer;
};

} // namespace kav::app
