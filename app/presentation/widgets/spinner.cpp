#include "presentation/widgets/spinner.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"

#include <QPainter>
#include <QTimer>

#include <cmath>

namespace kav::app {

Spinner::Spinner(double diameter, double stroke, const QColor &color, QWidget *parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(color), m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("spinner"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Loading"));
    setFixedSize(sizeHint());
    m_timer->setInterval(16);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 8) % 360;
        update();
    });
    followBrightness(this, [this] { update(); });
}

QColor Spinner::color() const
{
    return m_color.isValid() ? m_color : AppColors::accentInk();
}

void Spinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize Spinner::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color(), m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double inset = m_stroke / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    const double span = 90 + 180 * (0.5 + 0.5 * std::sin(m_angle * M_PI / 180.0));
    painter.drawArc(box, int(-m_angle * 16), int(-span * 16));
}

} // namespace kav::app
