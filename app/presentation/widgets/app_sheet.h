#pragma once
// Sheet and notice helpers of the design system, on top of the navigator's routes
// (presentation/navigation/app_sheet.h holds showAppSheet itself).
#include "presentation/navigation/app_sheet.h"

#include <QColor>
#include <QString>
#include <QVariant>

#include <optional>

namespace kav::app {

// Typed form of showAppSheet: completes with the value the sheet is popped with when it holds (or
// converts to) a T, and with nothing when the sheet is dismissed or closes without such a value.
template<typename T>
QCoro::Task<std::optional<T>> showAppSheet(const QWidget *context, QWidget *child,
                                           std::optional<qreal> heightFactor = std::nullopt,
                                           const QString &routeName = {})
{
    const RouteValue value = co_await showAppSheet(context, child, heightFactor, routeName);
    std::optional<T> typed;
    if (value && value->isValid()) {
        QVariant converted = *value;
        if (converted.metaType() == QMetaType::fromType<T>() || converted.convert(QMetaType::fromType<T>()))
            typed = converted.template value<T>();
    }
    co_return typed;
}

// The height factor of whole feature screens opened as sheets.
inline constexpr qreal kFullScreenSheetHeightFactor = 0.94;

// Shows `message` in a snack bar on `color` for the usual display time; the text is near-black on a
// light colour and white otherwise.
void showResultSnackBar(const QWidget *context, const QString &message, const QColor &color);
// The same bar with an action, which keeps it up until the action is used or the bar dismissed; an
// action without a label colour takes the text's.
void showResultSnackBar(const QWidget *context, const QString &message, const QColor &color,
                        SnackBarAction action);

} // namespace kav::app
