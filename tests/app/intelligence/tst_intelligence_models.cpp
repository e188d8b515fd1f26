// Reading, writing and merging the stored intelligence.
#include "core/clock.h"
#include "intelligence/intelligence_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <array>
#include <optional>

using namespace kav::app;
using feed::IndicatorType;
using feed::ThreatSeverity;

namespace {

IndicatorOfCompromise indicator(const QString &value, const QString &description)
{
    IndicatorOfCompromise ioc;
    ioc.value = value;
    ioc.description = description;
    ioc.firstSeen = QDateTime(QDate(2025, 12, 1), QTime(8, 0, 0, 250));
    ioc.lastSeen = QDateTime(QDate(2026, 1, 2), QTime(9, 30));
    return ioc;
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

constexpr std::array<std::pair<IndicatorMap ThreatIntelligenceData::*, const char *>, 6> kMaps{{
    {&ThreatIntelligenceData::domains, "domains"},
    {&ThreatIntelligenceData::ips, "ips"},
    {&ThreatIntelligenceData::fileHashes, "file_hashes"},
    {&ThreatIntelligenceData::processNames, "process_names"},
    {&ThreatIntelligenceData::certificates, "certificates"},
    {&ThreatIntelligenceData::packageNames, "package_names"},
}};

// Every map's keys in order, as "map:key".
QStringList orderOf(const ThreatIntelligenceData &data)
{
    QStringList keys;
    for (const auto &[map, name] : kMaps) {
        for (const QString &key : (data.*map).keys())
            keys << QLatin1String(name) + u':' + key;
    }
    return keys;
}

// A time with all that tells two apart: the instant, the kind of time, the offset, the zone flag.
QString timeText(const QDateTime &time, bool hasZone)
{
    return QStringLiteral("%1 kind %2 offset %3 zone %4")
        .arg(time.toString(Qt::ISODateWithMs))
        .arg(int(time.timeSpec()))
        .arg(time.offsetFromUtc())
        .arg(hasZone);
}

// Field by field; QTest::currentTestFailed() tells the caller.
void compareIndicators(const IndicatorOfCompromise &read, const IndicatorOfCompromise &expected)
{
    QCOMPARE(read.value, expected.value);
    QCOMPARE(read.type, expected.type);
    QCOMPARE(read.severity, expected.severity);
    QCOMPARE(read.description, expected.description);
    QCOMPARE(read.tags, expected.tags);
    QCOMPARE(timeText(read.firstSeen, read.firstSeenHasZone),
             timeText(expected.firstSeen, expected.firstSeenHasZone));
    QCOMPARE(timeText(read.lastSeen, read.lastSeenHasZone),
             timeText(expected.lastSeen, expected.lastSeenHasZone));
    QCOMPARE(read.reportCount, expected.reportCount);
    QCOMPARE(read.sources, expected.sources);
    QCOMPARE(QJsonDocument(read.metadata).toJson(), QJsonDocument(expected.metadata).toJson());
    QCOMPARE(read, expected);
}

// A feed answer as the backend writes it: 1,500 indicators over the six maps, each map's keys in
// neither sorted nor reverse order, every field in use, times in the forms the feed uses (some
// missing), texts that repeat and texts that do not. `order` gets the keys as orderOf() lists them.
QByteArray realisticAnswer(QStringList *order)
{
    const char *types[] = {"domain", "ip", "fileHash", "processName", "certificate", "packageName"};
    const char *severities[] = {"critical", "high", "medium", "low", "info"};
    const char *times[] = {"2025-11-03T08:15:30.000Z", "2026-01-21T17:45:00+01:00", "2025-12-01T09:30:00",
                           "2025-12-01", "2026-03-29T02:30:00.125-03:30"};
    constexpr int count = 1500;
    QByteArray bodies[6];
    QStringList keys[6];
    for (int i = 0; i < count; ++i) {
        const int map = (i * 7) % 6;
        const QByteArray key = QByteArray::number((i * 7919) % count) + ".ioc-" + QByteArray::number(map);
        QByteArray indicator = "{\"value\":\"" + key + "\",\"type\":\"" + types[map] + "\",\"severity\":\"" +
                               severities[i % 5] + "\",\"description\":\"" +
                               (i % 3 == 0 ? "Seen in report " + QByteArray::number(i)
                                           : "Campaign " + QByteArray::number(i % 11)) +
                               "\",\"tags\":[\"spyware\",\"c2\",\"cluster-" + QByteArray::number(i % 13) +
                               "\"]";
        if (i % 17 != 0)
            indicator += QByteArray(",\"first_seen\":\"") + times[i % 5] + '"';
        indicator += QByteArray(",\"last_seen\":\"") + times[(i + 2) % 5] + '"';
        indicator += ",\"report_count\":" + QByteArray::number(i % 50 + 1);
        indicator += i % 4 == 0 ? ",\"sources\":[\"vendor\",\"community\"]" : ",\"sources\":[\"community\"]";
        indicator += ",\"metadata\":{\"asn\":" + QByteArray::number(64500 + i % 100) +
                     ",\"country\":\"ZZ\",\"score\":" + QByteArray::number((i % 10) / 4.0) + "}}";
        if (!bodies[map].isEmpty())
            bodies[map] += ',';
        bodies[map] += '"' + key + "\":" + indicator;
        keys[map] << QString::fromLatin1(QByteArray(kMaps[std::size_t(map)].second) + ':' + key);
    }
    QByteArray text = "{\"version\":3";
    for (std::size_t map = 0; map < kMaps.size(); ++map) {
        text += ",\"" + QByteArray(kMaps[map].second) + "\":{" + bodies[map] + '}';
        *order += keys[map];
    }
    return text + ",\"last_updated\":\"2026-02-01T00:00:00Z\"}";
}

QString withUnpairedSurrogate(const QString &text)
{
    return QString(QChar(char16_t(0xD800))) + text;
}

} // namespace

class TestIntelligenceModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readIndicator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<IndicatorType>("type");
        QTest::addColumn<ThreatSeverity>("severity");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("reportCount");
        QTest::newRow("names match exactly")
            << R"({"type":"fileHash","severity":"HIGH"})" << IndicatorType::fileHash << ThreatSeverity::medium
            << "" << qint64(1);
        QTest::newRow("wire-style name is not a member") << R"({"type":"file_hash"})" << IndicatorType::domain
                                                         << ThreatSeverity::medium << "" << qint64(1);
        QTest::newRow("non-text type and severity never fail")
            << R"({"type":3,"severity":["high"]})" << IndicatorType::domain << ThreatSeverity::medium << ""
            << qint64(1);
        QTest::newRow("nulls take the defaults")
            << R"({"value":null,"tags":null,"first_seen":null,"report_count":null,"metadata":null})"
            << IndicatorType::domain << ThreatSeverity::medium << "" << qint64(1);
        QTest::newRow("every field") << R"({"value":"evil.example","type":"processName","severity":"critical",
                    "report_count":42,"tags":["t"],"sources":["s"],"metadata":{"k":"v"}})"
                                     << IndicatorType::processName << ThreatSeverity::critical
                                     << "evil.example" << qint64(42);
    }
    void readIndicator()
    {
        QFETCH(QString, text);
        QFETCH(IndicatorType, type);
        QFETCH(ThreatSeverity, severity);
        QFETCH(QString, value);
        QFETCH(qint64, reportCount);
        const QDateTime now(QDate(2026, 2, 2), QTime(2, 2));
        const auto ioc =
            IndicatorOfCompromise::fromJson(QJsonDocument::fromJson(text.toUtf8()).object(), now);
        QCOMPARE(ioc.type, type);
        QCOMPARE(ioc.severity, severity);
        QCOMPARE(ioc.value, value);
        QCOMPARE(ioc.reportCount, reportCount);
        QCOMPARE(ioc.firstSeen, now);
        QCOMPARE(ioc.lastSeen, now);
    }

    // A bad indicator fails the whole body it is in.
    void rejectBody_data()
    {
        QTest::addColumn<QString>("indicator");
        QTest::addColumn<QString>("key");
        QTest::newRow("value is a number") << R"({"value":5})"
                                           << "value";
        QTest::newRow("tag is a number") << R"({"tags":["a",1]})"
                                         << "tags";
        QTest::newRow("sources not a list") << R"({"sources":"x"})"
                                            << "sources";
        QTest::newRow("date does not parse") << R"({"first_seen":"last week"})"
                                             << "first_seen";
        QTest::newRow("count is text") << R"({"report_count":"3"})"
                                       << "report_count";
        QTest::newRow("count has a fraction") << R"({"report_count":2.5})"
                                              << "report_count";
        QTest::newRow("metadata is a list") << R"({"metadata":[]})"
                                            << "metadata";
        QTest::newRow("indicator is not an object") << R"("evil.example")"
                                                    << "domains.d2";
    }
    void rejectBody()
    {
        QFETCH(QString, indicator);
        QFETCH(QString, key);
        const QByteArray body = R"({"domains":{"d1":{"value":"fine"},"d2":)" + indicator.toUtf8() + "}}";
        try {
            ThreatIntelligenceData::fromJsonText(body);
            QFAIL("the body was read");
        } catch (const IntelligenceFormatError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(u'"' + key + u'"'), error.what());
        }
    }

    void rejectMalformedText()
    {
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError,
                                 ThreatIntelligenceData::fromJsonText("{\"domains\":"));
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError, ThreatIntelligenceData::fromJsonText("[1,2]"));
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError,
                                 ThreatIntelligenceData::fromJsonText(R"({"ips":[]})"));
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError, ThreatIntelligenceData::fromJsonText(
                                                              R"({"last_updated":"2026-02-30T00:00:00"})"));
        // One level past the parser's nesting limit, in a read member and in an unread one; a number
        // past the range of a double.
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError,
                                 ThreatIntelligenceData::fromJsonText(
                                     "{\"domains\":{\"m\":{\"metadata\":{\"a\":" + QByteArray(1021, '[') +
                                     QByteArray(1021, ']') + "}}}}"));
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError,
                                 ThreatIntelligenceData::fromJsonText("{\"extra\":" + QByteArray(1024, '[') +
                                                                      QByteArray(1024, ']') + "}"));
        QVERIFY_THROWS_EXCEPTION(IntelligenceFormatError,
                                 ThreatIntelligenceData::fromJsonText(R"({"extra":[1e999],"ips":{}})"));
    }

    void mergeReplacesInPlaceAndKeepsStamp()
    {
        ThreatIntelligenceData mine;
        mine.lastUpdated = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        mine.version = 7;
        mine.domains.insert("a.example", indicator("a", "old a"));
        mine.domains.insert("b.example", indicator("b", "old b"));
        mine.ips.insert("10.0.0.1", indicator("10.0.0.1", "ip"));

        ThreatIntelligenceData theirs;
        theirs.lastUpdated = QDateTime(QDate(2026, 6, 6), QTime(6, 6));
        theirs.version = 99;
        theirs.domains.insert("c.example", indicator("c", "new c"));
        theirs.domains.insert("a.example", indicator("a", "new a"));
        theirs.packageNames.insert("com.bad", indicator("com.bad", "pkg"));

        mine.merge(theirs);
        QCOMPARE(mine.domains.keys(), (QStringList{"a.example", "b.example", "c.example"}));
        QCOMPARE(mine.domains.value("a.example").description, QStringLiteral("new a"));
        QCOMPARE(mine.domains.value("b.example").description, QStringLiteral("old b"));
        QCOMPARE(mine.totalIndicators(), 5);
        QCOMPARE(mine.lastUpdated, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QCOMPARE(mine.version, 7);
    }

    void mapKeyIsIndependentOfValue()
    {
        const auto data =
            ThreatIntelligenceData::fromJson(json(R"({"ips":{"k":{"value":"v"}},"version":3})"));
        QCOMPARE(data.ips.keys(), QStringList{"k"});
        QCOMPARE(data.ips.value("k").value, QStringLiteral("v"));
        QCOMPARE(data.version, 3);
    }

    void jsonRoundTrip()
    {
        ThreatIntelligenceData data;
        data.lastUpdated = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6, 789));
        data.version = 12;
        auto ioc = indicator("d41d8cd98f00b204e9800998ecf8427e", "hash");
        ioc.type = IndicatorType::fileHash;
        ioc.severity = ThreatSeverity::info;
        ioc.tags = {"x", "y"};
        ioc.sources = {"community"};
        ioc.reportCount = 5;
        ioc.metadata = QJsonObject{{"nested", QJsonArray{1, "two"}}};
        data.fileHashes.insert(ioc.value, ioc);
        data.certificates.insert("cert", indicator("cert", "c"));
        data.processNames.insert("p", indicator("p", "p"));

        const QJsonObject written = data.toJson();
        QCOMPARE(written.value("file_hashes").toObject().value(ioc.value).toObject().value("type").toString(),
                 QStringLiteral("fileHash"));
        QCOMPARE(written.value("last_updated").toString(), QStringLiteral("2026-02-03T04:05:06.789"));
        QCOMPARE(ThreatIntelligenceData::fromJsonText(QJsonDocument(written).toJson()), data);
    }

    // Maps keep their insertion order through the written text, and a text's own order is kept when
    // it is read (a repeated key stays where it first appeared, with its last indicator).
    void mapsKeepTheirOrder()
    {
        ThreatIntelligenceData data;
        data.lastUpdated = QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6));
        for (const QString &key :
             QStringList{"zeta.example", "alpha.example", "m\"id{}.example", "beta.example"})
            data.domains.insert(key, indicator(key, "d"));
        data.ips.insert("10.0.0.9", indicator("10.0.0.9", "i"));
        data.ips.insert("10.0.0.1", indicator("10.0.0.1", "i"));

        const ThreatIntelligenceData read = ThreatIntelligenceData::fromJsonText(data.toJsonText());
        QCOMPARE(read.domains.keys(), data.domains.keys());
        QCOMPARE(read.ips.keys(), (QStringList{"10.0.0.9", "10.0.0.1"}));
        QCOMPARE(read, data);

        const QByteArray text = "{\"version\":1,\"ips\":{\"9.9.9.9\":{\"value\":\"a\",\"tags\":[\"}\"]},"
                                "\"1.1.1.1\":{},\"9.9.9.9\":{\"value\":\"b\"}}}";
        const auto answer = ThreatIntelligenceData::fromJsonText(text);
        QCOMPARE(answer.ips.keys(), (QStringList{"9.9.9.9", "1.1.1.1"}));
        QCOMPARE(answer.ips.value("9.9.9.9").value, QStringLiteral("b"));
    }

    // A body's text reads as fromJson reads its QJsonDocument, in both modes (values, times with
    // their offsets and zone flags, faults and the records a fault leaves out), with each map in the
    // text's order: the keys that read, a repeated key at its first place.
    void textReadsAsItsDocument_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("order");

        QStringList realisticOrder;
        const QByteArray realistic = realisticAnswer(&realisticOrder);
        QTest::newRow("realistic answer") << realistic << realisticOrder;
        QTest::newRow("every field, unsorted keys, times with and without zones")
            << QByteArray(
                   R"({"version":7,"last_updated":"2026-02-01T10:00:00+02:00","domains":)"
                   R"({"zeta.example":{"value":"zeta.example","type":"domain","severity":)"
                   R"("critical","description":)"
                   "\"C2 for the \\\"Spy\\\" kit\""
                   R"(,"tags":["c2","spyware"],"first_seen":"2025-11-03T08:15:30.250Z",)"
                   R"("last_seen":"2026-01-21T17:45:00+01:00","report_count":42,"sources":)"
                   R"(["community","vendor"],"metadata":{"z":1,"a":[1,2.5,{"k":null})"
                   R"(],"m":{"y":true,"b":"x"}}},"alpha.example":{"value":"ALPHA","type":)"
                   R"("ip","severity":"info","first_seen":"2025-12-01","last_seen":"2025-12-01T09:30"})"
                   R"(,"mid.example":{"first_seen":"20251201T101530","last_seen":"2025-12-01 10:15:30,5 -05:30"})"
                   R"(},"ips":{"10.0.0.9":{"type":"ip","report_count":-3},"10.0.0.1":)"
                   R"({"type":"ip","report_count":0}},"file_hashes":{"d41d8cd98f00b204e9800998ecf8427e":)"
                   R"({"type":"fileHash"}},"process_names":{"svc.exe":{"type":"processName"})"
                   R"(},"certificates":{"CN=x":{"type":"certificate"}},"package_names":)"
                   R"({"com.b":{"type":"packageName"},"com.a":{}}})")
            << QStringList{"domains:zeta.example",  "domains:alpha.example",
                           "domains:mid.example",   "ips:10.0.0.9",
                           "ips:10.0.0.1",          "file_hashes:d41d8cd98f00b204e9800998ecf8427e",
                           "process_names:svc.exe", "certificates:CN=x",
                           "package_names:com.b",   "package_names:com.a"};
        QTest::newRow("escaped and unicode keys and texts")
            << QByteArray(R"({"domains":{)"
                          "\"m\\\"id{}.example\""
                          R"(:{"value":)"
                          "\"m\\\"id{}.example\""
                          R"(},"caf\u00e9.example":{"value":"café","type":"\u0069p"},"b\u00e9ta":)"
                          R"({},"béta":{"description":"the escaped key again"},"\ud83d\ude00.example":)"
                          R"({"tags":["\ud83d\ude00","😀","\/\\\b\f\n\r\t\u0000"]},"key\\with\\backslashes":)"
                          R"({"value":"key\\with\\backslashes"},"a\u0062c":{"value":"abc"},)"
                          R"("abc":{"value":"written plainly"},"\u0064omains":{}},"\u0069ps":)"
                          R"({"1.1.1.1":{}}})")
            << QStringList{"domains:m\"id{}.example",
                           "domains:café.example",
                           "domains:béta",
                           "domains:😀.example",
                           "domains:key\\with\\backslashes",
                           "domains:abc",
                           "domains:domains",
                           "ips:1.1.1.1"};
        QTest::newRow("repeated members: the last counts")
            << QByteArray(R"({"ips":{"old":{}},"domains":{"b":{"value":"first","type":"ip","severity":"low",)"
                          R"("first_seen":"2025-01-01T00:00:00Z","metadata":{"x":1}},"a":{"value":"a",)"
                          R"("value":null,"type":"ip","type":3,"severity":"high","severity":["low"],)"
                          R"("first_seen":"2025-01-01T00:00:00Z","first_seen":"2025-06-01T12:00:00",)"
                          R"("report_count":5,"report_count":null,"tags":["x"],"tags":null,)"
                          R"("metadata":{"k":1,"k":2,"j":0}},"b":{"value":"second","first_seen":null}},)"
                          R"("ips":{"2.2.2.2":{},"1.1.1.1":{}},"version":1,"version":2,)"
                          R"("last_updated":"2025-01-01T00:00:00Z","last_updated":"2025-02-02T02:02:02"})")
            << QStringList{"domains:b", "domains:a", "ips:2.2.2.2", "ips:1.1.1.1"};
        QTest::newRow("missing and null members")
            << QByteArray(R"({"domains":{"empty":{},"nulls":{"value":null,"type":null,"severity":null,)"
                          R"("description":null,"tags":null,"first_seen":null,"last_seen":null,)"
                          R"("report_count":null,"sources":null,"metadata":null}},"ips":null,)"
                          R"("file_hashes":{},"version":null,"last_updated":null})")
            << QStringList{"domains:empty", "domains:nulls"};
        QTest::newRow("members nobody reads")
            << QByteArray(R"({"schema":{"deep":[[[1e5,-0.5E-3,true,false,null,"x"]]],"n":-0},"domains":{)"
                          R"("d":{"confidence":0.75,"links":[{"href":"https://x.example/a?b=c"}],)"
                          R"("value":"d","kill_chain":null}},"note":"fine","ips":{}})")
            << QStringList{"domains:d"};
        QTest::newRow("byte order mark and blanks")
            << QByteArray("\xEF\xBB\xBF \n{ \"ips\" : { \"1.1.1.1\" : { \"value\" : \"1.1.1.1\" , \"tags\" : "
                          "[ \"a\" , \"b\" ] } ,\t\"0.0.0.0\":{} } }\r\n")
            << QStringList{"ips:1.1.1.1", "ips:0.0.0.0"};
        QTest::newRow("names that start with a byte order mark")
            << QByteArray("{\"domains\":{\"b\":{\"\xEF\xBB\xBFtype\":\"ip\"},\"a\":{}},"
                          "\"\xEF\xBB\xBF"
                          "domains\":{\"z\":{}},\"ips\":{\"\xEF\xBB\xBFx\":{\"value\":\"1\"},"
                          "\"x\":{\"value\":\"2\"}}}")
            << QStringList{"domains:b", "domains:a", "ips:x"};
        // Forms outside strict JSON that QJsonDocument reads.
        QTest::newRow("raw control character in a text")
            << QByteArray("{\"domains\":{\"b\":{\"description\":\"tab\there\"},\"a\":{}}}")
            << QStringList{"domains:b", "domains:a"};
        QTest::newRow("escape strict JSON lacks")
            << QByteArray(R"({"domains":{"k\q":{},"a":{}}})") << QStringList{"domains:kq", "domains:a"};
        QTest::newRow("whole reals as integers")
            << QByteArray(R"({"domains":{"z":{"report_count":3.0},"y":{"report_count":1e2}},"version":2.0})")
            << QStringList{"domains:z", "domains:y"};
        QTest::newRow("nineteen-digit count")
            << QByteArray(R"({"domains":{"z":{"report_count":9000000000000000000},"y":{}}})")
            << QStringList{"domains:z", "domains:y"};
        QTest::newRow("unpaired surrogate escapes")
            << QByteArray(R"({"domains":{"\ud800x":{"tags":["\udc00"]},"a":{}}})")
            << QStringList{"domains:" + withUnpairedSurrogate("x"), "domains:a"};
        QTest::newRow("loose numbers in metadata")
            << QByteArray(R"({"domains":{"m":{"metadata":{"n":-.5,"o":1.}},"l":{}}})")
            << QStringList{"domains:m", "domains:l"};
        QTest::newRow("metadata nested to the parser's limit")
            << "{\"domains\":{\"m\":{\"metadata\":{\"a\":" + QByteArray(1020, '[') + QByteArray(1020, ']') +
                   "}},\"l\":{}}}"
            << QStringList{"domains:m", "domains:l"};
        // Faults: the same error, or the same records left out.
        QTest::newRow("unreadable records")
            << QByteArray(R"({"domains":{"z":{"value":5},"b":{},"a":{"first_seen":"last week"},)"
                          R"("c":{"tags":["ok",1]}},"ips":{"i":{}}})")
            << QStringList{"domains:b", "ips:i"};
        QTest::newRow("fault in a replaced record")
            << QByteArray(R"({"domains":{"a":{"value":5},"b":{},"a":{"value":"ok"}}})")
            << QStringList{"domains:a", "domains:b"};
        QTest::newRow("fault in a replaced map")
            << QByteArray(R"({"domains":{"x":{"value":5}},"domains":{"y":{}}})") << QStringList{"domains:y"};
        QTest::newRow("unreadable stamp and version")
            << QByteArray(R"({"domains":{"a":{}},"last_updated":"soon","version":"7"})")
            << QStringList{"domains:a"};
        QTest::newRow("map that is not an object")
            << QByteArray(R"({"ips":{"a":{}},"domains":[]})") << QStringList{};
    }
    void textReadsAsItsDocument()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, order);
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        ScopedClock scoped(clock);
        QJsonParseError error;
        const QJsonObject document = QJsonDocument::fromJson(text, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);

        using Bad = ThreatIntelligenceData::BadRecords;
        for (const Bad bad : {Bad::Fail, Bad::Skip}) {
            std::optional<ThreatIntelligenceData> expected;
            QString expectedError;
            try {
                expected = ThreatIntelligenceData::fromJson(document, bad);
            } catch (const IntelligenceFormatError &fault) {
                expectedError = QString::fromUtf8(fault.what());
            }
            std::optional<ThreatIntelligenceData> read;
            QString readError;
            try {
                read = ThreatIntelligenceData::fromJsonText(text, bad);
            } catch (const IntelligenceFormatError &fault) {
                readError = QString::fromUtf8(fault.what());
            }
            QCOMPARE(readError, expectedError);
            if (!expected)
                continue;
            QCOMPARE(orderOf(*read), order);
            QCOMPARE(read->totalIndicators(), expected->totalIndicators());
            for (const auto &[member, name] : kMaps) {
                for (const QString &key : (*read.*member).keys()) {
                    compareIndicators((*read.*member).value(key), (*expected.*member).value(key));
                    if (QTest::currentTestFailed()) {
                        qWarning("at %s:%s", name, qPrintable(key));
                        return;
                    }
                }
            }
            QCOMPARE(timeText(read->lastUpdated, read->lastUpdatedHasZone),
                     timeText(expected->lastUpdated, expected->lastUpdatedHasZone));
            QCOMPARE(read->version, expected->version);
        }
    }

    void emptyIsStampedNow()
    {
        ManualClock clock(QDateTime(QDate(2026, 4, 4), QTime(4, 4)));
        ScopedClock scoped(clock);
        const auto data = ThreatIntelligenceData::empty();
        QCOMPARE(data.totalIndicators(), 0);
        QCOMPARE(data.lastUpdated, clock.now());
        QCOMPARE(data.version, 0);
        QCOMPARE(ThreatIntelligenceData::fromJsonText("{}").lastUpdated, clock.now());
    }
};

QTEST_GUILESS_MAIN(TestIntelligenceModels)
#include "tst_intelligence_models.moc"
