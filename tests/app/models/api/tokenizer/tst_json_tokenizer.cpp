// The JSON tokenizer on valid and broken texts: the tokens it yields (with decoded strings, raw
// numbers and the marks on what only QJsonDocument's leniency takes) and where a broken text fails.
#include "models/api/json_tokenizer.h"

#include <QJsonDocument>
#include <QObject>
#include <QTest>

using namespace kav::app;

Q_DECLARE_METATYPE(JsonTokenizer::Mode)

namespace {

// The tokens of `text` in a compact form: { } [ ] for containers, k<text> for a key, s<text> for a
// string (~ when it holds a lone surrogate, ? when it holds a lenient form), i<raw> and r<raw> for
// integer and real numbers (? when lenient), true false null, $ for the end and !<offset> for an
// error.
QString tokensOf(const QByteArray &text, JsonTokenizer::Mode mode)
{
    JsonTokenizer tokens(text, mode);
    QStringList out;
    for (;;) {
        const JsonToken token = tokens.next();
        switch (token) {
        case JsonToken::beginObject:
            out << QStringLiteral("{");
            break;
        case JsonToken::endObject:
            out << QStringLiteral("}");
            break;
        case JsonToken::beginArray:
            out << QStringLiteral("[");
            break;
        case JsonToken::endArray:
            out << QStringLiteral("]");
            break;
        case JsonToken::key:
        case JsonToken::string: {
            const JsonStringBytes &string = tokens.string();
            out << (token == JsonToken::key ? u'k' : u's') + string.decoded() +
                       (string.loneSurrogate ? QStringLiteral("~") : QString()) +
                       (string.lenient ? QStringLiteral("?") : QString());
            break;
        }
        case JsonToken::number:
            out << (tokens.numberIsReal() ? u'r' : u'i') + QString::fromLatin1(tokens.number()) +
                       (tokens.numberIsLenient() ? QStringLiteral("?") : QString());
            break;
        case JsonToken::trueValue:
            out << QStringLiteral("true");
            break;
        case JsonToken::falseValue:
            out << QStringLiteral("false");
            break;
        case JsonToken::null:
            out << QStringLiteral("null");
            break;
        case JsonToken::end:
            out << QStringLiteral("$");
            return out.join(u' ');
        case JsonToken::error:
            out << QStringLiteral("!%1").arg(tokens.errorOffset());
            // An error stays.
            if (tokens.next() != JsonToken::error)
                out << QStringLiteral("error did not stay");
            return out.join(u' ');
        }
    }
}

QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

class TestJsonTokenizer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<JsonTokenizer::Mode>("mode");
        QTest::addColumn<QString>("expected");
        const auto strict = JsonTokenizer::Mode::strict;
        const auto lenient = JsonTokenizer::Mode::lenient;

        // Structure.
        QTest::newRow("empty object") << QByteArray(" {} ") << strict << "{ } $";
        QTest::newRow("members and elements")
            << QByteArray("{\"a\": [1, \"x\", true, false, null], \"b\" : {}}") << strict
            << "{ ka [ i1 sx true false null ] kb { } } $";
        QTest::newRow("scalar root") << QByteArray("\"x\"") << strict << "sx $";
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[]") << strict << "[ ] $";
        QTest::newRow("second byte order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[]") << strict << "!3";
        QTest::newRow("empty text") << QByteArray() << strict << "!0";
        QTest::newRow("only space") << QByteArray(" \n\t\r") << strict << "!4";
        QTest::newRow("trailing garbage") << QByteArray("{} x") << strict << "{ } !3";
        QTest::newRow("second value") << QByteArray("1 2") << strict << "i1 !2";
        QTest::newRow("extra closer") << QByteArray("[]]") << strict << "[ ] !2";
        QTest::newRow("wrong closer") << QByteArray("[1}") << strict << "[ i1 !2";
        QTest::newRow("comma before end") << QByteArray("[1,]") << strict << "[ i1 !3";
        QTest::newRow("comma after key") << QByteArray("{\"a\":1,}") << strict << "{ ka i1 !7";
        QTest::newRow("key without value") << QByteArray("{\"a\"}") << strict << "{ ka !4";
        QTest::newRow("number as key") << QByteArray("{1:2}") << strict << "{ !1";
        QTest::newRow("missing comma") << QByteArray("[1 2]") << strict << "[ i1 !3";
        QTest::newRow("unclosed") << QByteArray("[1,") << strict << "[ i1 !3";
        QTest::newRow("unclosed string") << QByteArray("[\"ab") << strict << "[ !4";
        QTest::newRow("deepest nesting")
            << nested(1024) << strict
            << (QStringList(1024, "[") + QStringList(1024, "]") + QStringList{"$"}).join(u' ');
        QTest::newRow("nested too deeply")
            << nested(1025) << strict << (QStringList(1024, "[") + QStringList{"!1024"}).join(u' ');

        // Literals.
        QTest::newRow("short literal") << QByteArray("[tru]") << strict << "[ !1";
        QTest::newRow("long literal") << QByteArray("[nulls]") << strict << "[ null !5";
        QTest::newRow("capital literal") << QByteArray("True") << strict << "!0";

        // Numbers at the edges.
        QTest::newRow("number forms") << QByteArray("[0,-0,12,-1.5,1e5,1E+2,-0.0e-0,1e400]") << strict
                                      << "[ i0 i-0 i12 r-1.5 r1e5 r1E+2 r-0.0e-0 r1e400 ] $";
        QTest::newRow("beyond 64 bits") << QByteArray("[123456789012345678901234567890]") << strict
                                        << "[ i123456789012345678901234567890 ] $";
        QTest::newRow("leading zero") << QByteArray("[01]") << strict << "[ i0 !2";
        QTest::newRow("minus alone") << QByteArray("[-]") << strict << "[ !2";
        QTest::newRow("plus sign") << QByteArray("[+1]") << strict << "[ !1";
        QTest::newRow("empty fraction") << QByteArray("[1.]") << strict << "[ !3";
        QTest::newRow("empty integer part") << QByteArray("[.5]") << strict << "[ !1";
        QTest::newRow("empty exponent") << QByteArray("[1e+]") << strict << "[ !4";
        QTest::newRow("hexadecimal") << QByteArray("[0x1]") << strict << "[ i0 !2";

        // Escapes and surrogates.
        QTest::newRow("one-letter escapes") << QByteArray("[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]") << strict
                                            << QStringLiteral("[ s\"\\/\b\f\n\r\t ] $");
        QTest::newRow("unicode escape")
            << QByteArray("[\"\\u00e9\\u20AC\"]") << strict << QStringLiteral("[ s\u00e9\u20ac ] $");
        QTest::newRow("surrogate pair")
            << QByteArray("[\"\\ud83d\\ude00\"]") << strict << QStringLiteral("[ s\U0001F600 ] $");
        QTest::newRow("lone high surrogate")
            << QByteArray("[\"\\ud800\"]") << strict << QStringLiteral("[ s") + QChar(0xD800) + "~ ] $";
        QTest::newRow("high surrogate before another escape")
            << QByteArray("[\"\\ud800\\u0041\"]") << strict
            << QStringLiteral("[ s") + QChar(0xD800) + "A~ ] $";
        QTest::newRow("lone low surrogate")
            << QByteArray("[\"x\\udc00\"]") << strict << QStringLiteral("[ sx") + QChar(0xDC00) + "~ ] $";
        QTest::newRow("unknown escape") << QByteArray("[\"\\x\"]") << strict << "[ !2";
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]") << strict << "[ !2";
        QTest::newRow("bad hex digit") << QByteArray("[\"\\u12G4\"]") << strict << "[ !2";
        QTest::newRow("escape at the end") << QByteArray("[\"\\") << strict << "[ !3";
        QTest::newRow("escaped key") << QByteArray("{\"\\u0061\":1}") << strict << "{ ka i1 } $";

        // UTF-8.
        QTest::newRow("multi-byte characters") << QByteArray("[\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\"]")
                                               << strict << QStringLiteral("[ s\u00e9\u20ac\U0001F600 ] $");
        QTest::newRow("stray byte") << QByteArray("[\"a\xFF\"]") << strict << "[ !3";
        QTest::newRow("continuation byte first") << QByteArray("[\"\x80\"]") << strict << "[ !2";
        QTest::newRow("overlong encoding") << QByteArray("[\"\xC0\x80\"]") << strict << "[ !2";
        QTest::newRow("overlong three bytes") << QByteArray("[\"\xE0\x80\xAF\"]") << strict << "[ !2";
        QTest::newRow("encoded surrogate") << QByteArray("[\"\xED\xA0\x80\"]") << strict << "[ !2";
        QTest::newRow("beyond U+10FFFF") << QByteArray("[\"\xF4\x90\x80\x80\"]") << strict << "[ !2";
        QTest::newRow("truncated sequence") << QByteArray("[\"\xE2\x82\"]") << strict << "[ !2";
        QTest::newRow("raw control character") << QByteArray("[\"a\x01\"]") << strict << "[ !3";

        // What QJsonDocument also takes, in lenient mode only.
        QTest::newRow("lenient control character")
            << QByteArray("[\"a\x01\"]") << lenient << QStringLiteral("[ sa\x01? ] $");
        QTest::newRow("lenient unknown escape") << QByteArray("[\"\\x\"]") << lenient << "[ sx? ] $";
        QTest::newRow("lenient escaped NUL") << QByteArray("[\"\\\0\"]", 6) << lenient
                                             << QStringLiteral("[ s") + QChar(0) + QStringLiteral("? ] $");
        QTest::newRow("lenient escaped byte above ASCII")
            << QByteArray("[\"\\\xC3\"]") << lenient << QStringLiteral("[ s\u00C3? ] $");
        QTest::newRow("strict escaped byte above ASCII") << QByteArray("[\"\\\xC3\"]") << strict << "[ !2";
        QTest::newRow("lenient numbers")
            << QByteArray("[1.,.5,-2,1.5]") << lenient << "[ r1.? r.5? i-2 r1.5 ] $";
        QTest::newRow("lenient still refuses bad UTF-8") << QByteArray("[\"\xFF\"]") << lenient << "[ !2";
        QTest::newRow("lenient still needs a digit") << QByteArray("[-.]") << lenient << "[ !1";
    }

    void tokens()
    {
        QFETCH(QByteArray, text);
        QFETCH(JsonTokenizer::Mode, mode);
        QFETCH(QString, expected);
        QCOMPARE(tokensOf(text, mode), expected);
        // A strict reading that accepts an object or array text agrees with QJsonDocument (which
        // takes no other root), except for numbers out of a double's range, which only it refuses.
        const QByteArray trimmed = text.trimmed();
        if (mode == JsonTokenizer::Mode::strict && expected.endsWith(u'$') && !text.contains("e400") &&
            !trimmed.isEmpty() && QByteArrayView("]}").contains(trimmed.back())) {
            QJsonParseError error;
            QJsonDocument::fromJson(text, &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
        }
    }

    // A string is scanned eight bytes at a time: the byte that ends its plain run is found at every
    // place in a word, in a full word and among the last bytes of the text, which are short of one.
    void stopByteAtEveryPlace_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("plain");
        struct Stop {
            const char *name;
            QByteArray bytes;
            QString decoded;
            bool plain;
            bool fails = false; // the string fails at the stop
        };
        const Stop stops[] = {
            {"closing quote", "", QString(), true},
            {"space", " ", QStringLiteral(" "), true},
            {"exclamation mark", "!", QStringLiteral("!"), true},
            {"number sign", "#", QStringLiteral("#"), true},
            {"brackets", "[]", QStringLiteral("[]"), true},
            {"tilde and delete", "~\x7F", QStringLiteral("~\x7F"), true},
            {"escape", "\\n", QStringLiteral("\n"), false},
            {"unicode escape", "\\u00e9", QStringLiteral("\u00e9"), false},
            {"two-byte character", "\xC3\xA9", QStringLiteral("\u00e9"), false},
            {"four-byte character", "\xF0\x9F\x98\x80", QStringLiteral("\U0001F600"), false},
            {"unit separator", "\x1F", QString(), false, true},
            {"NUL", QByteArray(1, '\0'), QString(), false, true},
            {"continuation byte", "\x80", QString(), false, true},
            {"stray byte", "\xFF", QString(), false, true},
        };
        for (const Stop &stop : stops) {
            for (int before = 0; before < 18; ++before) {
                for (const QByteArray &after : {QByteArray(), QByteArray("bcdefghij")}) {
                    const QByteArray filler(before, 'a');
                    const QString expected = stop.fails ? QStringLiteral("[ !%1").arg(2 + before)
                                                        : QStringLiteral("[ s") + QLatin1StringView(filler) +
                                                              stop.decoded + QLatin1StringView(after) +
                                                              QStringLiteral(" ] $");
                    QTest::addRow("%s after %d, %d after", stop.name, before, int(after.size()))
                        << "[\"" + filler + stop.bytes + after + "\"]" << expected << stop.plain;
                }
            }
        }
    }

    void stopByteAtEveryPlace()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(bool, plain);
        QCOMPARE(tokensOf(text, JsonTokenizer::Mode::strict), expected);
        JsonTokenizer tokens(text);
        QCOMPARE(tokens.next(), JsonToken::beginArray);
        if (tokens.next() == JsonToken::string)
            QCOMPARE(tokens.string().plain, plain);
    }

    // Skipping a value leaves the tokenizer after it, and the offsets cut the value's text out.
    void skipValue()
    {
        const QByteArray text = "{\"skip\": {\"a\": [1, {\"b\": \"]\"}], \"c\": null}, \"next\": [2]}";
        JsonTokenizer tokens(text);
        QCOMPARE(tokens.next(), JsonToken::beginObject);
        QCOMPARE(tokens.next(), JsonToken::key);
        const JsonToken first = tokens.next();
        const qsizetype start = tokens.tokenOffset();
        QVERIFY(tokens.skipValue(first));
        QCOMPARE(text.mid(start, tokens.offset() - start),
                 QByteArray("{\"a\": [1, {\"b\": \"]\"}], \"c\": null}"));
        QCOMPARE(tokens.depth(), 1);
        QCOMPARE(tokens.next(), JsonToken::key);
        QCOMPARE(tokens.string().latin1(), QLatin1StringView("next"));

        const QByteArray brokenText("[[1,]]"); // the tokenizer reads the bytes in place
        JsonTokenizer broken(brokenText);
        QVERIFY(!broken.skipValue(broken.next()));
        QCOMPARE(broken.error(), JsonTokenizer::Error::unexpectedCharacter);
        QCOMPARE(broken.errorOffset(), 4);
    }
};

QTEST_GUILESS_MAIN(TestJsonTokenizer)
#include "tst_json_tokenizer.moc"
