#include "presentation/widgets/icon_boxes.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"

#include <QPainter>

#include <cmath>

namespace kav::app {

namespace {

int side(qreal size)
{
    return std::max(0, static_cast<int>(std::ceil(size - 1e-6)));
}

QColor withAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

} // namespace

// ------------------------------------------------------------------------------------------- GlassSvgIconBox

GlassSvgIconBox::GlassSvgIconBox(const QString &iconName, const QColor &color, qreal boxSize, qreal iconSize,
                                 QWidget *parent)
    : QWidget(parent), m_iconName(iconName), m_color(color), m_boxSize(boxSize), m_iconSize(iconSize)
{
    setFixedSize(side(m_boxSize), side(m_boxSize));
    // The glyph ink depends on the light/dark switch.
    followBrightness(this, [this] { update(); });
}

void GlassSvgIconBox::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QColor GlassSvgIconBox::glyphColor() const
{
    return hasLightTile() ? m_color : AppColors::glyphInk(m_color);
}

QSize GlassSvgIconBox::sizeHint() const
{
    return QSize(side(m_boxSize), side(m_boxSize));
}

void GlassSvgIconBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole tile; the 1-pixel border lies over its edge, inside the tile.
    const QRectF tile(0, 0, m_boxSize, m_boxSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hasLightTile() ? argb(Palette::nearWhite) : withAlpha(m_color, 30));
    painter.drawRoundedRect(tile, 12, 12);
    painter.setPen(QPen(withAlpha(m_color, 60), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);

    const QPixmap glyph = IconSet::pixmap(m_iconName, m_iconSize, glyphColor(), devicePixelRatioF());
    if (glyph.isNull())
        return;
    const QSizeF logical = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((m_boxSize - logical.width()) / 2, (m_boxSize - logical.height()) / 2), glyph);
}

// --------------------------------------------------------------------------------------- GlassDuotoneIconBox

GlassDuotoneIconBox::GlassDuotoneIconBox(const QString &iconName, const QColor &color, qreal boxSize,
                                         qreal iconSize, QWidget *parent)
    : QWidget(parent), m_color(color), m_boxSize(boxSize),
      m_icon(new DuotoneIcon(iconName, iconSize, AppColors::glyphInk(color), this))
{
    setFixedSize(side(m_boxSize), side(m_boxSize));
    placeIcon();
    followBrightness(this, [this] { refreshGlyph(); });
}

void GlassDuotoneIconBox::setColor(const QColor &color)
{
    m_color = color;
    refreshGlyph();
    update();
}

void GlassDuotoneIconBox::refreshGlyph()
{
    m_icon->setColor(AppColors::glyphInk(m_color));
}

QSize GlassDuotoneIconBox::sizeHint() const
{
    return QSize(side(m_boxSize), side(m_boxSize));
}

void GlassDuotoneIconBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(m_color, 30));
    painter.drawRoundedRect(QRectF(0, 0, m_boxSize, m_boxSize), 10, 10);
}

void GlassDuotoneIconBox::resizeEvent(QResizeEvent *)
{
    placeIcon();
}

void GlassDuotoneIconBox::placeIcon()
{
    m_icon->move((width() - m_icon->width()) / 2, (height() - m_icon->height()) / 2);
}

} // namespace kav::app
