#pragma once
// Small pieces the device-security feature screens share: icon buttons for page headers (dates come
// from utils/relative_time.h). Icons, empty states and clearing a column come from the screen kit.
#include <QString>

class QDateTime;
class QToolButton;
class QWidget;

namespace kav::app {

// A header action: the icon in the page's on-surface colour; Tab reaches it, Enter/Space press it.
QToolButton *iconAction(const QString &icon, qreal size, const QString &tooltip, QWidget *parent = nullptr);

} // namespace kav::app
