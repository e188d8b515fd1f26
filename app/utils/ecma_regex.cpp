#include "utils/ecma_regex.h"

#include <stdexcept>

namespace kav::app {

namespace {

// ECMAScript's WhiteSpace and LineTerminator code points.
const QString EcmaSpaceClass = QStringLiteral(
    "\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
    "\\x{3000}\\x{FEFF}");

// Rewrites "\s" (outside and inside brackets) and "\S" (outside brackets) into explicit classes.
QString translate(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 64);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            ++i;
            if (next == u's') {
                out += inClass ? EcmaSpaceClass : u'[' + EcmaSpaceClass + u']';
            } else if (next == u'S' && !inClass) {
                out += QStringLiteral("[^") + EcmaSpaceClass + u']';
            } else {
                out += c;
                out += next;
            }
            continue;
        }
        if (c == u'[' && !inClass)
            inClass = true;
        else if (c == u']' && inClass)
            inClass = false;
        out += c;
    }
    return out;
}

} // namespace

EcmaRegex::EcmaRegex(const QString &pattern)
    : m_pattern(pattern), m_expression(translate(pattern), QRegularExpression::CaseInsensitiveOption)
{
    if (!m_expression.isValid())
        throw std::invalid_argument(QStringLiteral("invalid expression %1: %2")
                                        .arg(pattern, m_expression.errorString())
                                        .toStdString());
    m_expression.optimize();
}

QString EcmaRegex::prepare(const QString &text)
{
    QString prepared = text;
    for (QChar &c : prepared) {
        if (c.unicode() == 0x017F || c.unicode() == 0x212A)
            c = QChar(0xFFFD);
    }
    return prepared;
}

bool EcmaRegex::matchesPrepared(const QString &prepared) const
{
    return m_expression.match(prepared).hasMatch();
}

bool EcmaRegex::matches(const QString &text) const
{
    return matchesPrepared(prepare(text));
}

} // namespace kav::app
