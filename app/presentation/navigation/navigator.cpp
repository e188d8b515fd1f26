#include "presentation/navigation/navigator.h"

#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator_observer.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/widgets/kit.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace kav::app {

Q_LOGGING_CATEGORY(lcNavigator, "Kavandor.Navigator")

Navigator::Navigator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigator"));
    // Transparent: the background behind the navigator shows through pages that do not paint one.
    m_snackBars = new SnackBarHost(this);
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_focusConnection = connect(app, &QApplication::focusChanged, this,
                                    [this](QWidget *, QWidget *now) { onFocusChanged(now); });
    }
}

Navigator::~Navigator()
{
    // The route widgets die with this widget's children; by then this object is no navigator any
    // more, so their destruction must not call back. Whoever awaits a route gets nothing.
    disconnect(m_focusConnection);
    std::vector<Route> routes;
    routes.swap(m_routes);
    for (Route &route : routes) {
        disconnect(route.destroyedConnection);
        route.completion->complete(std::nullopt);
    }
}

Navigator *Navigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QWidget *>(w)))
            return navigator;
    }
    return nullptr;
}

QString Navigator::routeNameFor(const QWidget *widget, const QString &name)
{
    if (!name.isEmpty())
        return name;
    if (widget && !widget->objectName().isEmpty())
        return widget->objectName();
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QString();
}

QString Navigator::nameAt(int index) const
{
    return index >= 0 && index < routeCount() ? m_routes[static_cast<size_t>(index)].name : QString();
}

QStringList Navigator::routeNames() const
{
    QStringList names;
    for (const Route &route : m_routes)
        names << route.name;
    return names;
}

QString Navigator::topRouteName() const
{
    return m_routes.empty() ? QString() : m_routes.back().name;
}

RouteKind Navigator::topRouteKind() const
{
    return m_routes.empty() ? RouteKind::Page : m_routes.back().kind;
}

QWidget *Navigator::topRouteWidget() const
{
    return m_routes.empty() ? nullptr : m_routes.back().widget;
}

void Navigator::addObserver(NavigatorObserver *observer)
{
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Navigator::removeObserver(NavigatorObserver *observer)
{
    std::erase(m_observers, observer);
}

template<typename F> void Navigator::notify(F &&call)
{
    // A copy: an observer may remove itself while being told.
    const std::vector<NavigatorObserver *> observers = m_observers;
    for (NavigatorObserver *observer : observers) {
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            call(observer);
    }
}

int Navigator::indexOf(const QWidget *widget) const
{
    for (size_t i = 0; i < m_routes.size(); ++i) {
        if (m_routes[i].widget == widget)
            return static_cast<int>(i);
    }
    return -1;
}

void Navigator::adopt(Route &route)
{
    QWidget *widget = route.widget;
    if (widget->parentWidget() != this)
        widget->setParent(this);
    widget->setGeometry(rect());
    route.destroyedConnection =
        connect(widget, &QObject::destroyed, this, [this](QObject *gone) { onRouteWidgetDestroyed(gone); });
}

std::shared_ptr<RouteCompletion> Navigator::pushRoute(QWidget *widget, RouteKind kind, const QString &name,
                                                      bool animate)
{
    auto completion = std::make_shared<RouteCompletion>();
    if (!widget) {
        qCWarning(lcNavigator) << "push without a widget ignored";
        completion->complete(std::nullopt);
        return completion;
    }
    if (indexOf(widget) >= 0) {
        qCWarning(lcNavigator) << "widget is already a route:" << routeNameFor(widget, name);
        completion->complete(std::nullopt);
        return completion;
    }
    const QString previous = topRouteName();
    const bool first = m_routes.empty();
    Route route{routeNameFor(widget, name), kind, widget, completion, {}, false, {}};
    adopt(route);
    route.entering =
        animate && kind == RouteKind::Page && !m_routes.empty() && animationMs(kPushDuration) > 0;
    m_routes.push_back(route);

    widget->show();
    widget->raise();
    // Keys reach the new page (and through it the navigator); Tab starts at its first control. A
    // pushed page with one main input starts in it.
    if (kind == RouteKind::Page) {
        widget->setFocus(Qt::OtherFocusReason);
        if (!first)
            focusMainInput(widget);
    }
    if (route.entering) {
        slidePageIn(widget, [this, widget = QPointer<QWidget>(widget)] {
            const int index = indexOf(widget);
            if (index >= 0)
                m_routes[static_cast<size_t>(index)].entering = false;
            updateVisibility();
        });
    }
    updateVisibility();
    raiseOverlays();

    const QString pushed = route.name;
    notify([&](NavigatorObserver *o) { o->didPush(pushed, previous); });
    emit routesChanged();
    return completion;
}

void Navigator::slidePageIn(QWidget *page, std::function<void()> finished)
{
    auto *animation = new QPropertyAnimation(page, "pos", page);
    animation->setStartValue(QPoint(width(), 0));
    animation->setEndValue(QPoint(0, 0));
    animation->setDuration(animationMs(kPushDuration));
    animation->setEasingCurve(QEasingCurve::OutCubic);
    page->move(width(), 0);
    connect(animation, &QPropertyAnimation::finished, this, std::move(finished));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void Navigator::setHome(QWidget *page, const QString &name)
{
    if (!page)
        return;
    if (m_routes.empty()) {
        pushRoute(page, RouteKind::Page, name, false);
        return;
    }
    if (m_routes.front().widget == page)
        return;
    Route old = m_routes.front();
    Route route{
        routeNameFor(page, name), RouteKind::Page, page, std::make_shared<RouteCompletion>(), {}, false, {}};
    adopt(route);
    m_routes.front() = route;
    page->show();
    page->stackUnder(m_routes.size() > 1 ? m_routes[1].widget : m_snackBars);

    disconnect(old.destroyedConnection);
    old.completion->complete(std::nullopt);
    retire(old.widget, old.kind, false);
    updateVisibility();
    raiseOverlays();

    const QString newName = route.name;
    notify([&](NavigatorObserver *o) { o->didReplace(newName, old.name); });
    emit routesChanged();
}

void Navigator::push(QWidget *page, const QString &name)
{
    pushRoute(page, RouteKind::Page, name, true);
}

QCoro::Task<RouteValue> Navigator::pushForResult(QWidget *page, const QString &name)
{
    return RouteCompletion::wait(pushRoute(page, RouteKind::Page, name, true));
}

void Navigator::replace(QWidget *page, const QString &name, RouteValue result)
{
    if (!page)
        return;
    if (m_routes.empty()) {
        pushRoute(page, RouteKind::Page, name, false);
        return;
    }
    Route old = m_routes.back();
    if (old.widget == page)
        return;
    m_routes.pop_back();
    disconnect(old.destroyedConnection);

    Route route{
        routeNameFor(page, name), RouteKind::Page, page, std::make_shared<RouteCompletion>(), {}, false, {}};
    adopt(route);
    route.entering = !m_routes.empty() && animationMs(kPushDuration) > 0;
    m_routes.push_back(route);
    page->show();
    page->raise();
    page->setFocus(Qt::OtherFocusReason);
    focusMainInput(page);

    // The old route stays on screen under the incoming page until that one has arrived.
    old.completion->complete(std::move(result));
    QPointer<QWidget> oldWidget(old.widget);
    m_leaving << oldWidget;
    if (route.entering) {
        slidePageIn(page, [this, page = QPointer<QWidget>(page), oldWidget, kind = old.kind] {
            const int index = indexOf(page);
            if (index >= 0)
                m_routes[static_cast<size_t>(index)].entering = false;
            if (oldWidget)
                retire(oldWidget, kind, false);
            updateVisibility();
        });
    } else {
        retire(old.widget, old.kind, false);
    }
    updateVisibility();
    raiseOverlays();

    const QString newName = route.name;
    notify([&](NavigatorObserver *o) { o->didReplace(newName, old.name); });
    emit routesChanged();
}

bool Navigator::canPop() const
{
    if (m_routes.empty())
        return false;
    if (m_routes.back().kind != RouteKind::Page)
        return true;
    return m_routes.size() > 1;
}

bool Navigator::pop(RouteValue result)
{
    if (!canPop())
        return false;
    removeRoute(routeCount() - 1, std::move(result), true);
    return true;
}

void Navigator::popUntilFirst()
{
    // The top route leaves with its transition; the ones it covered go at once.
    bool first = true;
    while (routeCount() > 1) {
        removeRoute(routeCount() - 1, std::nullopt, first);
        first = false;
    }
}

void Navigator::removeRoute(int index, RouteValue result, bool animate)
{
    if (index < 0 || index >= routeCount())
        return;
    Route route = m_routes[static_cast<size_t>(index)];
    m_routes.erase(m_routes.begin() + index);
    disconnect(route.destroyedConnection);

    route.completion->complete(std::move(result));
    const bool wasTop = index == routeCount();
    // Hiding the route moves the focus on by itself; the uncovered route's own control is kept.
    const QPointer<QWidget> uncoveredFocus = wasTop && !m_routes.empty() ? m_routes.back().focus : nullptr;
    retire(route.widget, route.kind, animate && wasTop);
    updateVisibility();
    raiseOverlays();
    // The uncovered route gets the focus back where it was: on the control that opened the route.
    if (wasTop && !m_routes.empty()) {
        m_routes.back().focus = uncoveredFocus;
        focusTopRoute();
    }

    const QString popped = route.name;
    const QString below = index > 0 ? nameAt(index - 1) : QString();
    notify([&](NavigatorObserver *o) { o->didPop(popped, below); });
    emit routesChanged();
}

void Navigator::retire(QWidget *widget, RouteKind kind, bool animate)
{
    if (!widget)
        return;
    m_leaving.removeAll(QPointer<QWidget>(widget));
    if (kind != RouteKind::Page) {
        auto *modal = static_cast<ModalRoute *>(widget);
        if (!animate) {
            modal->hide();
            modal->deleteLater();
            return;
        }
        m_leaving << QPointer<QWidget>(modal);
        modal->animateOut([this, modal = QPointer<ModalRoute>(modal)] {
            m_leaving.removeAll(QPointer<QWidget>(modal.data()));
            if (modal) {
                modal->hide();
                modal->deleteLater();
            }
        });
        return;
    }
    const int ms = animationMs(kPopDuration);
    if (!animate || ms <= 0 || !widget->isVisible()) {
        widget->hide();
        widget->deleteLater();
        return;
    }
    // The page slides out to the right above the route it uncovers.
    m_leaving << QPointer<QWidget>(widget);
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->raise();
    auto *animation = new QPropertyAnimation(widget, "pos", widget);
    animation->setStartValue(widget->pos());
    animation->setEndValue(QPoint(width(), 0));
    animation->setDuration(ms);
    animation->setEasingCurve(QEasingCurve::InCubic);
    connect(animation, &QPropertyAnimation::finished, this, [this, widget = QPointer<QWidget>(widget)] {
        m_leaving.removeAll(widget);
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    raiseOverlays();
}

void Navigator::onRouteWidgetDestroyed(QObject *widget)
{
    const int index = indexOf(static_cast<QWidget *>(widget));
    if (index < 0)
        return;
    Route route = m_routes[static_cast<size_t>(index)];
    m_routes.erase(m_routes.begin() + index);
    route.completion->complete(std::nullopt);
    updateVisibility();
    const QString below = index > 0 ? nameAt(index - 1) : QString();
    notify([&](NavigatorObserver *o) { o->didRemove(route.name, below); });
    emit routesChanged();
}

void Navigator::onModalDismissed(ModalRoute *route)
{
    const int index = indexOf(route);
    if (index >= 0)
        removeRoute(index, std::nullopt, true);
}

std::shared_ptr<RouteCompletion> Navigator::pushModal(ModalRoute *route, RouteKind kind, const QString &name)
{
    connect(route, &ModalRoute::dismissRequested, this, [this, route] { onModalDismissed(route); });
    auto completion = pushRoute(route, kind, name, false);
    // A sheet or dialog covers a notice that was up before it, and lets one shown over it be seen.
    m_snackBars->coverWith(route);
    route->animateIn();
    route->setFocus(Qt::OtherFocusReason);
    if (!route->focusProxy())
        focusMainInput(route);
    return completion;
}

QCoro::Task<RouteValue> Navigator::showSheet(QWidget *content, std::optional<qreal> heightFactor,
                                             const QString &name)
{
    if (!content) {
        auto none = std::make_shared<RouteCompletion>();
        none->complete(std::nullopt);
        return RouteCompletion::wait(none);
    }
    const QString routeName = routeNameFor(content, name);
    auto *route = new SheetRoute(content, heightFactor, this);
    return RouteCompletion::wait(pushModal(route, RouteKind::Sheet, routeName));
}

QCoro::Task<RouteValue> Navigator::showDialog(QWidget *content, const QString &name, bool barrierDismissible)
{
    if (!content) {
        auto none = std::make_shared<RouteCompletion>();
        none->complete(std::nullopt);
        return RouteCompletion::wait(none);
    }
    const QString routeName = routeNameFor(content, name);
    auto *route = new DialogRoute(content, barrierDismissible, this);
    return RouteCompletion::wait(pushModal(route, RouteKind::Dialog, routeName));
}

void Navigator::showSnackBar(const QString &text, const QColor &background,
                             std::chrono::milliseconds duration, const QColor &textColor,
                             std::optional<SnackBarAction> action)
{
    m_snackBars->place(rect());
    m_snackBars->show(text, background, duration, textColor, std::move(action));
    m_snackBars->raise();
}

void Navigator::hideCurrentSnackBar()
{
    m_snackBars->hideCurrent();
}

void Navigator::updateVisibility()
{
    // From the top down, routes show until the first page that has finished arriving: it covers
    // everything below it. Sheets and dialogs let the route below show through.
    bool covered = false;
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        if (!it->widget)
            continue;
        it->widget->setVisible(!covered);
        if (it->kind == RouteKind::Page && !it->entering)
            covered = true;
    }
}

void Navigator::raiseOverlays()
{
    m_snackBars->raise();
}

bool Navigator::isBackKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) ||
           (event->key() == Qt::Key_Left && modifiers == Qt::AltModifier) || event->key() == Qt::Key_Back;
}

void Navigator::keyPressEvent(QKeyEvent *event)
{
    if (isBackKey(event) && !m_routes.empty() && m_routes.back().kind == RouteKind::Page && canPop()) {
        event->accept();
        pop();
        return;
    }
    // Escape that reached the navigator past an open sheet or dialog still closes it.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        !m_routes.empty() && m_routes.back().kind != RouteKind::Page) {
        auto *modal = static_cast<ModalRoute *>(m_routes.back().widget);
        if (modal && !modal->isClosing()) {
            event->accept();
            onModalDismissed(modal);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

QWidget *Navigator::mainInputOf(QWidget *route)
{
    if (!route)
        return nullptr;
    QWidget *found = nullptr;
    for (QWidget *w : route->findChildren<QWidget *>()) {
        bool editable = false;
        if (auto *line = qobject_cast<QLineEdit *>(w)) {
            // The field inside a drop-down list or spin box is theirs, not the page's.
            QWidget *parent = w->parentWidget();
            editable = !line->isReadOnly() && !qobject_cast<QComboBox *>(parent) &&
                       !qobject_cast<QAbstractSpinBox *>(parent);
        } else if (auto *text = qobject_cast<QTextEdit *>(w)) {
            editable = !text->isReadOnly();
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(w)) {
            editable = !plain->isReadOnly();
        }
        if (!editable || !w->isVisibleTo(route) || !w->isEnabled() ||
            (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            continue;
        if (found)
            return nullptr;
        found = w;
    }
    return found;
}

void Navigator::focusMainInput(QWidget *route)
{
    auto apply = [this, route = QPointer<QWidget>(route)] {
        // Only while the route is on top and nothing inside it was chosen yet.
        if (!route || topRouteWidget() != route)
            return false;
        QWidget *focus = route->focusWidget();
        if (focus && focus != route)
            return true;
        if (QWidget *input = mainInputOf(route)) {
            input->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    };
    // A screen may fill its page after the current event: look again then.
    if (!apply())
        QTimer::singleShot(0, this, [apply] { apply(); });
}

void Navigator::onFocusChanged(QWidget *now)
{
    if (m_routes.empty())
        return;
    Route &top = m_routes.back();
    if (!top.widget)
        return;
    if (!now) {
        // The focused control went away (hidden or deleted): an open sheet or dialog takes the focus
        // back, so that Escape still reaches it.
        if (top.kind != RouteKind::Page) {
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::focusWidget() && isActiveWindow() && !m_routes.empty() &&
                    m_routes.back().kind != RouteKind::Page)
                    focusTopRoute();
            });
        }
        return;
    }
    if (!isAncestorOf(now))
        return;
    if (top.widget == now || top.widget->isAncestorOf(now)) {
        top.focus = now;
        return;
    }
    // A notice's action is a stop of its own; anything else (a covered route, a leaving one) is not.
    if (m_snackBars == now || m_snackBars->isAncestorOf(now) || m_restoringFocus)
        return;
    focusTopRoute();
}

void Navigator::focusTopRoute()
{
    if (m_routes.empty() || !m_routes.back().widget)
        return;
    const Route &top = m_routes.back();
    QWidget *target = top.focus;
    if (!target || !(target == top.widget || top.widget->isAncestorOf(target)) ||
        !target->isVisibleTo(top.widget) || !target->isEnabled())
        target = top.widget;
    m_restoringFocus = true;
    target->setFocus(Qt::OtherFocusReason);
    m_restoringFocus = false;
}

bool Navigator::focusNextPrevChild(bool next)
{
    QWidget *top = topRouteWidget();
    if (!top)
        return QWidget::focusNextPrevChild(next);
    // A notice's action is the last stop after the page's own controls.
    cycleFocusWithin(QList<QWidget *>{top, m_snackBars}, next);
    return true;
}

void Navigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (Route &route : m_routes) {
        if (route.widget)
            route.widget->setGeometry(rect());
    }
    for (const QPointer<QWidget> &leaving : std::as_const(m_leaving)) {
        if (leaving)
            leaving->resize(size());
    }
    m_snackBars->place(rect());
}

} // namespace kav::app
