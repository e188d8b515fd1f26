#include "presentation/widgets/text_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kav::app {

TextLabel::TextLabel(const QString &text, const TextStyle &style, int maxLines, QWidget *parent)
    : QWidget(parent), m_text(text), m_style(style), m_maxLines(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_text);
    setFont(m_style.font());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
}

void TextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(m_text);
    updateGeometry();
    update();
}

void TextLabel::setStyle(const TextStyle &style)
{
    m_style = style;
    setFont(m_style.font());
    updateGeometry();
    update();
}

void TextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

int TextLabel::lineHeight() const
{
    const QFontMetricsF metrics(m_style.font());
    const double natural = metrics.height();
    const double box = m_style.lineBoxHeight().value_or(natural);
    return int(std::ceil(std::max(box, natural)));
}

QStringList TextLabel::linesFor(int width) const
{
    const QFont font = m_style.font();
    const QFontMetricsF metrics(font);
    const QString text = QString(m_text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (width <= 0)
        return {text};
    if (m_maxLines == 1)
        return {metrics.elidedText(text, Qt::ElideRight, width)};

    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last line takes the rest, cut with an ellipsis when it does not fit.
            lines.append(metrics.elidedText(text.mid(line.textStart()).trimmed(), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines.append(QString());
    return lines;
}

QStringList TextLabel::shownLines() const
{
    return linesFor(contentsRect().width());
}

QSize TextLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_style.font());
    const int w = int(std::ceil(metrics.horizontalAdvance(m_text))) + 1;
    const QMargins m = contentsMargins();
    return {(m_maxLines == 1 ? w : std::min(w, 320)) + m.left() + m.right(),
            lineHeight() + m.top() + m.bottom()};
}

QSize TextLabel::minimumSizeHint() const
{
    const QMargins m = contentsMargins();
    return {m.left() + m.right(), lineHeight() + m.top() + m.bottom()};
}

int TextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return int(linesFor(width - m.left() - m.right()).size()) * lineHeight() + m.top() + m.bottom();
}

void TextLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Not every container asks for the height at a given width: hold the wrapped height as the
    // minimum, so the lines always get their room.
    if (m_maxLines > 1) {
        const int needed = heightForWidth(width());
        if (needed != minimumHeight())
            setMinimumHeight(needed);
    }
}

void TextLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(m_style.font());
    painter.setPen(m_style.color);
    const QRect box = contentsRect();
    const QStringList lines = linesFor(box.width());
    const int lh = lineHeight();
    const int total = int(lines.size()) * lh;
    int y = box.top();
    if (m_alignment & Qt::AlignVCenter)
        y = box.top() + (box.height() - total) / 2;
    else if (m_alignment & Qt::AlignBottom)
        y = box.bottom() + 1 - total;
    const Qt::Alignment horizontal = m_alignment & Qt::AlignHorizontal_Mask;
    for (const QString &line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), lh), int(horizontal | Qt::AlignVCenter), line);
        y += lh;
    }
}

} // namespace kav::app
