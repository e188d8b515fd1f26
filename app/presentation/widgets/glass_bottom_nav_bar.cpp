#include "presentation/widgets/glass_bottom_nav_bar.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"

#include <QEasingCurve>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kav::app {

GlassBottomNavBar::GlassBottomNavBar(const QList<NavItem> &items, int currentIndex,
                                     std::function<void(int)> onTap, QWidget *parent)
    : QWidget(parent), m_currentIndex(currentIndex), m_onTap(std::move(onTap)),
      m_pillAnimation(new QVariantAnimation(this)), m_shadow(new GlassShadowCaster(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // One Tab stop; Left and Right move between the items, Enter or Space taps one.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
    repaintOnFocusAndHover(this);
    setAccessibleName(QStringLiteral("Navigation"));
    // Notices show above the bar, never over its items.
    SnackBarHost::keepClearOf(this);
    m_pillAnimation->setStartValue(0.0);
    m_pillAnimation->setEndValue(1.0);
    m_pillAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_pillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        for (size_t i = 0; i < m_pill.size(); ++i)
            m_pill[i] = m_pillFrom[i] + (m_pillTo[i] - m_pillFrom[i]) * t;
        update();
    });
    followBrightness(this, [this] { refresh(); });
    setItems(items);
}

void GlassBottomNavBar::setItems(const QList<NavItem> &items)
{
    m_items = items;
    m_pillAnimation->stop();
    m_pill.assign(size_t(m_items.size()), 0.0);
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_pill[size_t(i)] = i == m_currentIndex ? 1.0 : 0.0;
    m_pillFrom = m_pillTo = m_pill;
    rebuildLabels();
    updateGeometry();
    update();
}

void GlassBottomNavBar::setCurrentIndex(int index)
{
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    rebuildLabels();
    animatePill();
}

void GlassBottomNavBar::animatePill()
{
    m_pillAnimation->stop();
    m_pillFrom = m_pill;
    m_pillTo.assign(m_pill.size(), 0.0);
    if (m_currentIndex >= 0 && size_t(m_currentIndex) < m_pillTo.size())
        m_pillTo[size_t(m_currentIndex)] = 1.0;
    const int duration = animationMs(pillDuration);
    if (duration <= 0) {
        m_pill = m_pillTo;
        update();
        return;
    }
    m_pillAnimation->setDuration(duration);
    m_pillAnimation->start();
}

void GlassBottomNavBar::rebuildLabels()
{
    m_labels.resize(size_t(m_items.size()));
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_labels[size_t(i)].set(m_items[i].label, i == m_currentIndex ? m_selectedFont : m_plainFont);
    update();
}

void GlassBottomNavBar::refresh()
{
    const bool isDark = AppTheme::isDark(this);
    m_accentInk = AppColors::accentInk();
    m_plainInk = AppColors::text2();
    m_pillColor = Brand::navActivePill();
    const TextStyle label{Brand::fontSans(), labelSize, Brand::weight(500), QColor(), -0.2, std::nullopt};
    m_plainFont = label.font();
    m_selectedFont = label.withWeight(Brand::weight(600)).font();

    GlassSurfaceLook look;
    look.decoration = GlassTheme::pillGlassDecoration(isDark);
    look.decoration.radius = barRadius;
    look.shadowUnderGlass = GlassTheme::shadow(isDark);
    look.backdrop = GlassTheme::blurFilter();
    m_look = std::move(look);
    m_shadow->setShadow(GlassTheme::shadow(isDark), QRectF(barRect()), BoxDecoration::Shape::Rectangle,
                        barRadius);
    rebuildLabels();
}

QRect GlassBottomNavBar::barRect() const
{
    return QRect(sideMargin, 0, std::max(0, width() - 2 * sideMargin), barHeight);
}

QRect GlassBottomNavBar::itemRect(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const QRectF inner = QRectF(barRect()).adjusted(barInset, barInset, -barInset, -barInset);
    const double w = inner.width() / double(m_items.size());
    const QRectF cell(inner.left() + w * index, inner.top(), w, inner.height());
    return cell.toRect();
}

int GlassBottomNavBar::itemAt(const QPoint &pos) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (itemRect(i).contains(pos))
            return i;
    return -1;
}

QColor GlassBottomNavBar::itemInk(int index) const
{
    return index == m_currentIndex ? m_accentInk : m_plainInk;
}

double GlassBottomNavBar::pillProgress(int index) const
{
    return index >= 0 && size_t(index) < m_pill.size() ? m_pill[size_t(index)] : 0.0;
}

QSize GlassBottomNavBar::sizeHint() const
{
    return QSize(2 * sideMargin + 2 * barInset + 72 * std::max<qsizetype>(1, m_items.size()),
                 barHeight + bottomMargin);
}

QSize GlassBottomNavBar::minimumSizeHint() const
{
    return QSize(2 * sideMargin + 2 * barInset, barHeight + bottomMargin);
}

void GlassBottomNavBar::paintEvent(QPaintEvent *)
{
    const QRect bar = barRect();
    if (bar.isEmpty())
        return;
    QPainter painter(this);
    m_surface.paint(painter, this, QRectF(bar), m_look);

    painter.setRenderHint(QPainter::Antialiasing);
    const qreal dpr = devicePixelRatioF();
    const QRectF inner = QRectF(bar).adjusted(barInset, barInset, -barInset, -barInset);
    const double cellWidth = m_items.isEmpty() ? 0 : inner.width() / double(m_items.size());
    for (int i = 0; i < m_items.size(); ++i) {
        const QRectF cell(inner.left() + cellWidth * i, inner.top(), cellWidth, inner.height());
        const QRectF box = cell.adjusted(itemMarginH, 0, -itemMarginH, 0);
        const double pill = m_pill[size_t(i)];
        if (pill > 0 && m_pillColor.alpha() > 0) {
            QColor fill = m_pillColor;
            fill.setAlphaF(m_pillColor.alphaF() * float(pill));
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            const double r = std::min(itemRadius, std::min(box.width(), box.height()) / 2);
            painter.drawRoundedRect(box, r, r);
        }
        const double r = std::min(itemRadius, std::min(box.width(), box.height()) / 2);
        if (i == m_hoverIndex && pill < 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::withOpacity(itemInk(i), 0.08));
            painter.drawRoundedRect(box, r, r);
        }
        if (hasFocus() && i == m_focusIndex)
            paintFocusRing(painter, box, r);
        const QColor ink = itemInk(i);
        ElidedLine &label = m_labels[size_t(i)];
        const double labelHeight = label.height();
        const double top = box.top() + (box.height() - (iconSize + iconLabelGap + labelHeight)) / 2;
        const QPixmap glyph = IconSet::pixmap(m_items[i].icon, iconSize, ink, dpr);
        painter.drawPixmap(QPointF(box.center().x() - iconSize / 2, top), glyph);
        const QRectF textBox(box.left(), top + iconSize + iconLabelGap, box.width(), labelHeight);
        painter.setFont(label.font());
        painter.setPen(ink);
        painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         label.shown(textBox.width()));
    }
}

void GlassBottomNavBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shadow->setShadow(GlassTheme::shadow(AppTheme::isDark(this)), QRectF(barRect()),
                        BoxDecoration::Shape::Rectangle, barRadius);
}

void GlassBottomNavBar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refresh();
}

void GlassBottomNavBar::tapItem(int index)
{
    Haptics::selectionClick();
    QPointer<GlassBottomNavBar> self(this);
    const std::function<void(int)> onTap = m_onTap;
    if (onTap)
        onTap(index);
    if (self)
        emit tapped(index);
}

void GlassBottomNavBar::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_items.size());
    if (count == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (event->modifiers() != Qt::NoModifier)
            break;
        m_focusIndex = (m_focusIndex + (event->key() == Qt::Key_Right ? 1 : count - 1)) % count;
        update();
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (event->isAutoRepeat())
            break;
        event->accept();
        tapItem(m_focusIndex);
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void GlassBottomNavBar::focusInEvent(QFocusEvent *event)
{
    m_focusIndex = std::clamp(m_currentIndex, 0, std::max(0, int(m_items.size()) - 1));
    update();
    QWidget::focusInEvent(event);
}

void GlassBottomNavBar::mouseMoveEvent(QMouseEvent *event)
{
    const int index = itemAt(event->position().toPoint());
    if (index != m_hoverIndex) {
        m_hoverIndex = index;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void GlassBottomNavBar::leaveEvent(QEvent *event)
{
    m_hoverIndex = -1;
    update();
    QWidget::leaveEvent(event);
}

void GlassBottomNavBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressedIndex = itemAt(event->position().toPoint());
    event->accept();
}

void GlassBottomNavBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    event->accept();
    const int index = itemAt(event->position().toPoint());
    const int pressed = m_pressedIndex;
    m_pressedIndex = -1;
    if (index < 0 || index != pressed)
        return;
    tapItem(index);
}

} // namespace kav::app
