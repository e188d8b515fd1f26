// The start-up utilities: UTF-16 to UTF-8, the argument list, and the decoding of argument bytes.
#include "fake_window_system.h"
#include "host_utilities.h"

#include <QTest>

using kav::host::CollectArguments;
using kav::host::DecodeArgumentBytes;
using kav::host::ToUtf8;

using Utf16List = std::vector<std::u16string>;
using Utf8List = std::vector<std::string>;
Q_DECLARE_METATYPE(std::u16string)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::optional<Utf16List>)
Q_DECLARE_METATYPE(Utf8List)

class TestHostUtilities : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toUtf8_data();
    void toUtf8();
    void toUtf8Null();
    void collectArguments_data();
    void collectArguments();
    void decodeArgumentBytes_data();
    void decodeArgumentBytes();
};

void TestHostUtilities::toUtf8_data()
{
    QTest::addColumn<std::u16string>("input");
    QTest::addColumn<std::string>("expected");

    QTest::newRow("empty") << std::u16string() << std::string();
    QTest::newRow("ascii") << std::u16string(u"kavandor --x") << std::string("kavandor --x");
    QTest::newRow("bmp") << std::u16string(u"\u00e9\u20ac\u4e2d")
                         << std::string("\xc3\xa9\xe2\x82\xac\xe4\xb8\xad");
    QTest::newRow("bmp last before surrogates")
        << std::u16string(u"\ud7ff\ue000\uffff") << std::string("\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf");
    QTest::newRow("astral pair") << std::u16string(u"a\U0001F600b")
                                 << std::string("a\xf0\x9f\x98\x80"
                                                "b");
    QTest::newRow("highest code point") << std::u16string(u"\U0010FFFF") << std::string("\xf4\x8f\xbf\xbf");
    QTest::newRow("lone high at end") << std::u16string(u"abc\xD83D") << std::string();
    QTest::newRow("lone high before ascii") << std::u16string(u"\xD83D"
                                                              u"abc")
                                            << std::string();
    QTest::newRow("lone low") << std::u16string(u"ab\xDE00") << std::string();
    QTest::newRow("pair reversed") << std::u16string(u"\xDE00\xD83D") << std::string();
}

void TestHostUtilities::toUtf8()
{
    QFETCH(std::u16string, input);
    QFETCH(std::string, expected);
    QCOMPARE(ToUtf8(input.c_str()), expected);
}

void TestHostUtilities::toUtf8Null()
{
    QCOMPARE(ToUtf8(nullptr), std::string());
}

void TestHostUtilities::collectArguments_data()
{
    QTest::addColumn<std::optional<Utf16List>>("commandLine");
    QTest::addColumn<Utf8List>("expected");

    QTest::newRow("split fails") << std::optional<Utf16List>() << Utf8List{};
    QTest::newRow("program only") << std::optional<Utf16List>(Utf16List{u"C:\\kavandor.exe"}) << Utf8List{};
    QTest::newRow("empty block") << std::optional<Utf16List>(Utf16List{}) << Utf8List{};
    QTest::newRow("order kept, empty kept")
        << std::optional<Utf16List>(Utf16List{u"/bin/kavandor", u"b", u"", u"a", u"\u00e9"})
        << Utf8List{"b", "", "a", "\xc3\xa9"};
    QTest::newRow("invalid argument empty, neighbours kept")
        << std::optional<Utf16List>(Utf16List{u"/bin/kavandor", u"left", u"x\xDCFFy", u"\U0001F600"})
        << Utf8List{"left", "", "\xf0\x9f\x98\x80"};
}

void TestHostUtilities::collectArguments()
{
    QFETCH(std::optional<Utf16List>, commandLine);
    QFETCH(Utf8List, expected);

    kav::test::FakeWindowSystem fake;
    fake.commandLine = commandLine;
    QCOMPARE(CollectArguments(fake), expected);
}

void TestHostUtilities::decodeArgumentBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::u16string>("expected");

    QTest::newRow("empty") << QByteArray() << std::u16string();
    QTest::newRow("valid multi-byte")
        << QByteArray("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << std::u16string(u"a\u00e9\u20ac\U0001F600");
    QTest::newRow("stray continuation") << QByteArray("a\x80z") << std::u16string(u"a\xDC80z");
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9") << std::u16string(u"caf\xDCE9");
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << std::u16string(u"\xDCC0\xDCAF");
    QTest::newRow("overlong three bytes")
        << QByteArray("\xe0\x80\xaf") << std::u16string(u"\xDCE0\xDC80\xDCAF");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << std::u16string(u"\xDCED\xDCA0\xDC80");
    QTest::newRow("above U+10FFFF") << QByteArray("\xf4\x90\x80\x80")
                                    << std::u16string(u"\xDCF4\xDC90\xDC80\xDC80");
    QTest::newRow("truncated at end") << QByteArray("ok\xe2\x82") << std::u16string(u"ok\xDCE2\xDC82");
    QTest::newRow("truncated then valid") << QByteArray("\xe2\x82"
                                                        "a")
                                          << std::u16string(u"\xDCE2\xDC82"
                                                            "a");
}

void TestHostUtilities::decodeArgumentBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(std::u16string, expected);

    const std::u16string decoded = DecodeArgumentBytes(std::string_view(bytes.constData(), bytes.size()));
    QCOMPARE(decoded, expected);
    // Valid input converts back to the same bytes; anything else comes out empty.
    const bool valid = QString::fromUtf8(bytes).toUtf8() == bytes;
    QCOMPARE(ToUtf8(decoded.c_str()), valid ? bytes.toStdString() : std::string());
}

QTEST_GUILESS_MAIN(TestHostUtilities)
#include "tst_host_utilities.moc"
