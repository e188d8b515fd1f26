#pragma once
// The ways screens open modal routes and notices on the navigator they lie in.
#include "presentation/navigation/route_result.h"
#include "presentation/navigation/snack_bar.h"

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

namespace kav::app {

// Opens `child` in a modal bottom sheet on the navigator of `context`. Without `heightFactor` the
// sheet is as tall as its content; with one it takes that share of the window height (clamped to
// 0.3 .. 0.98; feature screens use 0.94). Completes with the value the sheet is popped with
// (Navigator::of(widget)->pop(value) from inside it), or nothing when it is dismissed. With no
// navigator around `context`, `child` is deleted and the result is nothing.
QCoro::Task<RouteValue> showAppSheet(const QWidget *context, QWidget *child,
                                     std::optional<qreal> heightFactor = std::nullopt,
                                     const QString &routeName = {});

// Opens `content` as a dialog on the navigator of `context`; same result rules as showAppSheet.
QCoro::Task<RouteValue> showAppDialog(const QWidget *context, QWidget *content, const QString &routeName = {},
                                      bool barrierDismissible = true);

// Shows a snack bar on the navigator of `context`; does nothing without one. With an `action` the bar
// stays until it is used or dismissed (Navigator::showSnackBar).
void showSnackBar(const QWidget *context, const QString &text, const QColor &background = {},
                  std::chrono::milliseconds duration = std::chrono::milliseconds{4000},
                  const QColor &textColor = {}, std::optional<SnackBarAction> action = std::nullopt);

} // namespace kav::app
