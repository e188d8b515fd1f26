#pragma once
// The older building blocks the message, scam and executive screens still use: text lines in the
// brand styles, tinted pills, named icons and small icon buttons. The link and QR screens are built from
// the kit and link_cards.h; these go as the remaining screens move onto the kit.
#include "presentation/widgets/pressable.h"
#include "widgets/links/link_cards.h"

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kav::app {

// `color` with its alpha set to `alpha` (0..255).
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

// A small icon-only button: the kit's icon button with a 20 px icon in the ink `color` gives at paint
// time (so it follows the theme), centred in a round 32 px target, named `accessibleName` for
// assistive technology and in its tool tip.
IconButton *iconButton(const QString &icon, std::function<QColor()> color, const QString &accessibleName,
                       QWidget *parent = nullptr);
// A transparent widget with a column or row layout of `spacing`, no margins.
QWidget *plainBox(QWidget *parent = nullptr);
QVBoxLayout *columnIn(QWidget *box, int spacing);
QHBoxLayout *rowIn(QWidget *box, int spacing);

} // namespace kav::app
