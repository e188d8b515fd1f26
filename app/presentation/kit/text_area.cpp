#include "presentation/kit/text_area.h"

#include "presentation/theme/app_theme.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace kav::app {

TextArea::TextArea(int lines, QWidget *parent) : QPlainTextEdit(parent), m_lines(std::max(1, lines))
{
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    repaintOnFocusAndHover(this);
    fitLines();
}

// The padding and height follow the theme and the font.
void TextArea::fitLines()
{
    const QMarginsF pad = AppTheme::themeOf(this).input.padding;
    setViewportMargins(int(std::lround(pad.left())), int(std::lround(pad.top())),
                       int(std::lround(pad.right())), int(std::lround(pad.bottom())));
    setFixedHeight(fontMetrics().lineSpacing() * m_lines + int(std::lround(pad.top() + pad.bottom())));
}

void TextArea::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitLines();
}

// The widget's own paint event is its panel (the viewport paints the text).
bool TextArea::event(QEvent *event)
{
    if (event->type() != QEvent::Paint)
        return QPlainTextEdit::event(event);
    const InputStyle &input = AppTheme::themeOf(this).input;
    WidgetStates states;
    if (!isEnabled())
        states |= WidgetState::Disabled;
    if (hasFocus())
        states |= WidgetState::Focused;
    if (underMouse())
        states |= WidgetState::Hovered;
    if (property(AppTheme::errorProperty).toBool())
        states |= WidgetState::Error;
    const BorderLook border = input.border(states);
    const double half = border.width / 2.0;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    const double radius = std::min(border.radius, std::min(box.width(), box.height()) / 2.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border.color, border.width));
    painter.setBrush(input.fill);
    painter.drawRoundedRect(box, radius, radius);
    return true;
}

} // namespace kav::app
