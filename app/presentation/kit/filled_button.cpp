#include "presentation/kit/filled_button.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/kit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kav::app {

namespace {
constexpr double kRadius = 12;
constexpr double kIconSize = 18;
const QMargins kInsets{Space::lg, Space::sm + Space::xxs, Space::lg, Space::sm + Space::xxs};
} // namespace

FilledButton::FilledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                           TextRole role, QWidget *parent)
    : Pressable(std::move(onClick), parent), m_fill(std::move(fill)), m_ink(std::move(ink)), m_role(role)
{
    setText(label);
    setAccessibleName(label);
    setCornerRadius(kRadius);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followBrightness(this, [this] {
        updateGeometry();
        update();
    });
}

void FilledButton::setLeadingIcon(const QString &name)
{
    m_icon = name;
    updateGeometry();
    update();
}

void FilledButton::setOutline(Ink outline)
{
    m_outline = std::move(outline);
    update();
}

QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics(textStyle(m_role).font());
    QSize content(metrics.horizontalAdvance(text()), metrics.height());
    if (!m_icon.isEmpty())
        content =
            QSize(content.width() + int(kIconSize) + Space::xs, std::max(content.height(), int(kIconSize)));
    return content.grownBy(kInsets);
}

QSize FilledButton::minimumSizeHint() const
{
    return sizeHint();
}

void FilledButton::paintFace(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    QColor fill = m_fill.colour();
    QColor ink = m_ink.colour();
    if (!isEnabled()) {
        fill.setAlphaF(fill.alphaF() * 0.5);
        ink.setAlphaF(ink.alphaF() * 0.5);
    }
    painter.fillPath(path, fill);
    if (m_outline) {
        QColor line = m_outline->colour();
        if (!isEnabled())
            line.setAlphaF(line.alphaF() * 0.5);
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    }
    const TextStyle style = textStyle(m_role, m_ink);
    const QFontMetrics metrics(style.font());
    QRect area = rect().marginsRemoved(kInsets);
    if (!m_icon.isEmpty()) {
        // Icon and label centred together.
        const int width = int(kIconSize) + Space::xs + metrics.horizontalAdvance(text());
        const int left = area.left() + std::max(0, (area.width() - width) / 2);
        const QPixmap glyph = IconSet::pixmap(m_icon, kIconSize, ink, devicePixelRatioF());
        painter.drawPixmap(QPointF(left, area.center().y() + 1 - kIconSize / 2), glyph);
        area.setLeft(left + int(kIconSize) + Space::xs);
        painter.setPen(ink);
        painter.setFont(style.font());
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        return;
    }
    painter.setPen(ink);
    painter.setFont(style.font());
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, text());
}

FilledButton *filledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                           TextRole role, bool expand)
{
    auto *button = new FilledButton(label, std::move(onClick), std::move(fill), std::move(ink), role);
    if (expand)
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

FilledButton *tintedButton(const QString &label, const QString &icon, std::function<QColor()> colour,
                           std::function<void()> onClick, bool solid)
{
    Ink fill = solid ? Ink::custom(colour)
                     : Ink::custom([colour] { return AppColors::withOpacity(colour(), 0.11); });
    Ink ink = solid ? Ink::custom([colour] { return AppColors::resultSnackBarTextColor(colour()); })
                    : Ink::custom(colour);
    auto *button =
        new FilledButton(label, std::move(onClick), std::move(fill), std::move(ink), TextRole::strong);
    button->setOutline(solid ? Ink::custom(colour)
                             : Ink::custom([colour] { return AppColors::withOpacity(colour(), 0.47); }));
    if (!icon.isEmpty())
        button->setLeadingIcon(icon);
    return button;
}

} // namespace kav::app
