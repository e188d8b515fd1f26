#include "models/api/json_number_types.h"

namespace kav::app {

namespace {

QString pointerToken(const QString &key)
{
    QString token = key;
    token.replace(u'~', QStringLiteral("~0"));
    token.replace(u'/', QStringLiteral("~1"));
    return token;
}

// A recursive-descent walk over JSON text that records the JSON Pointer of every number token
// written with a fraction or an exponent. Any syntax fault ends the walk unsuccessfully.
class NumberScanner {
public:
    explicit NumberScanner(const QByteArray &text) : m_text(text) {}

    bool run(QSet<QString> &reals)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipSpace();
        if (!value(QString(), 0))
            return false;
        skipSpace();
        if (m_pos != m_text.size())
            return false;
        reals = std::move(m_reals);
        return true;
    }

private:
    static constexpr int MaxDepth = 1024;

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool literal(const char *word)
    {
        const QByteArray expected(word);
        if (m_text.mid(m_pos, expected.size()) != expected)
            return false;
        m_pos += expected.size();
        return true;
    }

    // Drops what an earlier occurrence of a repeated key recorded at `pointer` and below it.
    void forget(const QString &pointer)
    {
        const QString below = pointer + u'/';
        m_reals.removeIf([&](const QString &p) { return p == pointer || p.startsWith(below); });
    }

    bool value(const QString &pointer, int depth)
    {
        if (depth > MaxDepth)
            return false;
        switch (peek()) {
        case '{':
            return object(pointer, depth + 1);
        case '[':
            return array(pointer, depth + 1);
        case '"': {
            QString ignored;
            return string(ignored);
        }
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(pointer);
        }
    }

    bool object(const QString &pointer, int depth)
    {
        ++m_pos; // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        QSet<QString> seen;
        for (;;) {
            QString key;
            if (peek() != '"' || !string(key))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_pos;
            skipSpace();
            const QString child = pointer + u'/' + pointerToken(key);
            if (seen.contains(child))
                forget(child);
            seen.insert(child);
            if (!value(child, depth))
                return false;
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                skipSpace();
                continue;
            }
            if (peek() != '}')
                return false;
            ++m_pos;
            return true;
        }
    }

    bool array(const QString &pointer, int depth)
    {
        ++m_pos; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        for (qsizetype index = 0;; ++index) {
            if (!value(pointer + u'/' + QString::number(index), depth))
                return false;
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                skipSpace();
                continue;
            }
            if (peek() != ']')
                return false;
            ++m_pos;
            return true;
        }
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool string(QString &out)
    {
        ++m_pos; // opening quote
        qsizetype runStart = m_pos;
        auto flush = [&] { out += QString::fromUtf8(m_text.constData() + runStart, m_pos - runStart); };
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c == '"') {
                flush();
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flush();
            ++m_pos;
            if (atEnd())
                return false;
            const char escape = m_text.at(m_pos++);
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += QLatin1Char(escape);
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u': {
                if (m_pos + 4 > m_text.size())
                    return false;
                int code = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_text.at(m_pos + i));
                    if (digit < 0)
                        return false;
                    code = code * 16 + digit;
                }
                m_pos += 4;
                out += QChar(char16_t(code)); // surrogate halves pair up in UTF-16
                break;
            }
            default:
                return false;
            }
            runStart = m_pos;
        }
        return false;
    }

    bool digits()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text.at(m_pos) >= '0' && m_text.at(m_pos) <= '9')
            ++m_pos;
        return m_pos > start;
    }

    bool number(const QString &pointer)
    {
        if (peek() == '-')
            ++m_pos;
        if (!digits())
            return false;
        bool real = false;
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                return false;
            real = true;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                return false;
            real = true;
        }
        if (real)
            m_reals.insert(pointer);
        return true;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    QSet<QString> m_reals;
};

} // namespace

JsonNumberTypes JsonNumberTypes::scan(const QByteArray &json)
{
    QSet<QString> reals;
    NumberScanner scanner(json);
    if (!scanner.run(reals))
        return {};
    JsonNumberTypes result;
    result.m_reals = std::make_shared<const QSet<QString>>(std::move(reals));
    return result;
}

JsonNumberTypes JsonNumberTypes::member(const QString &key) const
{
    JsonNumberTypes view = *this;
    if (m_reals)
        view.m_pointer = m_pointer + u'/' + pointerToken(key);
    return view;
}

JsonNumberTypes JsonNumberTypes::element(qsizetype index) const
{
    JsonNumberTypes view = *this;
    if (m_reals)
        view.m_pointer = m_pointer + u'/' + QString::number(index);
    return view;
}

bool JsonNumberTypes::isReal() const
{
    return m_reals && m_reals->contains(m_pointer);
}

bool JsonNumberTypes::isReal(const QString &key) const
{
    return m_reals && m_reals->contains(m_pointer + u'/' + pointerToken(key));
}

namespace json {

std::optional<qint64> optExactInt(const QJsonObject &object, const QString &key,
                                  const JsonNumberTypes &numbers)
{
    const auto value = present(object, key);
    if (value && value->isDouble() && numbers.isReal(key))
        throw JsonTypeError(QStringLiteral("%1: expected an integer, got a real number").arg(key));
    return optInt(object, key);
}

} // namespace json
} // namespace kav::app
