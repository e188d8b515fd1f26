// The one conversion of a wire number to an integer, and the int field read through it.
#include "models/api/json_reader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

using namespace kav::app;

Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestJsonNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toInteger_data();
    void toInteger();
    void truncatedIntField_data();
    void truncatedIntField();
};

void TestJsonNumbers::toInteger_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<std::optional<int>>("asInt");
    QTest::addColumn<std::optional<qint64>>("asInt64");
    const double two31 = std::ldexp(1.0, 31), two63 = std::ldexp(1.0, 63);
    const std::nullopt_t none = std::nullopt;
    QTest::newRow("zero") << 0.0 << std::optional(0) << std::optional<qint64>(0);
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << std::optional<int>(none)
                         << std::optional<qint64>(none);
    QTest::newRow("inf") << std::numeric_limits<double>::infinity() << std::optional<int>(none)
                         << std::optional<qint64>(none);
    QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << std::optional<int>(none)
                          << std::optional<qint64>(none);
    QTest::newRow("1e99") << 1e99 << std::optional<int>(none) << std::optional<qint64>(none);
    QTest::newRow("-1e99") << -1e99 << std::optional<int>(none) << std::optional<qint64>(none);
    QTest::newRow("2^31") << two31 << std::optional<int>(none) << std::optional<qint64>(qint64(1) << 31);
    QTest::newRow("2^31 - 1") << two31 - 1 << std::optional(std::numeric_limits<int>::max())
                              << std::optional<qint64>(std::numeric_limits<int>::max());
    QTest::newRow("-2^31") << -two31 << std::optional(std::numeric_limits<int>::min())
                           << std::optional<qint64>(std::numeric_limits<int>::min());
    QTest::newRow("-2^31 - 1") << -two31 - 1 << std::optional<int>(none)
                               << std::optional<qint64>(qint64(std::numeric_limits<int>::min()) - 1);
    QTest::newRow("just under 2^31") << two31 - 0.5 << std::optional(std::numeric_limits<int>::max())
                                     << std::optional<qint64>(std::numeric_limits<int>::max());
    QTest::newRow("2^63") << two63 << std::optional<int>(none) << std::optional<qint64>(none);
    QTest::newRow("-2^63") << -two63 << std::optional<int>(none)
                           << std::optional(std::numeric_limits<qint64>::min());
    QTest::newRow("fractional") << 2.9 << std::optional(2) << std::optional<qint64>(2);
    QTest::newRow("negative fractional") << -2.9 << std::optional(-2) << std::optional<qint64>(-2);
    QTest::newRow("a fraction of one") << 0.5 << std::optional(0) << std::optional<qint64>(0);
}

void TestJsonNumbers::toInteger()
{
    QFETCH(double, number);
    QFETCH(std::optional<int>, asInt);
    QFETCH(std::optional<qint64>, asInt64);
    QCOMPARE(json::toInteger(number), asInt);
    QCOMPARE(json::toInteger<qint64>(number), asInt64);
    QCOMPARE(json::toInteger<quint8>(number),
             asInt && *asInt >= 0 && *asInt <= 255 ? std::optional<quint8>(quint8(*asInt)) : std::nullopt);
}

void TestJsonNumbers::truncatedIntField_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<std::optional<int>>("value"); // none: JsonTypeError
    QTest::newRow("missing") << QByteArray("{}") << std::optional(7);
    QTest::newRow("null") << QByteArray(R"({"n":null})") << std::optional(7);
    QTest::newRow("whole") << QByteArray(R"({"n":42})") << std::optional(42);
    QTest::newRow("fractional") << QByteArray(R"({"n":41.9})") << std::optional(41);
    QTest::newRow("1e99") << QByteArray(R"({"n":1e99})") << std::optional<int>();
    QTest::newRow("-1e99") << QByteArray(R"({"n":-1e99})") << std::optional<int>();
    QTest::newRow("2^31") << QByteArray(R"({"n":2147483648})") << std::optional<int>();
    QTest::newRow("text") << QByteArray(R"({"n":"42"})") << std::optional<int>();
}

void TestJsonNumbers::truncatedIntField()
{
    QFETCH(QByteArray, json);
    QFETCH(std::optional<int>, value);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    if (value) {
        QCOMPARE(json::truncatedInt(object, QStringLiteral("n"), 7), *value);
        return;
    }
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::truncatedInt(object, QStringLiteral("n"), 7));
    try {
        json::truncatedInt(object, QStringLiteral("n"), 7);
    } catch (const JsonTypeError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("n: ")));
    }
}

QTEST_GUILESS_MAIN(TestJsonNumbers)
#include "tst_json_numbers.moc"
