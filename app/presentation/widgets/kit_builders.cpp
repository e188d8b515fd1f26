#include "presentation/widgets/kit_builders.h"

#include "presentation/kit/color_box.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/text_label.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kav::app {

BrandTextLabel *styledLabel(const QString &text, std::function<TextStyle()> style, bool wrap)
{
    auto *label = new BrandTextLabel;
    label->setWordWrap(wrap);
    label->setPlainText(text);
    label->setStyleFunction(std::move(style));
    return label;
}

TextLabel *oneLine(const QString &text, std::function<TextStyle()> style)
{
    auto *label = new TextLabel(text);
    followBrightness(label, [label, style = std::move(style)] { label->setStyle(style()); });
    return label;
}

DuotoneIcon *themedIcon(const QString &name, qreal size, std::function<QColor()> color)
{
    auto *widget = new DuotoneIcon(name, size, color());
    followBrightness(widget, [widget, color = std::move(color)] { widget->setColor(color()); });
    return widget;
}

ColorBox *iconBadge(const QString &name, int side, qreal radius, qreal iconSize, std::function<QColor()> fill,
                    std::function<QColor()> iconColor, DuotoneIcon **iconOut)
{
    auto *box = new ColorBox(std::move(fill), radius);
    box->setFixedSize(side, side);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = themedIcon(name, iconSize, std::move(iconColor));
    layout->addWidget(glyph, 0, Qt::AlignCenter);
    if (iconOut)
        *iconOut = glyph;
    return box;
}

ColorBox *tileBadge(const QString &name, int side, qreal radius, qreal iconSize,
                    const std::function<QColor()> &colour)
{
    return iconBadge(
        name, side, radius, iconSize, [colour] { return AppColors::withAlpha(colour(), 40); }, colour);
}

QWidget *transparentWidget(const QString &name)
{
    auto *widget = new QWidget;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    if (!name.isEmpty())
        widget->setObjectName(name);
    return widget;
}

QVBoxLayout *columnOf(QWidget *box, int spacing)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QHBoxLayout *cardHeader(const QString &iconName, std::function<QColor()> iconColor, const QString &title)
{
    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(themedIcon(iconName, 22, std::move(iconColor)));
    header->addWidget(oneLine(title, [] { return BrandText::heading(18, surfaceInk()); }), 1);
    return header;
}

GlassCard *plainCard(QWidget *inner, const QMargins &padding, const QString &name,
                     std::function<void()> onTap)
{
    GlassCard::Params params;
    params.padding = padding;
    params.margin = QMargins();
    params.onTap = std::move(onTap);
    auto *result = new GlassCard(inner, params);
    result->setObjectName(name);
    return result;
}

} // namespace kav::app
