// The JSON tokenizer on arbitrary bytes, against QJsonDocument. Properties beyond "no crash":
// - lenient mode takes every text QJsonDocument takes, and the value built from its tokens equals
//   QJsonDocument's, and its compact re-serialisation parses back to the same value (unless a string
//   holds a lone surrogate, which QJsonDocument does not write back as read), except where a string
//   holds a byte order mark (see Reading::byteOrderMark);
// - strict mode takes no text QJsonDocument refuses (other than a number out of a double's range,
//   which the tokenizer leaves to its reader) and yields the same tokens as lenient mode on it;
// - an error lies inside the text, and a failed text keeps failing.
#include "fuzz_support.h"

#include "models/api/json_tokenizer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace kav::app;

namespace {

struct Reading {
    bool accepted = false;
    bool numberOutOfRange = false;
    bool scalarRoot = false;
    bool loneSurrogate = false; // a string or key holds one (QJsonDocument does not write it back)
    // A string or key holds a byte order mark, as written or escaped. QJsonDocument (Qt 6.4) drops
    // a written one there, and in some texts the rest of the string or the next character with it,
    // in ways this harness does not model (and writes an escaped one back as written): values and
    // round trips are not compared for such texts.
    bool byteOrderMark = false;
    QJsonValue value;
    QList<JsonToken> tokens;
};

// A number as QJsonDocument stores it: an integer when written without fraction or exponent and
// within 64 bits, else a double.
QJsonValue numberValue(QByteArrayView text, bool real, bool &outOfRange)
{
    bool ok = false;
    if (!real) {
        const qint64 integer = text.toLongLong(&ok);
        if (ok)
            return QJsonValue(integer);
    }
    // Qt gives 0 and not ok for a number beyond a double's range ("1e400"), not an infinity.
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        outOfRange = true;
    return QJsonValue(number);
}

// Builds the value the tokens stand for (the last of a repeated key counts).
Reading readAll(const QByteArray &text, JsonTokenizer::Mode mode)
{
    struct Open {
        bool isObject = false;
        QJsonObject object;
        QJsonArray array;
        QString key;
    };
    Reading reading;
    JsonTokenizer tokens(text, mode);
    std::vector<Open> open;
    auto place = [&](QJsonValue value) {
        if (open.empty()) {
            reading.value = std::move(value);
        } else if (open.back().isObject) {
            open.back().object.insert(open.back().key, value);
        } else {
            open.back().array.append(value);
        }
    };
    for (;;) {
        const JsonToken token = tokens.next();
        reading.tokens.append(token);
        if (reading.tokens.size() == 1)
            reading.scalarRoot = token != JsonToken::beginObject && token != JsonToken::beginArray;
        switch (token) {
        case JsonToken::beginObject:
        case JsonToken::beginArray:
            open.emplace_back();
            open.back().isObject = token == JsonToken::beginObject;
            break;
        case JsonToken::endObject:
        case JsonToken::endArray: {
            Open closed = std::move(open.back());
            open.pop_back();
            place(closed.isObject ? QJsonValue(closed.object) : QJsonValue(closed.array));
            break;
        }
        case JsonToken::key:
            open.back().key = tokens.string().decoded();
            reading.loneSurrogate |= tokens.string().loneSurrogate;
            reading.byteOrderMark |=
                tokens.string().bytes().contains("\xEF\xBB\xBF") || open.back().key.contains(QChar(0xFEFF));
            break;
        case JsonToken::string: {
            const QString decoded = tokens.string().decoded();
            reading.loneSurrogate |= tokens.string().loneSurrogate;
            reading.byteOrderMark |=
                tokens.string().bytes().contains("\xEF\xBB\xBF") || decoded.contains(QChar(0xFEFF));
            place(decoded);
        } break;
        case JsonToken::number:
            place(numberValue(tokens.number(), tokens.numberIsReal(), reading.numberOutOfRange));
            break;
        case JsonToken::trueValue:
        case JsonToken::falseValue:
            place(token == JsonToken::trueValue);
            break;
        case JsonToken::null:
            place(QJsonValue::Null);
            break;
        case JsonToken::end:
            kav::fuzz::check(open.empty(), "the end came with containers open");
            reading.accepted = true;
            return reading;
        case JsonToken::error:
            kav::fuzz::check(tokens.errorOffset() >= 0 && tokens.errorOffset() <= text.size(),
                             "the error lies outside the text");
            kav::fuzz::check(tokens.next() == JsonToken::error, "an error did not stay");
            return reading;
        }
    }
}

// Value equality that compares strings as strings. QJsonValue's own == compares how strings are
// stored, which differs between a parsed document and a built value for a string holding a lone
// surrogate, though both hold the same characters.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case QJsonValue::String:
        return a.toString() == b.toString();
    case QJsonValue::Array: {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!sameValue(x.at(i), y.at(i)))
                return false;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.keys() != y.keys())
            return false;
        for (auto it = x.begin(); it != x.end(); ++it)
            if (!sameValue(it.value(), y.value(it.key())))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

bool sameDocument(const QJsonDocument &a, const QJsonDocument &b)
{
    if (a.isArray() != b.isArray() || a.isObject() != b.isObject())
        return false;
    return a.isArray() ? sameValue(a.array(), b.array()) : sameValue(a.object(), b.object());
}

QJsonDocument documentOf(const QJsonValue &value)
{
    return value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument reference = QJsonDocument::fromJson(text, &error);
    const bool qtAccepts = error.error == QJsonParseError::NoError;

    const Reading lenient = readAll(text, JsonTokenizer::Mode::lenient);
    const Reading strict = readAll(text, JsonTokenizer::Mode::strict);

    if (qtAccepts) {
        kav::fuzz::check(lenient.accepted, "lenient mode refuses a text QJsonDocument takes");
        const QJsonDocument fromTokens = documentOf(lenient.value);
        kav::fuzz::check(lenient.byteOrderMark || sameDocument(fromTokens, reference),
                         "the tokens build another value than QJsonDocument");
        const QJsonDocument reparsed = QJsonDocument::fromJson(fromTokens.toJson(QJsonDocument::Compact));
        kav::fuzz::check(lenient.loneSurrogate || lenient.byteOrderMark || sameDocument(reparsed, fromTokens),
                         "the tokens' re-serialisation parses back differently");
    }
    if (strict.accepted) {
        kav::fuzz::check(lenient.accepted && lenient.tokens == strict.tokens,
                         "lenient mode reads a strict text differently");
        if (!strict.scalarRoot && !strict.numberOutOfRange)
            kav::fuzz::check(qtAccepts, "strict mode takes a text QJsonDocument refuses");
    }
    return 0;
}
