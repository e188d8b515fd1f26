#include "presentation/navigation/app_sheet.h"

#include "presentation/navigation/navigator.h"

#include <QLoggingCategory>
#include <QWidget>

namespace kav::app {

Q_DECLARE_LOGGING_CATEGORY(lcNavigator)

namespace {

QCoro::Task<RouteValue> nothing()
{
    auto none = std::make_shared<RouteCompletion>();
    none->complete(std::nullopt);
    return RouteCompletion::wait(none);
}

Navigator *navigatorFor(const QWidget *context, QWidget *orphan)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        qCWarning(lcNavigator) << "no navigator above"
                               << (context ? context->metaObject()->className() : "null");
        if (orphan && !orphan->parent())
            delete orphan;
    }
    return navigator;
}

} // namespace

QCoro::Task<RouteValue> showAppSheet(const QWidget *context, QWidget *child,
                                     std::optional<qreal> heightFactor, const QString &routeName)
{
    Navigator *navigator = navigatorFor(context, child);
    if (!navigator)
        return nothing();
    return navigator->showSheet(child, heightFactor, routeName);
}

QCoro::Task<RouteValue> showAppDialog(const QWidget *context, QWidget *content, const QString &routeName,
                                      bool barrierDismissible)
{
    Navigator *navigator = navigatorFor(context, content);
    if (!navigator)
        return nothing();
    return navigator->showDialog(content, routeName, barrierDismissible);
}

void showSnackBar(const QWidget *context, const QString &text, const QColor &background,
                  std::chrono::milliseconds duration, const QColor &textColor,
                  std::optional<SnackBarAction> action)
{
    if (Navigator *navigator = navigatorFor(context, nullptr))
        navigator->showSnackBar(text, background, duration, textColor, std::move(action));
}

} // namespace kav::app
