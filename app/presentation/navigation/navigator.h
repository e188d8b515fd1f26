#pragma once
// The application's navigator: a stack of routes shown in one widget.
//
// A route is a full page, a modal bottom sheet or a dialog. Pages cover the navigator; sheets and
// dialogs lie over the route below them behind a dimming barrier. The navigator owns every widget
// handed to it and deletes it when its route leaves the stack. Every route has a name (given by
// the caller, else the widget's object name, else its class name) under which observers hear of it.
//
// Any widget inside a route finds its navigator with Navigator::of(widget) and closes its route with
// pop(value); whoever awaits that route then gets the value. A route that is dismissed (barrier tap,
// drag, Escape) or removed completes with nothing.
//
// Keyboard: Escape or Alt+Left pops a pushed page (a page's own back action, such as GlassPage's,
// answers first); Escape dismisses a sheet or dialog. Tab and Shift+Tab move through the top route
// only, wrapping at its ends, and focus that lands in a covered route by any other way is brought
// back, so Escape always reaches the top route. A pushed route with one main text input starts with
// the focus in it; a route that is uncovered again gets the focus back on the control that had it.
#include "presentation/navigation/route_result.h"
#include "presentation/navigation/snack_bar.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;
class QVariantAnimation;

namespace kav::app {

class NavigatorObserver;
class ModalRoute;

enum class RouteKind { Page, Sheet, Dialog };

// How long a snack bar stays when no duration is given.
inline constexpr std::chrono::milliseconds kSnackBarDisplayTime{4000};

class Navigator : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPushDuration{300};
    static constexpr std::chrono::milliseconds kPopDuration{250};

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator that `widget` lies in (the nearest one above it; `widget` itself when it is a
    // navigator), or nullptr.
    static Navigator *of(const QWidget *widget);

    // --- pages
    // Makes `page` the first route. An existing first route is replaced (observers hear didReplace);
    // routes above it stay.
    void setHome(QWidget *page, const QString &name = {});
    void push(QWidget *page, const QString &name = {});
    // Pushes `page` and completes with the value it is popped with, or nothing.
    QCoro::Task<RouteValue> pushForResult(QWidget *page, const QString &name = {});
    // Replaces the top route by `page`; the replaced route completes with `result`.
    void replace(QWidget *page, const QString &name = {}, RouteValue result = std::nullopt);

    // Pops the top route with `result`. The first page is never popped: returns false then.
    bool pop(RouteValue result = std::nullopt);
    bool canPop() const;
    // Pops routes until the first one is on top.
    void popUntilFirst();

    // --- modal routes
    // A modal bottom sheet holding `content`. Without a height factor the sheet is as tall as its
    // content (at most the navigator's height); with one it is that share of the navigator's height,
    // clamped to 0.3 .. 0.98.
    QCoro::Task<RouteValue> showSheet(QWidget *content, std::optional<qreal> heightFactor = std::nullopt,
                                      const QString &name = {});
    // A dialog: `content` centred over the barrier at its own size hint.
    QCoro::Task<RouteValue> showDialog(QWidget *content, const QString &name = {},
                                       bool barrierDismissible = true);

    // --- snack bars
    // Shows `text` in a floating bar at the bottom. One bar shows at a time; later ones wait for it.
    // An invalid `background` takes the theme's snack-bar colour, an invalid `textColor` the usual
    // snack-bar text colour. A bar with an `action` stays until it is used or dismissed, or until a
    // later bar replaces it (SnackBarHost).
    void showSnackBar(const QString &text, const QColor &background = {},
                      std::chrono::milliseconds duration = kSnackBarDisplayTime, const QColor &textColor = {},
                      std::optional<SnackBarAction> action = std::nullopt);
    void hideCurrentSnackBar();
    SnackBarHost *snackBars() const { return m_snackBars; }

    // --- observers (not owned; remove an observer before it goes)
    void addObserver(NavigatorObserver *observer);
    void removeObserver(NavigatorObserver *observer);

    // --- state
    int routeCount() const { return static_cast<int>(m_routes.size()); }
    QStringList routeNames() const;
    QString topRouteName() const;
    RouteKind topRouteKind() const;
    // The widget shown for the top route: the page, or the sheet/dialog overlay.
    QWidget *topRouteWidget() const;

signals:
    // After every change of the route stack.
    void routesChanged();

public:
    // Escape (no modifier) and Alt+Left: the keys that go back from a page.
    static bool isBackKey(const QKeyEvent *event);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Route {
        QString name;
        RouteKind kind = RouteKind::Page;
        QWidget *widget = nullptr; // the page or the overlay; valid while the route is in the stack
        std::shared_ptr<RouteCompletion> completion;
        QMetaObject::Connection destroyedConnection;
        bool entering = false;   // its entry transition is running
        QPointer<QWidget> focus; // the last widget inside it that had the keyboard focus
    };

    static QString routeNameFor(const QWidget *widget, const QString &name);
    std::shared_ptr<RouteCompletion> pushRoute(QWidget *widget, RouteKind kind, const QString &name,
                                               bool animate);
    std::shared_ptr<RouteCompletion> pushModal(ModalRoute *route, RouteKind kind, const QString &name);
    void adopt(Route &route);
    int indexOf(const QWidget *widget) const;
    // Takes the route at `index` out of the stack and completes it; the widget leaves with an exit
    // transition when `animate`, otherwise at once.
    void removeRoute(int index, RouteValue result, bool animate);
    void retire(QWidget *widget, RouteKind kind, bool animate);
    void onRouteWidgetDestroyed(QObject *widget);
    void onModalDismissed(ModalRoute *route);
    void slidePageIn(QWidget *page, std::function<void()> finished);
    void updateVisibility();
    void raiseOverlays();
    // Follows the application's focus: notes it in the top route, brings it back when it strays.
    void onFocusChanged(QWidget *now);
    // Gives the focus to the top route: its last focused control when that can still take it, else
    // the route's own widget.
    void focusTopRoute();
    // Puts the focus in the main input of `route` when it has one (now, or after the current event
    // when the route fills later) and nothing inside it has the focus yet.
    void focusMainInput(QWidget *route);
    // The one main text input of a route (an editable line or text field it shows), or nullptr when
    // it has none or several.
    static QWidget *mainInputOf(QWidget *route);
    QString nameAt(int index) const;

    template<typename F> void notify(F &&call);

    std::vector<Route> m_routes;
    std::vector<NavigatorObserver *> m_observers;
    QList<QPointer<QWidget>> m_leaving; // widgets of removed routes still running their exit
    SnackBarHost *m_snackBars = nullptr;
    QMetaObject::Connection m_focusConnection;
    bool m_restoringFocus = false;
};

} // namespace kav::app
