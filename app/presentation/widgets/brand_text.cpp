#include "presentation/widgets/brand_text.h"

#include "presentation/widgets/kit.h"

#include <QEvent>

namespace kav::app {

BrandTextLabel::BrandTextLabel(const QString &text, const TextStyle &style, QWidget *parent)
    : QLabel(parent), m_style(style), m_text(text)
{
    render();
}

BrandTextLabel::BrandTextLabel(QWidget *parent) : QLabel(parent)
{
    // Until a style is set: the body family (a default TextStyle names no family at all).
    m_style.family = Brand::fontSans();
    render();
}

void BrandTextLabel::setStyle(const TextStyle &style)
{
    m_style = style;
    render();
}

void BrandTextLabel::setStyleFunction(std::function<TextStyle()> style)
{
    m_styleFunction = std::move(style);
    if (!m_followsBrightness) {
        m_followsBrightness = true;
        followBrightness(this, [this] {
            if (m_styleFunction)
                setStyle(m_styleFunction());
        });
    } else if (m_styleFunction) {
        setStyle(m_styleFunction());
    }
}

void BrandTextLabel::setPlainText(const QString &text)
{
    m_text = text;
    render();
}

void BrandTextLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (m_rendering || (event->type() != QEvent::PaletteChange && event->type() != QEvent::StyleChange))
        return;
    if (m_style.color.isValid() && palette().color(QPalette::WindowText) != m_style.color)
        render();
}

void BrandTextLabel::render()
{
    m_rendering = true;
    setFont(m_style.font());
    QPalette p = palette();
    if (m_style.color.isValid())
        p.setColor(QPalette::WindowText, m_style.color);
    setPalette(p);
    if (const auto height = m_style.lineBoxHeight()) {
        // A fixed line box needs rich text; the user's text is escaped so it stays plain.
        setTextFormat(Qt::RichText);
        QString html = m_text.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        QLabel::setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                            .arg(QString::number(*height, 'f', 2), html));
    } else {
        setTextFormat(Qt::PlainText);
        QLabel::setText(m_text);
    }
    m_rendering = false;
}

} // namespace kav::app
