#pragma once
// Small building blocks shared by the link and QR widgets and screens: text lines in the brand
// styles, tinted pills, named icons, push buttons that take keyboard focus (Tab), show it, and
// answer Space as well as Enter, and the kit's icon buttons.
#include "presentation/widgets/pressable.h"

#include <QColor>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kav::app {

// "rgba(r,g,b,a)" for style sheets.
QString cssColor(const QColor &color);
QColor withAlpha(const QColor &color, int alpha);

// A label in the body style at `size` px, in `color`, with `weight`; one line (elided by width) or
// wrapped.
QLabel *textLine(const QString &text, double size, const QColor &color, int weight = 400, bool wrap = false,
                 QWidget *parent = nullptr);
// A named icon drawn at `size` in `color`.
QLabel *iconLabel(const QString &name, int size, const QColor &color, QWidget *parent = nullptr);
// A pill tinted with `color` (fill alpha `fillAlpha`, border alpha `borderAlpha`) holding an optional
// icon and a label in `ink`.
QWidget *tintedPill(const QString &icon, const QString &text, const QColor &color, const QColor &ink,
                    double fontSize, int fillAlpha = 40, int borderAlpha = 80, int radius = 8,
                    QWidget *parent = nullptr);

// A focusable button: outlined in `color` (filled when `filled`), with an optional icon. Enter and
// Return click it like Space does.
QPushButton *actionButton(const QString &text, const QString &icon, const QColor &color, bool filled = false,
                          QWidget *parent = nullptr);
// A small icon-only button: the kit's icon button with a 20 px icon in the ink `color` gives at paint
// time (so it follows the theme), centred in a round 32 px target, named `accessibleName` for
// assistive technology and in its tool tip.
IconButton *iconButton(const QString &icon, std::function<QColor()> color, const QString &accessibleName,
                       QWidget *parent = nullptr);
// Restyles an action button for a new colour.
void styleActionButton(QPushButton *button, const QColor &color, bool filled);
// Enables or disables `button`. A button disabled while it holds the keyboard focus hands the focus to
// `keeper` (the field it acts on): left to itself the focus would move on to the next widget in the
// chain, often the page's Back button, where the next Space or Enter would leave the page.
void setEnabledKeepingFocus(QAbstractButton *button, bool enabled, QWidget *keeper);

// `content` on the theme's surface with rounded top corners, for a bottom sheet whose content is a
// plain (transparent) box: without it the page behind shows through the sheet.
QWidget *sheetSurface(QWidget *content);

// A transparent widget with a column or row layout of `spacing`, no margins.
QWidget *plainBox(QWidget *parent = nullptr);
// A figure over its caption, centred, for the statistics cards.
QWidget *statItem(const QString &label, const QString &value, const QColor &color);
// The head of a statistics card: an accent icon tile beside a title and a subtitle.
QWidget *statsCardHead(const QString &icon, const QString &title, const QString &subtitle);
QVBoxLayout *columnIn(QWidget *box, int spacing);
QHBoxLayout *rowIn(QWidget *box, int spacing);

// The age of a history time: "Just now", "5m ago", "3h ago", "2d ago", then the date as
// day/month/year without leading zeros.
QString historyAgeText(const QDateTime &then, const QDateTime &now);
// A risk share 0..1: error ink from 0.7, amber ink from 0.2, else the accent ink.
QColor riskColor(double share);
// "Risk Score:", a bar filled to `share` and the whole percentage, in the risk colour.
QWidget *riskRow(double share, QWidget *parent = nullptr);

} // namespace kav::app
