#include "presentation/kit/tint_button.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace kav::app {

namespace {

constexpr int kRadius = Space::md;
// Label and icon sit this far from the sides and from the top and bottom.
const QMargins kInsets(Space::lg, Space::sm + Space::xxs, Space::lg, Space::sm + Space::xxs);

double iconSide()
{
    return iconPx(IconSize::small) + Space::xxs;
}

QColor alpha(const QColor &colour, int value)
{
    return AppColors::withAlpha(colour, value);
}

QColor halved(QColor colour)
{
    colour.setAlphaF(colour.alphaF() * 0.5);
    return colour;
}

} // namespace

TintButton::TintButton(const QString &label, const QString &icon, Ink ink, bool filled,
                       std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_icon(icon), m_ink(std::move(ink)), m_filled(filled)
{
    setFeedback(Feedback::none);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setUp(label);
}

TintButton::TintButton(const QString &label, std::function<void()> onTap, Ink fill, Ink labelInk,
                       TextRole role, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_role(role), m_fill(std::move(fill)), m_label(std::move(labelInk))
{
    // A fill of its own keeps the pressable's hover and press tint.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setUp(label);
}

void TintButton::setUp(const QString &label)
{
    setText(label);
    if (!label.isEmpty())
        setAccessibleName(label);
    setCornerRadius(kRadius);
    setCursor(Qt::PointingHandCursor);
    followBrightness(this, [this] {
        updateGeometry();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void TintButton::setInk(Ink ink, bool filled)
{
    m_ink = std::move(ink);
    m_filled = filled;
    m_fill.reset();
    m_label.reset();
    m_outline.reset();
    m_role = TextRole::strong;
    setFeedback(Feedback::none);
    updateGeometry();
    update();
}

void TintButton::setLeadingIcon(const QString &name)
{
    m_icon = name;
    updateGeometry();
    update();
}

void TintButton::setOutline(Ink outline)
{
    m_outline = std::move(outline);
    update();
}

QColor TintButton::labelColour() const
{
    if (m_label)
        return isEnabled() ? m_label->colour() : halved(m_label->colour());
    if (!isEnabled())
        return alpha(mutedInk(), 160);
    const QColor ink = m_ink.colour();
    return showsFilled() ? AppColors::resultSnackBarTextColor(ink) : ink;
}

QSize TintButton::sizeHint() const
{
    const QFontMetrics metrics(textStyle(m_role).font());
    int width = metrics.horizontalAdvance(text()) + Space::xxs;
    int height = metrics.height();
    if (!m_icon.isEmpty()) {
        width += int(iconSide()) + (text().isEmpty() ? 0 : Space::sm);
        height = std::max(height, int(iconSide()));
    }
    return QSize(width, height).grownBy(kInsets);
}

QSize TintButton::minimumSizeHint() const
{
    // The label is never cut: a row gives the space to its texts first.
    return sizeHint();
}

std::pair<QColor, QColor> TintButton::faceColours() const
{
    QColor fill;
    QColor border;
    if (m_fill) {
        fill = m_fill->colour();
        border = m_outline ? m_outline->colour() : QColor(Qt::transparent);
        if (!isEnabled()) {
            fill = halved(fill);
            border = halved(border);
        }
    } else {
        const QColor ink = m_ink.colour();
        const bool filled = showsFilled();
        fill = filled ? ink : alpha(ink, 28);
        border = alpha(ink, filled ? 255 : 120);
        if (!isEnabled()) {
            fill = alpha(mutedInk(), 30);
            border = fill;
        } else if (isHovered() || isDown()) {
            fill = filled ? ink.lighter(110) : alpha(ink, 50);
        }
    }
    return {fill, border};
}

void TintButton::paintFace(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const auto [fill, border] = faceColours();
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(border.alpha() > 0 ? QPen(border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);

    const QColor label = labelColour();
    const TextStyle style = textStyle(m_role, Ink::fixed(label));
    const QFontMetrics metrics(style.font());
    const QRect inner = rect().marginsRemoved(kInsets);
    const int textWidth = std::min(metrics.horizontalAdvance(text()), inner.width());
    const int iconWidth = m_icon.isEmpty() ? 0 : int(iconSide());
    const int gap = m_icon.isEmpty() || text().isEmpty() ? 0 : Space::sm;
    const int total = std::min(inner.width(), iconWidth + gap + textWidth);
    int x = inner.left() + (inner.width() - total) / 2;
    if (iconWidth > 0) {
        const QPixmap pixmap = IconSet::pixmap(m_icon, iconSide(), label, devicePixelRatioF());
        painter.drawPixmap(QRectF(x, inner.center().y() - iconSide() / 2 + 1, iconSide(), iconSide()), pixmap,
                           QRectF(pixmap.rect()));
        x += iconWidth + gap;
    }
    painter.setFont(style.font());
    painter.setPen(label);
    const QRect textBox(x, inner.top(), inner.right() - x + 1, inner.height());
    // Measured in whole pixels: a label that fits by that measure is drawn whole, never elided.
    const QString shown = metrics.horizontalAdvance(text()) <= textBox.width()
                              ? text()
                              : metrics.elidedText(text(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     shown);
}

void TintButton::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
}

TintButton *tintButton(const QString &label, const QString &icon, Ink ink, bool filled,
                       std::function<void()> onTap)
{
    return new TintButton(label, icon, std::move(ink), filled, std::move(onTap));
}

TintButton *filledButton(const QString &label, std::function<void()> onTap, Ink fill, Ink labelInk,
                         TextRole role, bool expand)
{
    auto *button = new TintButton(label, std::move(onTap), std::move(fill), std::move(labelInk), role);
    if (expand)
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace kav::app
