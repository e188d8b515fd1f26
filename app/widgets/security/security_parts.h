#pragma once
// Small pieces the device-security feature screens share: icons as labels, icon buttons for page
// headers, the centred empty state, and the helpers that rebuild a column when a provider changes.
#include <QColor>
#include <QString>

class QDateTime;
class QLabel;
class QLayout;
class QToolButton;
class QWidget;

namespace kav::app {

// An icon drawn at `size` in `color`.
QLabel *iconLabel(const QString &name, qreal size, const QColor &color, QWidget *parent = nullptr);
// A header action: the icon in the page's on-surface colour; Tab reaches it, Enter/Space press it.
QToolButton *iconAction(const QString &icon, qreal size, const QString &tooltip, QWidget *parent = nullptr);
// A large icon at half opacity, a bold title in `color` and a centred muted text.
QWidget *emptyState(const QString &icon, const QString &title, const QString &text, const QColor &color);
// Removes and deletes every item (and widget) of `layout`.
void clearLayout(QLayout *layout);
// A "M/D/YYYY" date without leading zeros (9 March 2026 is 3/9/2026).
QString shortDate(const QDateTime &when);

} // namespace kav::app
