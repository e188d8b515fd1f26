// The JSON tokenizer on arbitrary bytes, against QJsonDocument. Properties beyond "no crash":
// - lenient mode takes every text QJsonDocument takes, and the value built from its tokens equals
//   QJsonDocument's, and its compact re-serialisation parses back to the same value;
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
            break;
        case JsonToken::string:
            place(tokens.string().decoded());
            break;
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
        kav::fuzz::check(fromTokens == reference, "the tokens build another value than QJsonDocument");
        const QJsonDocument reparsed = QJsonDocument::fromJson(fromTokens.toJson(QJsonDocument::Compact));
        kav::fuzz::check(reparsed == fromTokens, "the tokens' re-serialisation parses back differently");
    }
    if (strict.accepted) {
        kav::fuzz::check(lenient.accepted && lenient.tokens == strict.tokens,
                         "lenient mode reads a strict text differently");
        if (!strict.scalarRoot && !strict.numberOutOfRange)
            kav::fuzz::check(qtAccepts, "strict mode takes a text QJsonDocument refuses");
    }
    return 0;
}
