#pragma once
// The one hand-written JSON reader of the module: a pull tokenizer over the bytes of a JSON text.
// Readers that must see what QJsonDocument hides (the order of an object's keys, whether a number
// was written as an integer) or that read large answers straight into their models walk the tokens
// instead of scanning text themselves.
//
// One pass, no copies: a string or number token is a view of the text, decoded only on request.
// Strict JSON (RFC 8259) with well-formed UTF-8, at most `maxDepth` nested containers, one leading
// byte order mark skipped. Two things QJsonDocument also takes are let through and marked on the
// token, so a reader that wants the stricter form can refuse them: an escaped surrogate without its
// partner (`loneSurrogate`), and, in lenient mode only, QJsonDocument's other liberties (a raw
// control character or an unknown escape letter in a string, a number such as "1." or ".5").
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <optional>
#include <vector>

namespace kav::app {

enum class JsonToken : quint8 {
    beginObject,
    endObject,
    beginArray,
    endArray,
    key, // an object member's name; the member's value follows
    string,
    number,
    trueValue,
    falseValue,
    null,
    end,  // the whole text was read
    error // the text is not JSON from here on (see JsonTokenizer::errorOffset); stays so
};

// A string or key as written: the bytes between the quotes, escapes not decoded.
struct JsonStringBytes {
    const char *data = nullptr;
    qsizetype size = 0;
    bool escaped = false;       // holds a backslash escape
    bool plain = true;          // ASCII without escapes: its bytes are its characters
    bool loneSurrogate = false; // holds an escaped surrogate half without its partner
    bool lenient = false;       // holds a raw control character or an unknown escape (lenient mode)

    QByteArrayView bytes() const { return {data, size}; }
    QLatin1StringView latin1() const { return {data, size}; }
    // The text, built the way QJsonDocument builds it (a byte order mark after an escape is kept, an
    // unknown escape stands for its letter, a lone surrogate stays a lone UTF-16 unit).
    QString decoded() const;
};

class JsonTokenizer {
public:
    static constexpr int DefaultMaxDepth = 1024; // QJsonDocument's limit

    enum class Mode {
        strict,
        // Also takes what QJsonDocument takes beyond JSON (see above); for readers of text that
        // QJsonDocument already accepted.
        lenient,
    };

    explicit JsonTokenizer(QByteArrayView text, Mode mode = Mode::strict, int maxDepth = DefaultMaxDepth);
    // The tokens are views of the text, so the text must outlive the tokenizer: never a temporary.
    explicit JsonTokenizer(QByteArray &&, Mode = Mode::strict, int = DefaultMaxDepth) = delete;

    // The next token. After `end` or `error` every call gives the same again.
    JsonToken next()
    {
        // The steps of nearly every token, here so that they inline into the reader: a member or
        // element after a comma, and a value after a key's colon. (Neither state is left by an error.)
        if (m_expect == Expect::commaOrEnd) {
            skipSpace();
            m_tokenStart = m_p;
            return afterComma();
        }
        if (m_expect == Expect::value) {
            skipSpace();
            m_tokenStart = m_p;
            return value();
        }
        return nextOther();
    }

    // The current key or string token.
    const JsonStringBytes &string() const { return m_string; }
    // The current number token as written, and whether it has a fraction or an exponent.
    QByteArrayView number() const { return m_number; }
    bool numberIsReal() const { return m_numberIsReal; }
    // A lenient-mode number that strict JSON refuses ("1.", ".5", "01").
    bool numberIsLenient() const { return m_numberIsLenient; }

    // Skips the rest of the value whose first token `first` was just read (nothing for a scalar).
    // False when the text fails on the way.
    bool skipValue(JsonToken first);

    // Containers open after the last token.
    int depth() const { return int(m_stack.size()); }
    // Where the last token starts, and the offset just past it (the text's offsets; after a key, past
    // the colon that follows it).
    qsizetype tokenOffset() const { return m_tokenStart - m_begin; }
    qsizetype offset() const { return m_p - m_begin; }
    // Where the text fails and why (after `error`).
    qsizetype errorOffset() const { return m_errorAt - m_begin; }
    QString errorString() const;

    enum class Error {
        none,
        unexpectedEnd,
        unexpectedCharacter,
        badLiteral,
        badNumber,
        badEscape,
        badUtf8,
        controlCharacter,
        tooDeep,
        trailingGarbage,
    };
    Error error() const { return m_error; }

private:
    enum class Expect : quint8 { value, firstKeyOrEnd, colon, firstValueOrEnd, commaOrEnd, done };

    JsonToken fail(Error error, const char *at);
    JsonToken nextOther();
    // The token at m_p where a value is due.
    JsonToken value()
    {
        if (m_p == m_end)
            return fail(Error::unexpectedEnd, m_p);
        switch (*m_p) {
        case '{':
            return open(JsonToken::beginObject, '}');
        case '[':
            return open(JsonToken::beginArray, ']');
        case '"':
            return scanString() ? afterValue(JsonToken::string) : JsonToken::error;
        default:
            return scalar();
        }
    }
    // The token at m_p where a member's name is due.
    JsonToken key()
    {
        if (m_p == m_end)
            return fail(Error::unexpectedEnd, m_p);
        if (*m_p != '"')
            return fail(Error::unexpectedCharacter, m_p);
        if (!scanString())
            return JsonToken::error;
        // The colon that must follow is taken now when it is there; a missing one still fails at the
        // next call, at the same place.
        skipSpace();
        if (m_p < m_end && *m_p == ':') {
            ++m_p;
            m_expect = Expect::value;
        } else {
            m_expect = Expect::colon;
        }
        return JsonToken::key;
    }
    // After a value inside a container: a comma and the next member or element, or the closer.
    JsonToken afterComma()
    {
        if (m_p == m_end)
            return fail(Error::unexpectedEnd, m_p);
        const char closer = m_stack.back();
        if (*m_p == ',') {
            ++m_p;
            skipSpace();
            m_tokenStart = m_p;
            return closer == '}' ? key() : value();
        }
        if (*m_p == closer)
            return close(closer == '}' ? JsonToken::endObject : JsonToken::endArray);
        return fail(Error::unexpectedCharacter, m_p);
    }
    JsonToken scalar(); // a literal or a number
    JsonToken open(JsonToken token, char closer)
    {
        if (int(m_stack.size()) >= m_maxDepth)
            return fail(Error::tooDeep, m_p);
        ++m_p;
        m_stack.push_back(closer);
        m_expect = closer == '}' ? Expect::firstKeyOrEnd : Expect::firstValueOrEnd;
        return token;
    }
    JsonToken close(JsonToken token)
    {
        ++m_p;
        m_stack.pop_back();
        return afterValue(token);
    }
    JsonToken afterValue(JsonToken token)
    {
        m_expect = m_stack.empty() ? Expect::done : Expect::commaOrEnd;
        return token;
    }
    bool scanString();
    bool scanEscape();
    bool scanUtf8();
    bool scanNumber();
    bool scanLenientNumber();
    void skipSpace()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    const char *const m_begin;
    const char *m_p;
    const char *const m_end;
    const char *m_tokenStart;
    const char *m_errorAt = nullptr;
    const Mode m_mode;
    const int m_maxDepth;
    Expect m_expect = Expect::value;
    Error m_error = Error::none;
    std::vector<char> m_stack; // the closers of the open containers
    JsonStringBytes m_string;
    QByteArrayView m_number;
    bool m_numberIsReal = false;
    bool m_numberIsLenient = false;
};

} // namespace kav::app
