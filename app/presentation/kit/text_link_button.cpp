#include "presentation/kit/text_link_button.h"

#include "presentation/theme/app_theme.h"
#include "presentation/widgets/kit.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kav::app {

TextLinkButton::TextLinkButton(const QString &text, std::function<TextStyle()> style, QWidget *parent)
    : Pressable({}, parent), m_style(std::move(style))
{
    setText(text);
    setFeedback(Feedback::none);
    setCornerRadius(AppTheme::themeOf(this).textButton.radius);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followBrightness(this, [this] {
        updateGeometry();
        update();
    });
}

void TextLinkButton::setInsets(const QMargins &insets)
{
    m_insets = insets;
    updateGeometry();
    update();
}

QSize TextLinkButton::sizeHint() const
{
    const QFontMetrics metrics(m_style().font());
    const QSize text(metrics.horizontalAdvance(this->text()), metrics.height());
    return text.grownBy(m_insets).expandedTo(QSize(0, m_insets.isNull() ? 0 : 40));
}

QSize TextLinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void TextLinkButton::paintFace(QPainter &painter)
{
    const ThemeData &theme = AppTheme::themeOf(this);
    WidgetStates states;
    if (!isEnabled())
        states |= WidgetState::Disabled;
    if (isDown())
        states |= WidgetState::Pressed;
    if (isHovered())
        states |= WidgetState::Hovered;
    if (hasFocus() && !isDown())
        states |= WidgetState::Focused;
    const QColor overlay = theme.textButton.overlay(states);
    if (overlay.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), theme.textButton.radius, theme.textButton.radius);
        painter.fillPath(path, overlay);
    }
    const TextStyle style = m_style();
    QColor color = style.color;
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.38);
    painter.setPen(color);
    painter.setFont(style.font());
    painter.drawText(rect().marginsRemoved(m_insets), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void TextLinkButton::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::EnabledChange)
        update();
}

} // namespace kav::app
