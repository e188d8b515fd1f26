#pragma once
#include <QString>

namespace kav::app {

// Told about every change of a navigator's route stack (pages, sheets and dialogs alike). Routes are
// reported by name; the "previous" route is the one below the route in question, or empty when there
// is none. Calls come in the order of the changes, after the stack has changed.
class NavigatorObserver {
public:
    virtual ~NavigatorObserver() = default;

    // `route` was pushed on top of `previousRoute`.
    virtual void didPush(const QString &route, const QString &previousRoute) = 0;
    // `route` was popped; `previousRoute` is on top now.
    virtual void didPop(const QString &route, const QString &previousRoute) = 0;
    // `oldRoute` was replaced by `newRoute` at the same place in the stack.
    virtual void didReplace(const QString &newRoute, const QString &oldRoute) = 0;
    // `route` left the stack without being popped (its widget was destroyed from outside).
    virtual void didRemove(const QString &route, const QString &previousRoute)
    {
        Q_UNUSED(route);
        Q_UNUSED(previousRoute);
    }
};

} // namespace kav::app
