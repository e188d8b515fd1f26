// Reading, writing and merging the stored intelligence.
#include "core/clock.h"
#include "intelligence/intelligence_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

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
