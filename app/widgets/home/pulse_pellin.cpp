#include "widgets/home/pulse_pellin.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/decoration.h"
#include "presentation/widgets/frame_ticker.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

bool MotionPreference::reduceMotion()
{
    if (s_override)
        return *s_override;
    const QString value = qEnvironmentVariable("KAV_REDUCE_MOTION").trimmed().toLower();
    return value == u"1" || value == u"true" || value == u"yes" || value == u"on";
}

void MotionPreference::setReduceMotionOverride(std::optional<bool> reduce)
{
    s_override = reduce;
}

// --- PulsePellin

PulsePellin::PulsePellin(const QString &icon, const QColor &color, const QColor &ink, bool active, qreal size,
                         std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_ink(ink), m_active(active), m_size(size),
      m_onTap(std::move(onTap)), m_controller(new FrameTicker(this, kEveryNthFrame)),
      m_press(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pulsePellin"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(1.6 * size));
    setFixedSize(side, side);

    connect(m_controller, &FrameTicker::tick, this, [this] {
        m_value = double(m_controller->elapsedMs() % kPeriodMs) / kPeriodMs;
        if (!visibleRegion().isEmpty()) // scrolled out of its view: nothing to draw
            update();
    });

    m_press->setDuration(kPressMs);
    m_press->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_press, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toDouble();
        update();
    });

    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
}

QSize PulsePellin::sizeHint() const
{
    const int side = int(std::ceil(1.6 * m_size));
    return {side, side};
}

QRectF PulsePellin::globeRect() const
{
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - m_size / 2, centre.y() - m_size / 2, m_size, m_size};
}

bool PulsePellin::isPulsing() const
{
    return m_controller->isTicking();
}

void PulsePellin::setLook(const QString &icon, const QColor &color, const QColor &ink)
{
    if (icon == m_icon && color == m_color && ink == m_ink)
        return;
    m_icon = icon;
    m_color = color;
    m_ink = ink;
    m_globe = QPixmap();
    update();
}

void PulsePellin::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    updateAnimation();
    update();
}

void PulsePellin::updateAnimation()
{
    m_controller->setWanted(ringsShown());
    if (!ringsShown())
        m_value = 0;
}

void PulsePellin::showEvent(QShowEvent *event)
{
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
    QWidget::showEvent(event);
}

void PulsePellin::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        m_reduceMotion = MotionPreference::reduceMotion();
        updateAnimation();
        m_globe = QPixmap();
        update();
    }
    QWidget::changeEvent(event);
}

void PulsePellin::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_press->stop();
    m_press->setStartValue(m_scale);
    m_press->setEndValue(pressed ? kPressedScale : 1.0);
    m_press->start();
    update();
}

void PulsePellin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && globeRect().contains(event->position())) {
        setPressed(true);
        event->accept();
        return;
    }
    event->ignore();
}

void PulsePellin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    setPressed(false);
    event->accept();
    if (globeRect().contains(event->position()) && m_onTap)
        m_onTap();
}

const QPixmap &PulsePellin::globePicture(qreal devicePixelRatio)
{
    if (!m_globe.isNull() && m_globePressed == m_pressed && m_globe.devicePixelRatio() == devicePixelRatio)
        return m_globe;
    // The whole footprint: the glow reaches beyond the globe.
    QPixmap picture((QSizeF(size()) * devicePixelRatio).toSize());
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(QRectF(rect()).center());
    const QRectF globe(-m_size / 2, -m_size / 2, m_size, m_size);
    BoxDecoration decoration;
    decoration.shape = BoxDecoration::Shape::Circle;
    decoration.color = AppColors::withAlpha(m_color, 28);
    decoration.borderColor = AppColors::withAlpha(m_color, 90);
    decoration.borderWidth = 2;
    decoration.shadows = {BoxShadow{AppColors::withAlpha(m_color, m_pressed ? 40 : 70), QPointF(0, 0),
                                    m_pressed ? 14.0 : 26.0, 1}};
    paintDecoration(painter, globe, decoration);
    const qreal iconSize = 0.42 * m_size;
    const QPixmap icon = IconSet::pixmap(m_icon, iconSize, m_ink, devicePixelRatio);
    painter.drawPixmap(QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize), icon, QRectF(icon.rect()));
    painter.end();
    m_globe = picture;
    m_globePressed = m_pressed;
    return m_globe;
}

void PulsePellin::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(rect()).center();

    if (ringsShown()) {
        for (const double phase : {0.0, 0.5}) {
            const double t = std::fmod(m_value + phase, 1.0);
            const double diameter = m_size * (1 + 0.55 * t);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppColors::withAlpha(m_color, int(std::lround((1 - t) * 96))), 1.5));
            painter.drawEllipse(centre, diameter / 2, diameter / 2);
        }
    }

    const QPixmap &globe = globePicture(painter.device()->devicePixelRatioF());
    if (qFuzzyCompare(m_scale, 1.0)) {
        painter.drawPixmap(QPointF(0, 0), globe);
        return;
    }
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
    painter.translate(-centre);
    painter.drawPixmap(QPointF(0, 0), globe);
}

// --- LiveDot

LiveDot::LiveDot(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_controller(new FrameTicker(this, kEveryNthFrame))
{
    setObjectName(QStringLiteral("liveDot"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    connect(m_controller, &FrameTicker::tick, this, &LiveDot::advance);
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, this, [this] { update(); });
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
}

QSize LiveDot::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

bool LiveDot::isPulsing() const
{
    return m_controller->isTicking();
}

void LiveDot::advance()
{
    // 0.35 up to 1.0 and back down, linear, one way every kHalfPeriodMs.
    const qint64 t = m_controller->elapsedMs() % (2 * kHalfPeriodMs);
    const double rise =
        t < kHalfPeriodMs ? double(t) / kHalfPeriodMs : double(2 * kHalfPeriodMs - t) / kHalfPeriodMs;
    const double opacity = 0.35 + 0.65 * rise;
    // Only a change the eye can see costs a paint.
    if (std::abs(opacity - m_opacity) * 255 < 1)
        return;
    m_opacity = opacity;
    update();
}

void LiveDot::updateAnimation()
{
    if (m_reduceMotion) {
        m_controller->setWanted(false);
        m_opacity = 1.0;
        update();
    } else {
        m_controller->setWanted(true);
    }
}

void LiveDot::showEvent(QShowEvent *event)
{
    m_reduceMotion = MotionPreference::reduceMotion();
    updateAnimation();
    QWidget::showEvent(event);
}

void LiveDot::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange) {
        m_reduceMotion = MotionPreference::reduceMotion();
        updateAnimation();
    }
    QWidget::changeEvent(event);
}

void LiveDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor color = AppColors::accentInk();
    color.setAlphaF(color.alphaF() * m_opacity);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, m_size, m_size));
}

} // namespace kav::app
