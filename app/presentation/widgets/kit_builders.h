#pragma once
// Builders of the kit for screens put together in code: labels, icons and badges that follow the
// brightness, a bare column, a card's title line and a plain glass card.
#include "presentation/theme/brand.h"
#include "presentation/widgets/glass_card.h"

#include <QMargins>
#include <QString>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace kav::app {

class BrandTextLabel;
class ColorBox;
class DuotoneIcon;
class TextLabel;

// A label whose style is asked for again at every brightness change; wrapped when `wrap`.
BrandTextLabel *styledLabel(const QString &text, std::function<TextStyle()> style, bool wrap = false);
// One line cut with an ellipsis, its style asked for again at every brightness change.
TextLabel *oneLine(const QString &text, std::function<TextStyle()> style);
// An icon whose colour is asked for again at every brightness change.
DuotoneIcon *themedIcon(const QString &name, qreal size, std::function<QColor()> color);
// A filled circle (radius < 0) or rounded square `side` wide with a themed icon in its middle.
ColorBox *iconBadge(const QString &name, int side, qreal radius, qreal iconSize, std::function<QColor()> fill,
                    std::function<QColor()> iconColor, DuotoneIcon **iconOut = nullptr);
// The tinted badge of a tappable tile: `colour` at alpha 40 behind the icon in `colour`.
ColorBox *tileBadge(const QString &name, int side, qreal radius, qreal iconSize,
                    const std::function<QColor()> &colour);
// A widget without a background of its own (named when `name` is not empty).
QWidget *transparentWidget(const QString &name = {});
// A column on `box` that runs to its edges.
QVBoxLayout *columnOf(QWidget *box, int spacing);
// A card's title line: its icon at 22 and an 18 px heading; the caller may add more to the right.
QHBoxLayout *cardHeader(const QString &iconName, std::function<QColor()> iconColor, const QString &title);
// A glass card around `inner` with `padding`, no outer margin, named `name`, tappable with `onTap`.
GlassCard *plainCard(QWidget *inner, const QMargins &padding, const QString &name,
                     std::function<void()> onTap = {});

} // namespace kav::app
