// The number-kind scanner and the TAXII records: which numbers were written as reals, defaults,
// second keys, type errors and the type taken from a STIX id.
#include "core/clock.h"
#include "models/api/json_number_types.h"
#include "models/api/taxii_models.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kav::app;

Q_DECLARE_METATYPE(TaxiiServer)
Q_DECLARE_METATYPE(TaxiiCollection)
Q_DECLARE_METATYPE(StixObject)

namespace {

const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));

// Parses `text` the way an endpoint hands it over: the object and the number kinds of its text.
JsonListWithNumbers oneElementList(const QByteArray &text)
{
    JsonListWithNumbers list;
    list.items = QJsonArray{QJsonDocument::fromJson(text).object()};
    list.numbers = JsonNumberTypes::scan("[" + text + "]");
    return list;
}

// A view reached by a path of keys ("/servers/1/count"; numeric parts index arrays).
JsonNumberTypes viewAt(const JsonNumberTypes &root, const QStringList &path)
{
    JsonNumberTypes view = root;
    for (const QString &part : path) {
        bool isIndex = false;
        const int index = part.toInt(&isIndex);
        view = isIndex ? view.element(index) : view.member(part);
    }
    return view;
}

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

// Runs `work` in a child process whose address space is capped at what it uses at the fork plus
// `headroom`; true when `work` returned true there. A child that runs out of memory fails.
template<typename Work> bool succeedsWithin(rlim_t headroom, Work &&work)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        int code = 3;
        try {
            QFile statm(QStringLiteral("/proc/self/statm"));
            rlimit cap{};
            if (statm.open(QIODevice::ReadOnly) && ::getrlimit(RLIMIT_AS, &cap) == 0) {
                const rlim_t used = rlim_t(statm.readAll().split(' ').value(0).toULongLong()) *
                                    rlim_t(::sysconf(_SC_PAGESIZE));
                cap.rlim_cur = used + headroom;
                if (::setrlimit(RLIMIT_AS, &cap) == 0)
                    code = work() ? 0 : 1;
            }
        } catch (const std::bad_alloc &) {
            code = 2;
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

class TestTaxiiModels : public QObject {
    Q_OBJECT

private:
    ManualClock m_clock{start};

private slots:
    void initTestCase() { Clock::setInstance(&m_clock); }
    void cleanupTestCase() { Clock::setInstance(nullptr); }

    void scannerTellsRealsFromIntegers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("real");

        QTest::newRow("integer") << QByteArray(R"({"a":3})") << QStringList{"a"} << false;
        QTest::newRow("fraction") << QByteArray(R"({"a":3.0})") << QStringList{"a"} << true;
        QTest::newRow("exponent") << QByteArray(R"({"a":3e0})") << QStringList{"a"} << true;
        QTest::newRow("negative signed exponent") << QByteArray(R"({"a":-1E+2})") << QStringList{"a"} << true;
        QTest::newRow("negative integer") << QByteArray(R"({"a":-12})") << QStringList{"a"} << false;
        QTest::newRow("text that looks real") << QByteArray(R"({"a":"3.0"})") << QStringList{"a"} << false;
        QTest::newRow("nested element")
            << QByteArray(R"({"s":[{"n":1},{"n":2.5,"m":[0,1.0]}]})") << QStringList{"s", "1", "n"} << true;
        QTest::newRow("nested sibling integer")
            << QByteArray(R"({"s":[{"n":1},{"n":2.5}]})") << QStringList{"s", "0", "n"} << false;
        QTest::newRow("deep array element")
            << QByteArray(R"({"s":[{"m":[0,1.0]}]})") << QStringList{"s", "0", "m", "1"} << true;
        QTest::newRow("key with slash and tilde")
            << QByteArray(R"({"a/b~c":1.5,"a":{"b~c":1}})") << QStringList{"a/b~c"} << true;
        QTest::newRow("slash key does not leak into nesting")
            << QByteArray(R"({"a/b~c":1.5,"a":{"b~c":1}})") << QStringList{"a", "b~c"} << false;
        QTest::newRow("escaped key") << QByteArray("{\"a\\u0062\\\"\":2.0}") << QStringList{"ab\""} << true;
        QTest::newRow("escapes inside strings")
            << QByteArray("{\"t\":\"x\\\"}{,3.0\",\"n\":4}") << QStringList{"n"} << false;
        QTest::newRow("repeated key, last is integer")
            << QByteArray(R"({"a":1.5,"a":2})") << QStringList{"a"} << false;
        QTest::newRow("repeated key, last is real")
            << QByteArray(R"({"a":1,"a":2.0})") << QStringList{"a"} << true;
        QTest::newRow("repeated object key")
            << QByteArray(R"({"a":{"b":1.5},"a":{"b":1}})") << QStringList{"a", "b"} << false;
        QTest::newRow("byte order mark and blanks")
            << QByteArray("\xEF\xBB\xBF \n{ \"a\" : 7.25 }\r\n") << QStringList{"a"} << true;
        QTest::newRow("top-level real") << QByteArray("1.0") << QStringList{} << true;
        QTest::newRow("member of an object read before its first real")
            << QByteArray(R"({"a":{"b":1},"c":2.5,"a":{"b":0.5}})") << QStringList{"a", "b"} << true;
        QByteArray many = "{";
        for (int i = 0; i < 40; ++i)
            many += "\"k" + QByteArray::number(i) + "\":" + (i % 2 ? "1.5," : "1,");
        QTest::newRow("many members, escaped repeat of an integer key")
            << many + "\"k\\u0030\":2.5}" << QStringList{"k0"} << true;
        QTest::newRow("many members, integer repeat of a real key")
            << many + "\"k3\":2}" << QStringList{"k3"} << false;
        QTest::newRow("many members, untouched real key") << many + "\"k3\":2}" << QStringList{"k5"} << true;
        QTest::newRow("element after the last real")
            << QByteArray(R"([[1.5],[1],[2]])") << QStringList{"2", "0"} << false;
    }
    void scannerTellsRealsFromIntegers()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, path);
        QFETCH(bool, real);

        const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
        QVERIFY(numbers.isKnown());
        QCOMPARE(viewAt(numbers, path).isReal(), real);
        if (!path.isEmpty())
            QCOMPARE(viewAt(numbers, path.mid(0, path.size() - 1)).isReal(path.last()), real);
    }

    void scannerGivesUpOnBrokenText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unterminated object") << QByteArray(R"({"a":1.5)");
        QTest::newRow("trailing garbage") << QByteArray(R"({"a":1.5} x)");
        QTest::newRow("bad number") << QByteArray(R"({"a":1.})");
        QTest::newRow("bad escape") << QByteArray(R"({"a\q":1.5})");
        QTest::newRow("too deep") << QByteArray(2000, '[') + QByteArray(2000, ']');
    }
    void scannerGivesUpOnBrokenText()
    {
        QFETCH(QByteArray, text);
        const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
        QVERIFY(!numbers.isKnown());
        QVERIFY(!numbers.member("a").isReal());
    }

    // Objects nested a thousand deep under kilobyte keys: one megabyte of text. A scan that keeps a
    // copy of the path at every level needs about a gigabyte for it.
    void deepNestingScansInLittleMemory()
    {
        const QByteArray key = '"' + QByteArray(1000, 'k') + "\":";
        constexpr int depth = 1000;
        QByteArray text;
        for (int level = 0; level < depth; ++level)
            text += '{' + key;
        text += "1.5" + QByteArray(depth, '}');

        const bool scanned = succeedsWithin(rlim_t(256) << 20, [&] {
            const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
            JsonNumberTypes view = numbers;
            const QString name(1000, u'k');
            for (int level = 1; level < depth; ++level)
                view = view.member(name);
            return numbers.isKnown() && view.isReal(name) && !view.isReal(QStringLiteral("other"));
        });
        QVERIFY2(scanned, "the scan failed or ran out of its 256 MiB");
    }

    // 100,000 reals, then one key repeated 100,000 times (the last occurrence counts). A scan that
    // looks at every recorded real again for each repetition does 1e10 steps here: it took 20 s for a
    // fifth of this text and 200 s for two fifths, far beyond ctest's timeout for this test (120 s),
    // where a linear scan takes milliseconds.
    void repeatedKeysScanInLinearTime()
    {
        constexpr int count = 100000;
        QByteArray text = "{\"r\":[";
        text.reserve(count * 10);
        for (int i = 0; i < count; ++i)
            text += i == 0 ? "1.5" : ",1.5";
        text += ']';
        for (int i = 0; i < count; ++i)
            text += i % 2 == 0 ? ",\"a\":2.5" : ",\"a\":2";
        text += ",\"b\":0.5}";

        const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
        QVERIFY(numbers.isKnown());
        QVERIFY(numbers.member("r").element(count - 1).isReal());
        QVERIFY(!numbers.isReal("a"));
        QVERIFY(numbers.isReal("b"));
    }

    void exactIntegers()
    {
        const QByteArray text = R"({"i":3,"r":3.0,"f":3.5,"s":"3","n":null})";
        const QJsonObject object = QJsonDocument::fromJson(text).object();
        const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
        QCOMPARE(json::optExactInt(object, "i", numbers), std::optional<qint64>(3));
        QCOMPARE(json::optExactInt(object, "n", numbers), std::nullopt);
        QCOMPARE(json::optExactInt(object, "missing", numbers), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optExactInt(object, "r", numbers));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optExactInt(object, "f", numbers));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optExactInt(object, "s", numbers));
        // Without the text's kinds an integral value passes; a fraction never does.
        QCOMPARE(json::optExactInt(object, "r", JsonNumberTypes()), std::optional<qint64>(3));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, json::optExactInt(object, "f", JsonNumberTypes()));
    }

    void servers_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<TaxiiServer>("expected");

        const TaxiiServer defaults{"Unknown Server", "", "", "2.1", false, 0, start};
        QTest::newRow("every field")
            << QByteArray(
                   R"({"title":"Main","description":"Root","discovery_url":"https://t/","version":"2.0",)"
                   R"("is_connected":true,"collection_count":3,"last_sync":"2025-12-31T10:00:00Z"})")
            << false
            << TaxiiServer{"Main", "Root", "https://t/", "2.0", true, 3, utc("2025-12-31T10:00:00Z")};
        QTest::newRow("empty object") << QByteArray("{}") << false << defaults;
        QTest::newRow("nulls take defaults")
            << QByteArray(R"({"title":null,"description":null,"version":null,"is_connected":null,)"
                          R"("collection_count":null,"last_sync":null})")
            << false << defaults;
        QTest::newRow("second keys") << QByteArray(R"({"name":"Partner","url":"https://p/","connected":true,)"
                                                   R"("collections":1})")
                                     << false
                                     << TaxiiServer{"Partner", "", "https://p/", "2.1", true, 1, start};
        QTest::newRow("first key wins over the second")
            << QByteArray(
                   R"({"title":"A","name":"B","collection_count":0,"collections":9,"is_connected":false,)"
                   R"("connected":true})")
            << false << TaxiiServer{"A", "", "", "2.1", false, 0, start};
        QTest::newRow("null first key reads the second")
            << QByteArray(R"({"title":null,"name":"B","collection_count":null,"collections":4})") << false
            << TaxiiServer{"B", "", "", "2.1", false, 4, start};
        QTest::newRow("unparsable date is now")
            << QByteArray(R"({"last_sync":"yesterday"})") << false << defaults;
        QTest::newRow("real count") << QByteArray(R"({"collection_count":3.0})") << true << TaxiiServer{};
        QTest::newRow("real count under the second key")
            << QByteArray(R"({"collections":1e1})") << true << TaxiiServer{};
        QTest::newRow("fractional count")
            << QByteArray(R"({"collection_count":2.5})") << true << TaxiiServer{};
        QTest::newRow("title not text") << QByteArray(R"({"title":5,"name":"B"})") << true << TaxiiServer{};
        QTest::newRow("flag as text") << QByteArray(R"({"is_connected":"yes"})") << true << TaxiiServer{};
        QTest::newRow("count as text") << QByteArray(R"({"collection_count":"3"})") << true << TaxiiServer{};
        QTest::newRow("date not text") << QByteArray(R"({"last_sync":1700000000})") << true << TaxiiServer{};
    }
    void servers()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, typeError);
        QFETCH(TaxiiServer, expected);

        const JsonListWithNumbers list = oneElementList(text);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, TaxiiServer::listFromJson(list));
            return;
        }
        const QList<TaxiiServer> servers = TaxiiServer::listFromJson(list);
        QCOMPARE(servers.size(), 1);
        const TaxiiServer &server = servers.first();
        QCOMPARE(server.title, expected.title);
        QCOMPARE(server.description, expected.description);
        QCOMPARE(server.discoveryUrl, expected.discoveryUrl);
        QCOMPARE(server.version, expected.version);
        QCOMPARE(server.isConnected, expected.isConnected);
        QCOMPARE(server.collectionCount, expected.collectionCount);
        QCOMPARE(server.lastSync, expected.lastSync);
    }

    void collections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<TaxiiCollection>("expected");

        const TaxiiCollection defaults{"Unknown Collection",
                                       "",
                                       "Unknown Server",
                                       true,
                                       false,
                                       0,
                                       {"application/stix+json;version=2.1"}};
        QTest::newRow("every field")
            << QByteArray(
                   R"({"title":"Indicators","description":"Now","server_name":"Main",)"
                   R"("can_read":false,"can_write":true,"object_count":1500,"media_types":["a/b","c/d"]})")
            << false << TaxiiCollection{"Indicators", "Now", "Main", false, true, 1500, {"a/b", "c/d"}};
        QTest::newRow("empty object") << QByteArray("{}") << false << defaults;
        QTest::newRow("second keys") << QByteArray(R"({"name":"Reports","server":"Partner","objects":12})")
                                     << false << TaxiiCollection{"Reports", "", "Partner",          true,
                                                                 false,     12, defaults.mediaTypes};
        QTest::newRow("null media types") << QByteArray(R"({"media_types":null})") << false << defaults;
        QTest::newRow("empty media types")
            << QByteArray(R"({"media_types":[]})") << false
            << TaxiiCollection{"Unknown Collection", "", "Unknown Server", true, false, 0, {}};
        QTest::newRow("real object count")
            << QByteArray(R"({"object_count":12.0})") << true << TaxiiCollection{};
        QTest::newRow("media type not text")
            << QByteArray(R"({"media_types":["a",1]})") << true << TaxiiCollection{};
        // A TAXII 2.1 server may list the objects themselves: their number is the count.
        QTest::newRow("objects as an empty list") << QByteArray(R"({"objects":[]})") << false << defaults;
        QTest::newRow("objects as a list")
            << QByteArray(R"({"objects":[{"id":"a"},{"id":"b"},{"id":"c"}]})") << false
            << TaxiiCollection{"Unknown Collection", "", "Unknown Server", true, false, 3,
                               defaults.mediaTypes};
        QTest::newRow("object count wins over the list")
            << QByteArray(R"({"object_count":7,"objects":[{}]})") << false
            << TaxiiCollection{"Unknown Collection", "", "Unknown Server", true, false, 7,
                               defaults.mediaTypes};
        QTest::newRow("objects as text") << QByteArray(R"({"objects":"many"})") << true << TaxiiCollection{};
    }
    void collections()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, typeError);
        QFETCH(TaxiiCollection, expected);

        const JsonListWithNumbers list = oneElementList(text);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, TaxiiCollection::listFromJson(list));
            return;
        }
        const QList<TaxiiCollection> collections = TaxiiCollection::listFromJson(list);
        QCOMPARE(collections.size(), 1);
        QCOMPARE(collections.first().title, expected.title);
        QCOMPARE(collections.first().serverName, expected.serverName);
        QCOMPARE(collections.first().mediaTypes, expected.mediaTypes);
        QVERIFY(collections.first() == expected);
    }

    void stixObjects_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("typeError");
        QTest::addColumn<StixObject>("expected");

        QTest::newRow("every field")
            << QByteArray(R"({"id":"indicator--1","type":"indicator","spec_version":"2.0",)"
                          R"("name":"Bad domain","description":"C2","created":"2025-12-30T10:00:00Z",)"
                          R"("modified":"2025-12-31T10:00:00Z"})")
            << false
            << StixObject{"indicator--1",
                          "indicator",
                          "2.0",
                          QString("Bad domain"),
                          QString("C2"),
                          utc("2025-12-30T10:00:00Z"),
                          utc("2025-12-31T10:00:00Z")};
        QTest::newRow("type from the id")
            << QByteArray(R"({"id":"attack-pattern--x--y"})") << false
            << StixObject{
                   "attack-pattern--x--y", "attack-pattern", "2.1", std::nullopt, std::nullopt, start, start};
        QTest::newRow("empty type from the id")
            << QByteArray(R"({"id":"malware--1","type":""})") << false
            << StixObject{"malware--1", "malware", "2.1", std::nullopt, std::nullopt, start, start};
        QTest::newRow("id without separator")
            << QByteArray(R"({"id":"plain","type":null})") << false
            << StixObject{"plain", "", "2.1", std::nullopt, std::nullopt, start, start};
        QTest::newRow("empty object") << QByteArray("{}") << false
                                      << StixObject{"", "", "2.1", std::nullopt, std::nullopt, start, start};
        QTest::newRow("given type is kept")
            << QByteArray(R"({"id":"malware--1","type":"tool","name":null})") << false
            << StixObject{"malware--1", "tool", "2.1", std::nullopt, std::nullopt, start, start};
        QTest::newRow("id not text") << QByteArray(R"({"id":7})") << true << StixObject{};
        QTest::newRow("name not text") << QByteArray(R"({"name":["x"]})") << true << StixObject{};
        QTest::newRow("date not text") << QByteArray(R"({"created":true})") << true << StixObject{};
    }
    void stixObjects()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, typeError);
        QFETCH(StixObject, expected);

        const JsonListWithNumbers list = oneElementList(text);
        if (typeError) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, StixObject::listFromJson(list));
            return;
        }
        const QList<StixObject> objects = StixObject::listFromJson(list);
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first().type, expected.type);
        QCOMPARE(objects.first().created, expected.created);
        QVERIFY(objects.first() == expected);
    }

    void listsNeedObjects()
    {
        JsonListWithNumbers list;
        list.items = QJsonArray{QJsonObject{}, 5};
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TaxiiServer::listFromJson(list));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, TaxiiCollection::listFromJson(list));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, StixObject::listFromJson(list));
        QCOMPARE(StixObject::listFromJson(JsonListWithNumbers{}).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestTaxiiModels)
#include "tst_taxii_models.moc"
