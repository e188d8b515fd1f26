#pragma once
// Case-insensitive regular expressions that match the way ECMAScript's (non-Unicode mode) do, on top
// of QRegularExpression. The rule tables of the message checks are written in that dialect.
//
// Two differences of PCRE2 are bridged: "\s" also matches the Unicode white space ECMAScript counts
// (no-break space, the U+2000 block, line and paragraph separators, U+FEFF ...), and case-insensitive
// matching does not fold a non-ASCII character onto an ASCII letter (the long s U+017F and the
// Kelvin sign U+212A match neither "s" nor "k" in ECMAScript). "\d", "\w" and "\b" stay ASCII-only,
// as in both dialects.
#include <QRegularExpression>
#include <QString>

namespace kav::app {

class EcmaRegex {
public:
    // Compiles `pattern`; an invalid pattern throws std::invalid_argument naming it.
    explicit EcmaRegex(const QString &pattern);

    // True when the expression matches anywhere in `text`.
    bool matches(const QString &text) const;
    // The same for a text already passed through prepare() (saves the copy when several expressions
    // are tried on one text).
    bool matchesPrepared(const QString &prepared) const;
    // `text` with the characters that PCRE2 would fold onto ASCII letters replaced by U+FFFD.
    static QString prepare(const QString &text);

    const QString &pattern() const { return m_pattern; }

private:
    QString m_pattern;
    QRegularExpression m_expression;
};

} // namespace kav::app
