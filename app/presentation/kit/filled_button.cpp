#include "presentation/kit/filled_button.h"

#include "presentation/widgets/kit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kav::app {

namespace {
constexpr double kRadius = 12;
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

QSize FilledButton::sizeHint() const
{
    const QFontMetrics metrics(textStyle(m_role).font());
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(kInsets);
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
    const TextStyle style = textStyle(m_role, m_ink);
    painter.setPen(ink);
    painter.setFont(style.font());
    painter.drawText(rect().marginsRemoved(kInsets), Qt::AlignCenter | Qt::TextSingleLine, text());
}

FilledButton *filledButton(const QString &label, std::function<void()> onClick, Ink fill, Ink ink,
                           TextRole role, bool expand)
{
    auto *button = new FilledButton(label, std::move(onClick), std::move(fill), std::move(ink), role);
    if (expand)
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace kav::app
