#include "screens/scan/scan_dial.h"

#include "presentation/navigation/motion.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace kav::app {

ScanDial::ScanDial(const Look &look, QWidget *center, QWidget *parent)
    : QWidget(parent), m_look(look), m_center(center), m_rotation(new QVariantAnimation(this)),
      m_fill(new QVariantAnimation(this))
{
    setFixedSize(look.side, look.side);
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_center) {
        m_center->setParent(this);
        m_center->show();
    }
    m_rotation->setStartValue(0.0);
    m_rotation->setEndValue(360.0);
    m_rotation->setDuration(8000);
    m_rotation->setLoopCount(-1);
    connect(m_rotation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
    m_fill->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

void ScanDial::setFraction(double fraction, bool animate)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_fill->stop();
    const int duration = animate ? animationMs(std::chrono::milliseconds(400)) : 0;
    if (duration <= 0) {
        m_shown = fraction;
        update();
        return;
    }
    m_fill->setStartValue(m_shown);
    m_fill->setEndValue(fraction);
    m_fill->setDuration(duration);
    m_fill->start();
}

void ScanDial::setRingColor(const QColor &color)
{
    m_ring = color;
    update();
}

void ScanDial::setTrackColor(const QColor &color)
{
    m_track = color;
    update();
}

void ScanDial::setSpinning(bool spinning)
{
    m_spinning = spinning && animationsEnabled();
    if (m_spinning && m_rotation->state() != QAbstractAnimation::Running)
        m_rotation->start();
    else if (!m_spinning)
        m_rotation->stop();
    update();
}

void ScanDial::resizeEvent(QResizeEvent *)
{
    if (m_center) {
        m_center->adjustSize();
        const QSize hint = m_center->size();
        m_center->setGeometry((width() - hint.width()) / 2, (height() - hint.height()) / 2, hint.width(),
                              hint.height());
    }
}

void ScanDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    if (m_spinning && m_look.sweepColor.isValid()) {
        QConicalGradient sweep(centre, -m_angle);
        const auto &alphas = m_look.sweepAlphas;
        for (int i = 0; i < alphas.size(); ++i) {
            QColor stop = m_look.sweepColor;
            stop.setAlphaF(float(alphas.at(i)));
            sweep.setColorAt(alphas.size() > 1 ? double(i) / double(alphas.size() - 1) : 0.0, stop);
        }
        const double r = m_look.sweepDiameter / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(sweep);
        painter.drawEllipse(centre, r, r);
    }
    const double r = (m_look.ringDiameter - m_look.stroke) / 2.0;
    const QRectF ring(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    QPen pen(m_track, m_look.stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(pen);
    painter.drawEllipse(ring);
    if (m_shown > 0) {
        pen.setColor(m_ring);
        painter.setPen(pen);
        painter.drawArc(ring, 90 * 16, -int(m_shown * 360 * 16));
    }
}

} // namespace kav::app
