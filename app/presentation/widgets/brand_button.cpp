#include "presentation/widgets/brand_button.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/kit.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

namespace {

constexpr double kSpinnerSize = 20;
constexpr double kSpinnerStroke = 2.4;

QColor towardBlack(const QColor &color, double t)
{
    return AppColors::lerp(color, argb(Palette::black), t);
}

} // namespace

BrandButton::BrandButton(const QString &label, std::function<void()> onPressed, BrandButtonVariant variant,
                         bool expand, QWidget *parent)
    : QWidget(parent), m_label(label), m_onPressed(std::move(onPressed)), m_variant(variant), m_expand(expand)
{
    repaintOnFocusAndHover(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_label);
    setSizePolicy(m_expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_fillAnimation = new QVariantAnimation(this);
    connect(m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownFill = value.value<QColor>();
        updateShadow();
        update();
    });

    m_shadow = new GlassShadowCaster(this);
    m_glass = std::make_unique<GlassSurface>();

    m_spinTimer = new QTimer(this);
    m_spinTimer->setInterval(16);
    connect(m_spinTimer, &QTimer::timeout, this, [this] {
        m_spinAngle = (m_spinAngle + 8) % 360;
        update();
    });

    followBrightness(this, [this] { refresh(false); });
}

BrandButton::~BrandButton() = default;

void BrandButton::updateShadow()
{
    // The current fill at 30 %, 6 px down, blur 16; none while disabled.
    std::optional<BoxShadow> shadow;
    if (hasShadow() && m_shownFill.isValid())
        shadow = BoxShadow{AppColors::withOpacity(m_shownFill, 0.3), {0, 6}, 16, 0};
    m_shadow->setShadow(shadow, QRectF(rect()), BoxDecoration::Shape::Rectangle, kRadius);
}

void BrandButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateShadow();
}

void BrandButton::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void BrandButton::setIcon(const QString &name)
{
    if (m_icon == name)
        return;
    m_icon = name;
    updateGeometry();
    update();
}

void BrandButton::setOnPressed(std::function<void()> onPressed)
{
    const bool wasDisabled = isDisabledState();
    m_onPressed = std::move(onPressed);
    if (isDisabledState() && !wasDisabled)
        m_pressed = false;
    refresh(true);
}

void BrandButton::setVariant(BrandButtonVariant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    refresh(false);
}

void BrandButton::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    if (m_loading)
        m_pressed = false;
    updateGeometry();
    refresh(true);
}

void BrandButton::setExpand(bool expand)
{
    if (m_expand == expand)
        return;
    m_expand = expand;
    setSizePolicy(m_expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
}

void BrandButton::setPadding(const QMarginsF &padding)
{
    m_padding = padding;
    updateGeometry();
    update();
}

QColor BrandButton::fillColor() const
{
    const bool disabled = isDisabledState();
    switch (m_variant) {
    case BrandButtonVariant::primary:
        if (disabled)
            return Brand::surface2();
        if (m_pressed)
            return Brand::limePressed();
        if (m_hovered)
            return Brand::limeHover();
        return argb(Palette::lime);
    case BrandButtonVariant::secondary:
        return Brand::glassFill();
    case BrandButtonVariant::destructive:
        if (disabled)
            return Brand::surface2();
        if (m_pressed)
            return towardBlack(AppColors::errorInk(), 0.12);
        if (m_hovered)
            return towardBlack(AppColors::errorInk(), 0.06);
        return AppColors::errorInk();
    }
    return {};
}

QColor BrandButton::labelColor() const
{
    if (isDisabledState())
        return Brand::text3();
    const bool dark = AppColors::isDarkUi();
    switch (m_variant) {
    case BrandButtonVariant::primary:
        return argb(Palette::nearBlack);
    case BrandButtonVariant::secondary:
        return argb(dark ? Palette::nearWhite : 0xFF0B0B0E);
    case BrandButtonVariant::destructive:
        return argb(dark ? Palette::nearWhite : Palette::white);
    }
    return {};
}

bool BrandButton::hasShadow() const
{
    return m_variant != BrandButtonVariant::secondary && !isDisabledState();
}

QColor BrandButton::veilColor() const
{
    if (m_variant != BrandButtonVariant::secondary || !(m_pressed || m_hovered))
        return argb(Palette::transparent);
    const QColor base = argb(AppColors::isDarkUi() ? Palette::nearWhite : 0xFF0B0B0E);
    return AppColors::withOpacity(base, m_pressed ? 0.10 : 0.05);
}

QFont BrandButton::labelFont() const
{
    return BrandText::title(BrandText::TitleArgs{std::nullopt, 16, 700}).font();
}

QSize BrandButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    const double contentWidth = m_loading ? kSpinnerSize
                                          : std::ceil(metrics.horizontalAdvance(m_label)) +
                                                (m_icon.isEmpty() ? 0 : kIconSize + kIconGap);
    const double contentHeight = m_loading ? kSpinnerSize : std::ceil(metrics.height());
    const int w = static_cast<int>(std::ceil(m_padding.left() + contentWidth + m_padding.right()));
    const int h = static_cast<int>(std::ceil(m_padding.top() + contentHeight + m_padding.bottom()));
    return {w, std::max(kMinHeight, h)};
}

QSize BrandButton::minimumSizeHint() const
{
    const QSize hint = sizeHint();
    if (!m_expand)
        return hint;
    // An expanding button may be squeezed; the label is cut with an ellipsis then.
    return {static_cast<int>(std::ceil(m_padding.left() + m_padding.right())) + 24, hint.height()};
}

void BrandButton::refresh(bool animate)
{
    const QColor target = fillColor();
    m_fillAnimation->stop();
    const int ms = animate ? animationMs(std::chrono::milliseconds(kAnimationMs)) : 0;
    if (ms > 0 && m_shownFill.isValid() && m_shownFill != target) {
        m_fillAnimation->setDuration(ms);
        m_fillAnimation->setStartValue(m_shownFill);
        m_fillAnimation->setEndValue(target);
        m_fillAnimation->start();
    } else {
        m_shownFill = target;
    }
    updateShadow();
    updateCursor();
    updateSpinner();
    update();
}

void BrandButton::updateCursor()
{
    setCursor(isDisabledState() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Tab reaches only a button that can act.
    setFocusPolicy(isDisabledState() ? Qt::NoFocus : Qt::TabFocus);
}

void BrandButton::updateSpinner()
{
    const bool spin = m_loading && animationsEnabled();
    if (spin && !m_spinTimer->isActive())
        m_spinTimer->start();
    else if (!spin)
        m_spinTimer->stop();
}

void BrandButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);

    if (m_variant == BrandButtonVariant::secondary) {
        // Glass: the backdrop behind the button through the small blur, the glass fill and border,
        // then the veil.
        GlassSurfaceLook look;
        look.decoration.color = m_shownFill;
        look.decoration.borderColor = Brand::glassBorder();
        look.decoration.borderWidth = 1;
        look.decoration.radius = kRadius;
        look.backdrop = Brand::blurSm();
        m_glass->paint(p, this, box, look);
        const QColor veil = veilColor();
        if (veil.alpha() > 0)
            p.fillPath(shape, veil);
    } else {
        p.fillPath(shape, m_shownFill);
    }

    const QRectF content = box.marginsRemoved(m_padding);
    const QColor ink = labelColor();
    if (m_loading) {
        const QRectF spinner(box.center().x() - kSpinnerSize / 2, box.center().y() - kSpinnerSize / 2,
                             kSpinnerSize, kSpinnerSize);
        QPen pen(ink, kSpinnerStroke);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const QRectF arc = spinner.adjusted(kSpinnerStroke / 2, kSpinnerStroke / 2, -kSpinnerStroke / 2,
                                            -kSpinnerStroke / 2);
        p.drawArc(arc, -m_spinAngle * 16, 270 * 16);
        return;
    }
    p.setFont(labelFont());
    p.setPen(ink);
    const QFontMetricsF metrics(p.font());
    QRectF textBox = content;
    if (!m_icon.isEmpty()) {
        // Icon and label centred together; the label gives way first when the button is narrow.
        const double room = std::max(0.0, content.width() - kIconSize - kIconGap);
        const double textWidth = std::min(room, std::ceil(metrics.horizontalAdvance(m_label)));
        const double left = content.center().x() - (kIconSize + kIconGap + textWidth) / 2;
        const QPixmap glyph = IconSet::pixmap(m_icon, kIconSize, ink, devicePixelRatioF());
        p.drawPixmap(QPointF(left, content.center().y() - kIconSize / 2), glyph);
        textBox = QRectF(left + kIconSize + kIconGap, content.top(), textWidth, content.height());
    }
    const QString shown = metrics.elidedText(m_label, Qt::ElideRight, std::max(0.0, textBox.width()));
    p.drawText(textBox, Qt::AlignCenter | Qt::TextSingleLine, shown);
    // The glass of the secondary button shows the page; the others have a face of their own.
    if (hasFocus())
        paintFocusRing(p, QRectF(rect()), kRadius,
                       m_variant == BrandButtonVariant::secondary ? QColor() : m_shownFill);
}

void BrandButton::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && !event->isAutoRepeat()) {
        event->accept();
        if (!isDisabledState())
            runAction();
        return;
    }
    QWidget::keyPressEvent(event);
}

void BrandButton::runAction()
{
    const auto action = m_onPressed; // the action may replace or delete this button
    QPointer<BrandButton> self(this);
    action();
    if (self)
        Q_EMIT self->activated();
}

void BrandButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    refresh(true);
    QWidget::enterEvent(event);
}

void BrandButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    refresh(true);
    QWidget::leaveEvent(event);
}

void BrandButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isDisabledState()) {
        event->ignore();
        return;
    }
    m_pressed = true;
    refresh(true);
    event->accept();
}

void BrandButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    m_pressed = false;
    refresh(true);
    event->accept();
    // Released away from the button: the tap is cancelled.
    if (!rect().contains(event->position().toPoint()) || isDisabledState())
        return;
    runAction();
}

void BrandButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        refresh(false);
    QWidget::changeEvent(event);
}

} // namespace kav::app
