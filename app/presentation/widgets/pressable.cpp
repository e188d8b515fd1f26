#include "presentation/widgets/pressable.h"

#include <QEvent>

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"

#include <QEasingCurve>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

// The standard ease-in-out: cubic Bézier (0.42, 0) (0.58, 1).
const QEasingCurve &easeInOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve;
}

} // namespace

Pressable::Pressable(std::function<void()> onTap, QWidget *parent)
    : QAbstractButton(parent), m_onTap(std::move(onTap)), m_controller(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    repaintOnFocusAndHover(this);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a mouse click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    m_controller->setEasingCurve(QEasingCurve::Linear);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = easeInOut().valueForProgress(std::clamp(value.toDouble(), 0.0, 1.0));
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        if (m_feedback == Feedback::shrink)
            runController(true);
    });
    connect(this, &QAbstractButton::released, this, [this] {
        if (m_feedback == Feedback::shrink)
            runController(false);
    });
    connect(this, &QAbstractButton::clicked, this, [this] { activate(); });
}

void Pressable::setFeedback(Feedback feedback)
{
    m_feedback = feedback;
    update();
}

void Pressable::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void Pressable::setBackground(std::function<void(QPainter &, const QRectF &)> paint)
{
    m_background = std::move(paint);
    update();
}

double Pressable::currentScale() const
{
    return 1.0 + (pressedScale - 1.0) * m_progress;
}

double Pressable::currentOpacity() const
{
    return 1.0 + (pressedOpacity - 1.0) * m_progress;
}

QSize Pressable::sizeHint() const
{
    // A container of laid-out children takes their size; a painted face sets its own.
    return layout() ? QWidget::sizeHint() : QSize(24, 24);
}

void Pressable::activate()
{
    if (m_feedback == Feedback::shrink)
        Haptics::selectionClick();
    QPointer<Pressable> self(this);
    const std::function<void()> onTap = m_onTap;
    if (onTap)
        onTap();
    if (self)
        Q_EMIT tapped();
}

void Pressable::runController(bool forward)
{
    // The controller's own (linear) value is recovered from where the press stands now.
    const double from = m_controller->state() == QAbstractAnimation::Running
                            ? m_controller->currentValue().toDouble()
                            : (m_progress > 0.5 ? 1.0 : 0.0);
    const double to = forward ? 1.0 : 0.0;
    m_controller->stop();
    const int duration = int(std::lround(animationMs(pressDuration) * std::abs(to - from)));
    if (duration <= 0) {
        m_progress = to;
        update();
        return;
    }
    m_controller->setStartValue(from);
    m_controller->setEndValue(to);
    m_controller->setDuration(duration);
    m_controller->start();
}

void Pressable::paintFace(QPainter &painter)
{
    if (m_background)
        m_background(painter, QRectF(rect()));
}

void Pressable::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(rect());
    const double radius = m_radius < 0 ? std::min(box.width(), box.height()) / 2 : m_radius;
    painter.save();
    if (m_progress > 0) {
        const QPointF centre = box.center();
        painter.translate(centre);
        painter.scale(currentScale(), currentScale());
        painter.translate(-centre);
        painter.setOpacity(currentOpacity());
    }
    paintFace(painter);
    const bool down = isDown() && m_feedback == Feedback::tint;
    if (isEnabled() && m_feedback != Feedback::none && (m_hovered || down)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::withOpacity(surfaceInk(), down ? 0.10 : 0.05));
        painter.drawRoundedRect(box, radius, radius);
    }
    painter.restore();
    if (hasFocus())
        paintFocusRing(painter, box, m_radius, focusFace());
}

void Pressable::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Pressable::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    QAbstractButton::enterEvent(event);
}

void Pressable::leaveEvent(QEvent *event)
{
    m_hovered = false;
    QAbstractButton::leaveEvent(event);
}

// ---- IconButton

bool Pressable::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange && accessibleName().isEmpty())
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}

IconButton::IconButton(const QString &icon, double size, std::function<QColor()> color,
                       std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_icon(icon), m_size(size), m_color(std::move(color))
{
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setCornerRadius(-1);
}

void IconButton::paintFace(QPainter &painter)
{
    Pressable::paintFace(painter); // a background set on the button, under the icon
    const QPixmap glyph =
        IconSet::pixmap(m_icon, m_size, m_color ? m_color() : surfaceInk(), devicePixelRatioF());
    if (glyph.isNull())
        return;
    const QSizeF s = glyph.deviceIndependentSize();
    const QPointF centre = QRectF(rect()).center();
    painter.drawPixmap(QPointF(centre.x() - s.width() / 2, centre.y() - s.height() / 2), glyph);
}

} // namespace kav::app
