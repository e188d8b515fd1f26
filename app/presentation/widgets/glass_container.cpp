#include "presentation/widgets/glass_container.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace kav::app {

GlassContainer::GlassContainer(QWidget *child, QWidget *parent) : GlassContainer(child, Params{}, parent) {}

GlassContainer::GlassContainer(QWidget *child, const Params &params, QWidget *parent)
    : QWidget(parent), m_borderRadius(params.borderRadius), m_padding(params.padding),
      m_margin(params.margin), m_tintColor(params.tintColor), m_blur(params.blur),
      m_shadow(new GlassShadowCaster(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    applyMargins();
    setChild(child);
    setOnTap(params.onTap);
    followBrightness(this, [this] { refresh(); });
}

void GlassContainer::setChild(QWidget *child)
{
    kav::app::setChild(this, m_child, child);
}

void GlassContainer::setBorderRadius(std::optional<double> radius)
{
    m_borderRadius = radius;
    refresh();
}

void GlassContainer::setPadding(const QMargins &padding)
{
    m_padding = padding;
    applyMargins();
}

void GlassContainer::setMargin(const QMargins &margin)
{
    m_margin = margin;
    applyMargins();
    refresh();
}

void GlassContainer::setTintColor(std::optional<QColor> tint)
{
    m_tintColor = std::move(tint);
    refresh();
}

void GlassContainer::setBlur(bool blur)
{
    m_blur = blur;
    refresh();
}

void GlassContainer::setOnTap(std::function<void()> onTap)
{
    m_onTap = std::move(onTap);
    if (m_onTap) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        // Only a tappable box repaints for the pointer and the focus.
        if (!m_followsFocusAndHover) {
            m_followsFocusAndHover = true;
            repaintOnFocusAndHover(this);
        }
    } else {
        unsetCursor();
        setFocusPolicy(Qt::NoFocus);
        m_pressed = false;
    }
    update();
}

QRect GlassContainer::glassRect() const
{
    return rect().marginsRemoved(m_margin);
}

void GlassContainer::applyMargins()
{
    layout()->setContentsMargins(m_margin + m_padding);
}

void GlassContainer::refresh()
{
    const bool isDark = AppTheme::isDark(this);
    const double r = borderRadius();
    GlassSurfaceLook look;
    // The frosted variant carries its shadow on an outer box; the plain one in the decoration itself.
    // Either way it lies under the translucent face and around the box.
    look.decoration = GlassTheme::glassDecoration(isDark, !m_blur, r, m_tintColor);
    look.shadowUnderGlass = GlassTheme::shadow(isDark);
    if (m_blur) {
        look.backdrop = GlassTheme::blurFilter();
        // Dark glass gets a thin highlight along its top edge only; light glass a full outline that
        // fades from the top edge colour to the bottom one.
        look.edge = GlassTopEdgePainter{r, Brand::topEdge(), Brand::bottomEdge(), isDark};
    }
    m_look = std::move(look);
    m_pressTint = AppColors::withOpacity(AppTheme::onSurface(this), 0.06);
    m_shadow->setShadow(GlassTheme::shadow(isDark), QRectF(glassRect()), BoxDecoration::Shape::Rectangle, r);
    update();
}

void GlassContainer::paintEvent(QPaintEvent *)
{
    const QRectF box(glassRect());
    if (box.isEmpty())
        return;
    QPainter painter(this);
    m_surface.paint(painter, this, box, m_look);
    const double r = std::clamp(borderRadius(), 0.0, std::min(box.width(), box.height()) / 2.0);
    // A tappable box is tinted while pressed, faintly while hovered, and ringed while focused.
    const bool hovered = m_onTap && underMouse();
    if (m_pressed || hovered) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_pressed ? m_pressTint : AppColors::withOpacity(AppTheme::onSurface(this), 0.04));
        painter.drawRoundedRect(box, r, r);
    }
    if (m_onTap && hasFocus())
        paintFocusRing(painter, box, r);
}

void GlassContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shadow->setShadow(GlassTheme::shadow(AppTheme::isDark(this)), QRectF(glassRect()),
                        BoxDecoration::Shape::Rectangle, borderRadius());
}

void GlassContainer::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

void GlassContainer::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A page that is not shown (a covered route, another tab) keeps no picture of its cards' faces;
    // a window that is only minimised (a hide from the system) keeps them for its return.
    if (!event->spontaneous())
        m_surface.release();
}

bool GlassContainer::event(QEvent *event)
{
    // A tappable box without a name of its own is named by the texts it shows.
    if (m_onTap && (event->type() == QEvent::Show || event->type() == QEvent::FocusIn) &&
        (accessibleName().isEmpty() || accessibleName() == m_shownName)) {
        m_shownName = textWithin(this);
        setAccessibleName(m_shownName);
    }
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::ParentChange)
        refresh();
    return result;
}

void GlassContainer::mousePressEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GlassContainer::mouseMoveEvent(QMouseEvent *event)
{
    if (m_onTap && (event->buttons() & Qt::LeftButton)) {
        // Sliding off the box takes the press back; sliding on again restores it.
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != m_pressed) {
            m_pressed = inside;
            update();
        }
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void GlassContainer::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_onTap && event->button() == Qt::LeftButton) {
        const bool fire = m_pressed && rect().contains(event->position().toPoint());
        m_pressed = false;
        update();
        event->accept();
        if (fire)
            activate();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GlassContainer::keyPressEvent(QKeyEvent *event)
{
    if (m_onTap && !event->isAutoRepeat() &&
        (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassContainer::activate()
{
    // The callback may close the page this box is on.
    QPointer<GlassContainer> self(this);
    const std::function<void()> onTap = m_onTap;
    if (onTap)
        onTap();
    if (self)
        emit tapped();
}

// ---- GlassCard --------------------------------------------------------------------------------------------

GlassCard::GlassCard(QWidget *child, QWidget *parent) : GlassCard(child, Params{}, parent) {}

GlassCard::GlassCard(QWidget *child, const Params &params, QWidget *parent)
    : GlassContainer(child,
                     GlassContainer::Params{defaultBorderRadius, params.padding, params.margin,
                                            params.tintColor, true, params.onTap},
                     parent)
{
}

} // namespace kav::app
