#include "widgets/home/pulse_pellin.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/decoration.h"
#include "presentation/widgets/kit.h"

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
      m_onTap(std::move(onTap)), m_controller(new QVariantAnimation(this)),
      m_press(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pulsePellin"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(1.6 * size));
    setFixedSize(side, side);

    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(kPeriodMs);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_value = value.toDouble();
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
    return m_controller->state() == QAbstractAnimation::Running;
}

void PulsePellin::setLook(const QString &icon, const QColor &color, const QColor &ink)
{
    if (icon == m_icon && color == m_color && ink == m_ink)
        return;
    m_icon = icon;
    m_color = color;
    m_ink = ink;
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
    if (ringsShown()) {
        if (m_controller->state() != QAbstractAnimation::Running)
            m_controller->start();
    } else if (m_controller->state() == QAbstractAnimation::Running) {
        m_controller->stop();
        m_value = 0;
    }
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

    painter.save();
    painter.translate(centre);
    painter.scale(m_scale, m_scale);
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
    const QPixmap icon = IconSet::pixmap(m_icon, iconSize, m_ink, devicePixelRatioF());
    painter.drawPixmap(QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize), icon, QRectF(icon.rect()));
    painter.restore();
}

// --- LiveDot

LiveDot::LiveDot(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_controller(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("liveDot"));
    setAttribute(Qt::WA_TranslucentBackground);
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    m_controller->setDuration(2 * kHalfPeriodMs);
    m_controller->setKeyValueAt(0, 0.35);
    m_controller->setKeyValueAt(0.5, 1.0);
    m_controller->setKeyValueAt(1, 0.35);
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    followBrightness(this, [this] { update(); });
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
    return m_controller->state() == QAbstractAnimation::Running;
}

void LiveDot::updateAnimation()
{
    if (m_reduceMotion) {
        m_controller->stop();
        m_opacity = 1.0;
        update();
    } else if (m_controller->state() != QAbstractAnimation::Running) {
        m_controller->start();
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
