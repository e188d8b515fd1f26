#include "widgets/text_link_button.h"

#include "presentation/theme/app_theme.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace kav::app {

TextLinkButton::TextLinkButton(const QString &text, std::function<TextStyle()> style, QWidget *parent)
    : QAbstractButton(parent), m_style(std::move(style))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, this, [this] {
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

void TextLinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeData &theme = AppTheme::themeOf(this);
    WidgetStates states;
    if (!isEnabled())
        states |= WidgetState::Disabled;
    if (isDown())
        states |= WidgetState::Pressed;
    if (m_hovered)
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
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::EnabledChange)
        update();
}

void TextLinkButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void TextLinkButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

} // namespace kav::app
