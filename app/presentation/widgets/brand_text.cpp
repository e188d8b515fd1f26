#include "presentation/widgets/brand_text.h"

#include "presentation/widgets/kit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBoundaryFinder>

namespace kav::app {

namespace {

// Runs of text without a break opportunity up to this many characters (a word) are kept whole.
constexpr qsizetype kLongRun = 24;
constexpr QChar kBreakPoint(0x200B);

// The text as the label lays it out: a run longer than kLongRun (a token from the backend, a long
// address) gets a zero-width space between its characters, so a wrapped label breaks inside it
// where it must rather than widen its page. Shorter words wrap at their boundaries as before.
QString breakableText(const QString &text)
{
    qsizetype run = 0;
    bool longRun = false;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongRun) {
            longRun = true;
            break;
        }
    }
    if (!longRun)
        return text;

    QString out;
    out.reserve(text.size() * 2);
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = at;
        while (end < text.size() && !text.at(end).isSpace())
            ++end;
        const QString word = text.mid(at, end - at);
        if (word.size() <= kLongRun) {
            out += word;
        } else {
            // Between characters as the reader sees them (never inside a surrogate pair or before a
            // combining mark).
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
            qsizetype from = 0;
            for (qsizetype to = graphemes.toNextBoundary(); to > 0; to = graphemes.toNextBoundary()) {
                if (from > 0)
                    out += kBreakPoint;
                out += QStringView(word).mid(from, to - from);
                from = to;
            }
        }
        while (end < text.size() && text.at(end).isSpace())
            out += text.at(end++);
        at = end;
    }
    return out;
}

} // namespace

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
        const QString shown = breakableText(m_text);
        m_broken = shown.size() != m_text.size();
        QString html = shown.toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        QLabel::setText(QStringLiteral("<div style=\"line-height:%1px\">%2</div>")
                            .arg(QString::number(*height, 'f', 2), html));
    } else {
        setTextFormat(Qt::PlainText);
        const QString shown = breakableText(m_text);
        m_broken = shown.size() != m_text.size();
        QLabel::setText(shown);
    }
    m_rendering = false;
}

void BrandTextLabel::copySelection() const
{
    QString selected = selectedText();
    selected.remove(kBreakPoint);
    QGuiApplication::clipboard()->setText(selected);
}

void BrandTextLabel::keyPressEvent(QKeyEvent *event)
{
    if (m_broken && event->matches(QKeySequence::Copy) && hasSelectedText()) {
        copySelection();
        event->accept();
        return;
    }
    QLabel::keyPressEvent(event);
}

void BrandTextLabel::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_broken || !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))) {
        QLabel::contextMenuEvent(event);
        return;
    }
    // The label's own menu would copy the break points with the text.
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy"));
    copy->setEnabled(hasSelectedText());
    connect(copy, &QAction::triggered, this, [this] { copySelection(); });
    QAction *all = menu.addAction(tr("Select All"));
    connect(all, &QAction::triggered, this, [this] { setSelection(0, int(text().size())); });
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace kav::app
