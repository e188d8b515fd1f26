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

} // namespace

TintButton::TintButton(const QString &label, const QString &icon, Ink ink, bool filled,
                       std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_icon(icon), m_ink(std::move(ink)), m_filled(filled)
{
    setText(label);
    setFeedback(Feedback::none);
    setCornerRadius(kRadius);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    followBrightness(this, [this] { update(); });
    connect(this, &QAbstractButton::toggled, this, [this] { update(); });
}

void TintButton::setInk(Ink ink, bool filled)
{
    m_ink = std::move(ink);
    m_filled = filled;
    update();
}

QColor TintButton::labelColour() const
{
    if (!isEnabled())
        return alpha(mutedInk(), 160);
    const QColor ink = m_ink.colour();
    return showsFilled() ? AppColors::resultSnackBarTextColor(ink) : ink;
}

QSize TintButton::sizeHint() const
{
    const QFontMetrics metrics(textStyle(TextRole::strong).font());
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

void TintButton::paintFace(QPainter &painter)
{
    const QColor ink = m_ink.colour();
    const bool filled = showsFilled();
    QColor fill = filled ? ink : alpha(ink, 28);
    QColor border = alpha(ink, filled ? 255 : 120);
    if (!isEnabled()) {
        fill = alpha(mutedInk(), 30);
        border = fill;
    } else if (isHovered() || isDown()) {
        fill = filled ? ink.lighter(110) : alpha(ink, 50);
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, kRadius, kRadius);

    const QColor label = labelColour();
    const TextStyle style = textStyle(TextRole::strong, Ink::fixed(label));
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

} // namespace kav::app
