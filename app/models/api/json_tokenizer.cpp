#include "models/api/json_tokenizer.h"

#include "models/api/json_escapes.h"

#include <array>
#include <bit>
#include <cstring>

namespace kav::app {

QString JsonStringBytes::decoded() const
{
    if (!escaped)
        return plain ? QString::fromLatin1(data, size) : QString::fromUtf8(data, size);
    // Character by character, as QJsonDocument builds a string with escapes.
    QString out;
    out.reserve(size);
    const auto *p = reinterpret_cast<const uchar *>(data);
    const auto *const end = p + size;
    while (p < end) {
        const uchar c = *p;
        if (c == '\\') {
            const char escape = char(p[1]);
            p += 2;
            if (escape == 'u') {
                out += QChar(char16_t(jsonHexUnit(reinterpret_cast<const char *>(p))));
                p += 4;
            } else {
                out += QChar(jsonEscapedChar(escape).value_or(char16_t(uchar(escape))));
            }
        } else if (c < 0x80) {
            out += QLatin1Char(char(c));
            ++p;
        } else {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            char32_t code = c & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (p[i] & 0x3F);
            for (const char16_t unit : QChar::fromUcs4(code))
                out += QChar(unit);
            p += length;
        }
    }
    return out;
}

JsonTokenizer::JsonTokenizer(QByteArrayView text, Mode mode, int maxDepth)
    : m_begin(text.data()), m_p(text.data()), m_end(text.data() + text.size()), m_tokenStart(text.data()),
      m_mode(mode), m_maxDepth(maxDepth)
{
    if (text.startsWith("\xEF\xBB\xBF"))
        m_p += 3;
}

JsonToken JsonTokenizer::fail(Error error, const char *at)
{
    m_error = error;
    m_errorAt = at;
    m_expect = Expect::done;
    return JsonToken::error;
}

// Everything but the two steps next() takes itself.
JsonToken JsonTokenizer::nextOther()
{
    if (m_error != Error::none)
        return JsonToken::error;
    for (;;) {
        skipSpace();
        m_tokenStart = m_p;
        switch (m_expect) {
        case Expect::value:
            return value();
        case Expect::firstValueOrEnd:
            if (m_p < m_end && *m_p == ']')
                return close(JsonToken::endArray);
            return value();
        case Expect::firstKeyOrEnd:
            if (m_p < m_end && *m_p == '}')
                return close(JsonToken::endObject);
            return key();
        case Expect::colon:
            if (m_p == m_end)
                return fail(Error::unexpectedEnd, m_p);
            if (*m_p != ':')
                return fail(Error::unexpectedCharacter, m_p);
            ++m_p;
            m_expect = Expect::value;
            continue;
        case Expect::commaOrEnd:
            return afterComma();
        case Expect::done:
            if (m_p == m_end)
                return JsonToken::end;
            return fail(Error::trailingGarbage, m_p);
        }
    }
}

JsonToken JsonTokenizer::scalar()
{
    switch (*m_p) {
    case 't':
    case 'f':
    case 'n': {
        const QByteArrayView word = *m_p == 't' ? "true" : *m_p == 'f' ? "false" : "null";
        if (m_end - m_p < word.size() || QByteArrayView(m_p, word.size()) != word)
            return fail(Error::badLiteral, m_p);
        m_p += word.size();
        return afterValue(*word.data() == 't'   ? JsonToken::trueValue
                          : *word.data() == 'f' ? JsonToken::falseValue
                                                : JsonToken::null);
    }
    default:
        if (*m_p == '-' || (*m_p >= '0' && *m_p <= '9') || (*m_p == '.' && m_mode == Mode::lenient)) {
            const bool read = m_mode == Mode::lenient ? scanLenientNumber() : scanNumber();
            return read ? afterValue(JsonToken::number) : JsonToken::error;
        }
        return fail(Error::unexpectedCharacter, m_p);
    }
}

namespace {

// Bytes that stand for themselves inside a string.
constexpr auto plainByte = [] {
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c)
        table[std::size_t(c)] = c != '"' && c != '\\';
    return table;
}();

// The first byte from `p` on that does not stand for itself inside a string (a quote, a backslash,
// a control character or a byte of a multi-byte sequence), or `end`. Eight bytes at a time: a byte
// gets its high bit set in `special` when it is 0x80 or above, when taking 0x20 from it wraps (below
// 0x20), or when taking one from it XOR the quote or the backslash wraps (it is that byte) or leaves
// the high bit set (it is 0x80 or above anyway). A borrow only runs upwards from a byte that is
// itself flagged, so the lowest flagged byte is the first such byte exactly.
const char *plainRunEnd(const char *p, const char *const end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr quint64 ones = 0x0101010101010101ull;
        constexpr quint64 highs = 0x8080808080808080ull;
        while (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, sizeof word);
            const quint64 special = (word | (word - ones * 0x20) | ((word ^ (ones * '"')) - ones) |
                                     ((word ^ (ones * '\\')) - ones)) &
                                    highs;
            if (special != 0)
                return p + (std::countr_zero(special) >> 3);
            p += 8;
        }
    }
    while (p < end && plainByte[uchar(*p)])
        ++p;
    return p;
}

} // namespace

bool JsonTokenizer::scanString()
{
    ++m_p; // the opening quote
    m_string = JsonStringBytes{};
    m_string.data = m_p;
    for (;;) {
        m_p = plainRunEnd(m_p, m_end);
        if (m_p == m_end) {
            fail(Error::unexpectedEnd, m_p);
            return false;
        }
        const auto c = uchar(*m_p);
        if (c == '"')
            break;
        m_string.plain = false;
        if (c == '\\') {
            m_string.escaped = true;
            if (!scanEscape())
                return false;
        } else if (c >= 0x80) {
            if (!scanUtf8())
                return false;
        } else if (m_mode == Mode::lenient) {
            m_string.lenient = true;
            ++m_p;
        } else {
            fail(Error::controlCharacter, m_p);
            return false;
        }
    }
    m_string.size = m_p - m_string.data;
    ++m_p; // the closing quote
    return true;
}

bool JsonTokenizer::scanEscape()
{
    if (m_end - m_p < 2) {
        fail(Error::unexpectedEnd, m_end);
        return false;
    }
    const char letter = m_p[1];
    if (jsonEscapedChar(letter)) {
        m_p += 2;
        return true;
    }
    if (letter != 'u') {
        // QJsonDocument takes any byte after a backslash as the Latin-1 character of that byte.
        if (m_mode == Mode::lenient) {
            m_string.lenient = true;
            m_p += 2;
            return true;
        }
        fail(Error::badEscape, m_p);
        return false;
    }
    const int unit = m_end - m_p >= 6 ? jsonHexUnit(m_p + 2) : -1;
    if (unit < 0) {
        fail(Error::badEscape, m_p);
        return false;
    }
    m_p += 6;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        m_string.loneSurrogate = true;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) { // a high half pairs with an escaped low half
        const int low = m_end - m_p >= 6 && m_p[0] == '\\' && m_p[1] == 'u' ? jsonHexUnit(m_p + 2) : -1;
        if (low >= 0xDC00 && low <= 0xDFFF)
            m_p += 6;
        else
            m_string.loneSurrogate = true;
    }
    return true;
}

// One multi-byte UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
bool JsonTokenizer::scanUtf8()
{
    const auto lead = uchar(*m_p);
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    bool good = length > 0 && m_end - m_p >= length && uchar(m_p[1]) >= low && uchar(m_p[1]) <= high;
    for (qsizetype i = 2; good && i < length; ++i)
        good = (uchar(m_p[i]) & 0xC0) == 0x80;
    if (!good) {
        fail(Error::badUtf8, m_p);
        return false;
    }
    m_p += length;
    return true;
}

bool JsonTokenizer::scanNumber()
{
    const char *const start = m_p;
    auto isDigit = [this] { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; };
    auto digits = [&] {
        if (!isDigit())
            return false;
        while (isDigit())
            ++m_p;
        return true;
    };
    m_numberIsReal = false;
    m_numberIsLenient = false;
    if (*m_p == '-')
        ++m_p;
    if (m_p < m_end && *m_p == '0')
        ++m_p;
    else if (!digits())
        return fail(Error::badNumber, m_p), false;
    if (m_p < m_end && *m_p == '.') {
        ++m_p;
        if (!digits())
            return fail(Error::badNumber, m_p), false;
        m_numberIsReal = true;
    }
    if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p < m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (!digits())
            return fail(Error::badNumber, m_p), false;
        m_numberIsReal = true;
    }
    m_number = QByteArrayView(start, m_p - start);
    return true;
}

// QJsonDocument's wider number form: every part may be empty but one digit must be there.
bool JsonTokenizer::scanLenientNumber()
{
    const char *const start = m_p;
    if (scanNumber() && (m_p == m_end || !QByteArrayView("0123456789.eE+-").contains(*m_p)))
        return true;
    m_error = Error::none;
    m_expect = Expect::value; // scanNumber's failure is taken back
    m_p = start;
    bool digit = false;
    bool real = false;
    if (*m_p == '-')
        ++m_p;
    while (m_p < m_end && ((*m_p >= '0' && *m_p <= '9') || QByteArrayView(".eE+-").contains(*m_p))) {
        digit = digit || (*m_p >= '0' && *m_p <= '9');
        real = real || *m_p == '.' || *m_p == 'e' || *m_p == 'E';
        ++m_p;
    }
    if (!digit)
        return fail(Error::badNumber, start), false;
    m_number = QByteArrayView(start, m_p - start);
    m_numberIsReal = real;
    m_numberIsLenient = true;
    return true;
}

bool JsonTokenizer::skipValue(JsonToken first)
{
    if (first == JsonToken::error)
        return false;
    if (first != JsonToken::beginObject && first != JsonToken::beginArray)
        return true;
    const int outer = depth() - 1;
    for (;;) {
        const JsonToken token = next();
        if (token == JsonToken::error || token == JsonToken::end)
            return false;
        if (depth() == outer)
            return true;
    }
}

QString JsonTokenizer::errorString() const
{
    switch (m_error) {
    case Error::none:
        return QStringLiteral("no error");
    case Error::unexpectedEnd:
        return QStringLiteral("unexpected end of the text");
    case Error::unexpectedCharacter:
        return QStringLiteral("unexpected character");
    case Error::badLiteral:
        return QStringLiteral("invalid literal");
    case Error::badNumber:
        return QStringLiteral("invalid number");
    case Error::badEscape:
        return QStringLiteral("invalid escape");
    case Error::badUtf8:
        return QStringLiteral("invalid UTF-8");
    case Error::controlCharacter:
        return QStringLiteral("control character in a string");
    case Error::tooDeep:
        return QStringLiteral("nested too deeply");
    case Error::trailingGarbage:
        return QStringLiteral("garbage after the value");
    }
    return {};
}

} // namespace kav::app
