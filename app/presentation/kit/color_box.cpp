#include "presentation/kit/color_box.h"

#include "presentation/widgets/kit.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace kav::app {

ColorBox::ColorBox(ColorFn fill, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(std::move(fill)), m_radius(radius)
{
    setAttribute(Qt::WA_TranslucentBackground);
    followBrightness(this, [this] { update(); });
}

void ColorBox::setFill(ColorFn fill)
{
    m_fill = std::move(fill);
    update();
}

void ColorBox::setBorder(ColorFn border)
{
    m_border = std::move(border);
    update();
}

void ColorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = m_radius < 0 ? std::min(box.width(), box.height()) / 2 : m_radius;
    painter.setBrush(m_fill ? m_fill() : QColor(Qt::transparent));
    painter.setPen(m_border ? QPen(m_border(), 1) : QPen(Qt::NoPen));
    painter.drawRoundedRect(box, radius, radius);
}

} // namespace kav::app
