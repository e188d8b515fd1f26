// The ordered JSON value read back from text: keys in the order written, numbers of both kinds,
// the edits the quarantine index makes, and texts that are no JSON.
#include "services/desktop/ordered_json.h"

#include <QJsonArray>
#include <QTest>

using namespace kav::app;

class TestOrderedJson : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void edits();
    void fromJsonValueNumbers();
};

void TestOrderedJson::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written"); // compact; empty when the text is no JSON
    QTest::newRow("key order kept") << QByteArray(R"( {"z": 1, "a": {"y": true, "b": null}} )")
                                    << QByteArray(R"({"z":1,"a":{"y":true,"b":null}})");
    QTest::newRow("numbers") << QByteArray(R"([0, -12, 1.5, 1e3, 9007199254740993])")
                             << QByteArray(R"([0,-12,1.5,1000,9007199254740993])");
    QTest::newRow("strings decoded") << QByteArray(R"(["a\nb", "\u00e9", "\"q\""])")
                                     << QByteArray("[\"a\\nb\",\"\xc3\xa9\",\"\\\"q\\\"\"]");
    QTest::newRow("repeated key keeps its place, takes the last value")
        << QByteArray(R"({"a":1,"b":2,"a":3})") << QByteArray(R"({"a":3,"b":2})");
    QTest::newRow("empty containers") << QByteArray(R"({"a":[],"b":{}})") << QByteArray(R"({"a":[],"b":{}})");
    QTest::newRow("cut short") << QByteArray(R"({"a": [1, 2)") << QByteArray();
    QTest::newRow("trailing text") << QByteArray(R"({"a":1} x)") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("key without value") << QByteArray(R"({"a"})") << QByteArray();
}

void TestOrderedJson::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const auto parsed = OrderedJson::parse(text);
    QCOMPARE(parsed.has_value(), !written.isEmpty());
    if (parsed)
        QCOMPARE(parsed->toJson(false), written);
}

void TestOrderedJson::edits()
{
    OrderedJson object = *OrderedJson::parse(R"({"first":{"k":1},"second":2,"third":3})");
    QVERIFY(object.remove(QStringLiteral("second")));
    QVERIFY(!object.remove(QStringLiteral("second")));
    OrderedJson *first = object.find(QStringLiteral("first"));
    QVERIFY(first);
    first->insert(QStringLiteral("pending"), QStringLiteral("disable"));
    object.insert(QStringLiteral("first"), *first); // replaced where it stands
    QVERIFY(!object.find(QStringLiteral("missing")));
    QCOMPARE(object.toJson(false), QByteArray(R"({"first":{"k":1,"pending":"disable"},"third":3})"));
    QVERIFY(!OrderedJson(QStringLiteral("text")).find(QStringLiteral("k")));
}

void TestOrderedJson::fromJsonValueNumbers()
{
    // Whole numbers become integers; others, and those out of any integer's range, stay reals.
    const QJsonValue numbers = QJsonArray{3.0, -7.0, 2.5, 1e99, -1e99, 9.5e15};
    QCOMPARE(OrderedJson::fromJsonValue(numbers).toJson(false),
             QByteArray("[3,-7,2.5,1e+99,-1e+99,9.5e+15]"));
}

QTEST_GUILESS_MAIN(TestOrderedJson)
#include "tst_ordered_json.moc"
