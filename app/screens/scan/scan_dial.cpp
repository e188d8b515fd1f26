#include "screens/scan/scan_dial.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/decoration.h"
#include "presentation/widgets/frame_ticker.h"
#include "widgets/home/pulse_pellin.h"

#include <QConicalGradient>
#include <QEasingCurve>
#include <QEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>

namespace kav::app {

namespace {

// Ease in and out, as the pulse grows and as it shrinks.
double easeInOut(double t)
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(t);
}

} // namespace

ScanDial::ScanDial(const Look &look, QWidget *center, QWidget *parent)
    : QWidget(parent), m_look(look), m_center(center), m_ticker(new FrameTicker(this, 1)),
      m_fill(new QVariantAnimation(this))
{
    setFixedSize(look.side, look.side);
    setAttribute(Qt::WA_TranslucentBackground);
    if (m_center) {
        m_center->setParent(this);
        m_center->show();
        m_center->installEventFilter(this);
    }
    connect(m_ticker, &FrameTicker::tick, this, &ScanDial::nextFrame);
    connect(m_ticker, &FrameTicker::tickingChanged, this, [this](bool ticking) {
        if (ticking)
            return;
        // Resting frame until it runs again.
        m_angle = 0;
        m_scale = 1;
        update();
    });
    m_fill->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fill, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shown = value.toDouble();
        update();
    });
}

bool ScanDial::motionAllowed()
{
    return animationsEnabled() && !MotionPreference::reduceMotion();
}

void ScanDial::setFraction(double fraction, bool animate)
{
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_fill->stop();
    if (!animate || !motionAllowed()) {
        m_shown = fraction;
        update();
        return;
    }
    m_fill->setStartValue(m_shown);
    m_fill->setEndValue(fraction);
    m_fill->setDuration(400);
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

void ScanDial::setDisc(const QColor &color, const QString &icon, const QColor &ink)
{
    if (color == m_disc && icon == m_discIcon && ink == m_discInk)
        return;
    m_disc = color;
    m_discIcon = icon;
    m_discInk = ink;
    update();
}

void ScanDial::setSpinning(bool spinning)
{
    m_spinning = spinning;
    updateMotion();
    update();
}

bool ScanDial::isAnimating() const
{
    return m_ticker->isTicking();
}

void ScanDial::updateMotion()
{
    m_ticker->setWanted(m_spinning && motionAllowed());
    if (!m_ticker->isWanted()) {
        m_angle = 0;
        m_scale = 1;
    }
}

void ScanDial::nextFrame()
{
    const qint64 t = m_ticker->elapsedMs();
    m_angle = 360.0 * double(t % kTurnMs) / kTurnMs;
    const qint64 phase = t % (2 * kPulseMs);
    const double rise = phase < kPulseMs ? double(phase) / kPulseMs : double(2 * kPulseMs - phase) / kPulseMs;
    m_scale = 1 + (kPulseScale - 1) * easeInOut(rise);
    update();
}

void ScanDial::showEvent(QShowEvent *event)
{
    updateMotion();
    QWidget::showEvent(event);
}

void ScanDial::changeEvent(QEvent *event)
{
    // A re-themed page is a moment to take up a changed wish for reduced motion.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        updateMotion();
    QWidget::changeEvent(event);
}

void ScanDial::resizeEvent(QResizeEvent *)
{
    if (m_center)
        m_center->adjustSize();
    centreContent();
}

bool ScanDial::eventFilter(QObject *watched, QEvent *event)
{
    // A centre text that grows ("0%" to "100%") keeps its top-left corner; put it back in the middle.
    if (watched == m_center && event->type() == QEvent::Resize)
        centreContent();
    return QWidget::eventFilter(watched, event);
}

void ScanDial::centreContent()
{
    if (!m_center)
        return;
    const QSize size = m_center->size();
    m_center->move((width() - size.width()) / 2, (height() - size.height()) / 2);
}

void ScanDial::paintDisc(QPainter &painter, const QPointF &centre)
{
    if (m_look.discDiameter <= 0 || !m_disc.isValid())
        return;
    painter.save();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    const double r = m_look.discDiameter / 2.0;
    const QRectF disc(-r, -r, 2 * r, 2 * r);
    paintBoxShadow(painter, disc, BoxDecoration::Shape::Circle, r,
                   BoxShadow{AppColors::withOpacity(m_disc, 0.35), QPointF(0, 0), 22, 0});
    QRadialGradient fill(QPointF(0, 0), r);
    fill.setColorAt(0.0, AppColors::withOpacity(m_disc, 0.40));
    fill.setColorAt(0.6, AppColors::withOpacity(m_disc, 0.22));
    fill.setColorAt(1.0, AppColors::withOpacity(m_disc, 0.10));
    painter.setPen(QPen(AppColors::withOpacity(m_disc, 0.35), 1));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    if (!m_discIcon.isEmpty()) {
        // Drawn from a picture at the largest scale, so it stays sharp as the disc grows.
        const double side = m_look.discIconSize;
        const QPixmap icon = IconSet::pixmap(m_discIcon, side, m_discInk, devicePixelRatioF() * kPulseScale);
        painter.drawPixmap(QRectF(-side / 2, -side / 2, side, side), icon, QRectF(icon.rect()));
    }
    painter.restore();
}

void ScanDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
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
    paintDisc(painter, centre);
}

} // namespace kav::app
