// A provider history stored as one JSON array text: what reading gives for each kind of stored text,
// entries that no longer decode skipped one by one, and an unreadable text kept until a clear.
#include "core/preference_store.h"
#include "providers/stored_history.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

using namespace kav::app;

namespace {

const QString Key = QStringLiteral("test_history");

// An entry is an object with a text "id".
QString decodeId(const QJsonValue &value)
{
    const QString id = value.toObject().value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        throw std::runtime_error("no id");
    return id;
}

} // namespace

class TestStoredHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reading_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("hasArray");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("nothing stored") << std::optional<QString>() << false << false << QStringList();
        QTest::newRow("empty text") << std::optional<QString>(QString()) << false << false << QStringList();
        QTest::newRow("not JSON") << std::optional<QString>("{not json") << false << true << QStringList();
        QTest::newRow("not an array") << std::optional<QString>("{}") << false << true << QStringList();
        QTest::newRow("an empty array") << std::optional<QString>("[]") << true << false << QStringList();
        QTest::newRow("corrupt entries skipped")
            << std::optional<QString>(R"([1, {"id": "a"}, {"name": "x"}, {"id": "b"}])") << true << false
            << QStringList{"a", "b"};
    }
    void reading()
    {
        QFETCH(std::optional<QString>, stored);
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.json")));
        if (stored)
            QVERIFY(prefs.setString(Key, *stored));
        StoredHistory history(Key, QStringLiteral("Test: "), QStringLiteral("test history"));
        const std::optional<QJsonArray> array = history.readArray(prefs);
        QTEST(array.has_value(), "hasArray");
        QTEST(history.unreadable(), "unreadable");
        const QStringList ids = array ? history.decodeEach<QString>(*array, decodeId) : QStringList();
        QTEST(ids, "ids");
    }

    void unreadableTextIsKeptUntilCleared()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.json")));
        QVERIFY(prefs.setString(Key, QStringLiteral("{not json")));
        StoredHistory history(Key, QStringLiteral("Test: "), QStringLiteral("test history"));
        QVERIFY(!history.readArray(prefs));
        const QJsonArray one{QJsonObject{{"id", "a"}}};
        history.write(prefs, one);
        QCOMPARE(prefs.getString(Key), QStringLiteral("{not json"));
        history.cleared();
        history.write(prefs, one);
        QCOMPARE(prefs.getString(Key), QStringLiteral(R"([{"id":"a"}])"));
        const std::optional<QJsonArray> back = history.readArray(prefs);
        QVERIFY(back && !history.unreadable());
        QCOMPARE(history.decodeEach<QString>(*back, decodeId), QStringList{"a"});
    }
};

QTEST_GUILESS_MAIN(TestStoredHistory)
#include "tst_stored_history.moc"
