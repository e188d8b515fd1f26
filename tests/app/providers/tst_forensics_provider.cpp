// The forensic analysis: reading the backend's answers strictly, the provider's runs against a fake
// backend (success, format and type failures, history), the indicator counts and the upload progress.
#include "models/api/forensic_models.h"
#include "providers/forensics_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString kAnalysisPath = QStringLiteral("/api/v1/forensics/full-analysis");
const QString kStatsPath = QStringLiteral("/api/v1/forensics/iocs/stats");

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

ForensicAnalysisResult read(const char *json)
{
    const QDateTime now(QDate(2026, 3, 9), QTime(10, 0));
    return parseForensicAnalysis(parse(json), ForensicAnalysisType::fullScan, QStringLiteral("local-1"),
                                 now.addSecs(-5), now);
}

} // namespace

class TestForensicsProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void readsAnAnswer()
    {
        const ForensicAnalysisResult result = read(R"({
            "id": "run-7", "total_anomalies": 9, "infection_likelihood": 0.2,
            "anomalies": [
              "a stray text",
              {"title": "Beacon", "severity": "HIGH", "type": "network",
               "ioc_match": {"value": "evil.example"}, "mitre_techniques": ["T1071", 5],
               "path": "/tmp/x", "confidence": 0.9, "evidence": {"path": "/tmp/y", "pid": 42}},
              {"severity": "severe", "ioc_match": {"value": 17}}
            ],
            "detected_threats": [{"name": "Predator", "severity": "critical", "remediation": ["Reset"]},
                                 {"type": "stalkerware"}],
            "recommendations": ["Update", 3]})");
        QCOMPARE(result.id, QStringLiteral("run-7"));
        QCOMPARE(result.totalAnomalies, 9);
        QCOMPARE(result.findings.size(), 4);
        const ForensicFinding &beacon = result.findings.at(0);
        QCOMPARE(beacon.severity, FindingSeverity::high);
        QCOMPARE(beacon.indicators, (QStringList{"evil.example", "T1071"}));
        QCOMPARE(beacon.metadata.value(QStringLiteral("path")).toString(), QStringLiteral("/tmp/y"));
        QCOMPARE(beacon.metadata.value(QStringLiteral("pid")).toInt(), 42);
        const ForensicFinding &unnamed = result.findings.at(1);
        QCOMPARE(unnamed.title, QStringLiteral("Unknown Finding"));
        QCOMPARE(unnamed.severity, FindingSeverity::info);
        QVERIFY(unnamed.indicators.isEmpty());
        QCOMPARE(result.findings.at(2).id, QStringLiteral("threat-1"));
        QCOMPARE(result.findings.at(2).type, QStringLiteral("threat"));
        QCOMPARE(result.findings.at(3).id, QStringLiteral("threat-stalkerware"));
        QCOMPARE(result.recommendations, QStringList{"Update"});
        QVERIFY(result.hasThreat());
    }

    void threatVerdict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("threat");
        QTest::addColumn<int>("total");
        QTest::newRow("likelihood 0.5")
            << QByteArray(R"({"anomalies": [], "infection_likelihood": 0.5})") << true << 0;
        QTest::newRow("likelihood 0.49")
            << QByteArray(R"({"anomalies": [], "infection_likelihood": 0.49})") << false << 0;
        QTest::newRow("a high finding")
            << QByteArray(R"({"anomalies": [{"severity": "high"}], "infection_likelihood": 0.1})") << true
            << 1;
        QTest::newRow("only total_anomalies") << QByteArray(R"({"total_anomalies": 4.9})") << false << 4;
    }

    void threatVerdict()
    {
        QFETCH(QByteArray, json);
        const ForensicAnalysisResult result = read(json.constData());
        QTEST(result.hasThreat(), "threat");
        QTEST(result.totalAnomalies, "total");
    }

    void refusedAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("no anomalies")
            << QByteArray(R"({"id": "x"})") << "Unexpected forensic analysis response: missing \"anomalies\"";
        QTest::newRow("numeric title") << QByteArray(R"({"anomalies": [{"title": 5}]})") << QString();
        QTest::newRow("text likelihood")
            << QByteArray(R"({"anomalies": [], "infection_likelihood": "high"})") << QString();
        QTest::newRow("huge total") << QByteArray(R"({"anomalies": [], "total_anomalies": 1e300})")
                                    << QString();
    }

    // A refused answer gives a failed run: its error, empty lists, and the history as it was.
    void refusedAnswers()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        ForensicsProvider provider;
        m_env.backend().on("POST", kAnalysisPath, FakeResponse::json(parse(R"({"anomalies": []})")));
        await(provider.runFullAnalysis());
        QCOMPARE(provider.analysisHistory().size(), 1);

        m_env.backend().on("POST", kAnalysisPath, FakeResponse::json(QJsonDocument::fromJson(json).object()));
        const ForensicAnalysisResult failed = await(provider.runFullAnalysis());
        QVERIFY(failed.error);
        if (!error.isEmpty())
            QCOMPARE(*failed.error, error);
        QVERIFY(failed.findings.isEmpty());
        QCOMPARE(provider.analysisHistory().size(), 1);
        QVERIFY(!provider.isAnalyzing());
        QVERIFY(provider.error()->startsWith(QStringLiteral("Analysis failed: ")));
        QCOMPARE(provider.statusMessage(), QStringLiteral("Running Full Analysis..."));
    }

    void successfulRunsGoFirstAndSendTheRequestBody()
    {
        ForensicsProvider provider;
        m_env.backend().onSequence("POST", kAnalysisPath,
                                   {FakeResponse::json(parse(R"({"id": "first", "anomalies": []})")),
                                    FakeResponse::json(parse(R"({"id": "second", "anomalies": []})"))});
        await(provider.runFullAnalysis());
        await(provider.runFullAnalysis());
        QCOMPARE(provider.analysisHistory().first().id, QStringLiteral("second"));
        QCOMPARE(provider.statusMessage(), QStringLiteral("Analysis complete"));
        QCOMPARE(provider.progress(), 1.0);
        const QJsonObject body = QJsonDocument::fromJson(m_env.backend().requests().first().body).object();
        QCOMPARE(body, parse(R"({"device_id": "", "platform": "windows", "include_timeline": true})"));
        provider.clearCurrentAnalysis();
        QVERIFY(!provider.currentAnalysis());
        QCOMPARE(provider.statusMessage(), QString());
    }

    void serverErrorBecomesAFailedRun()
    {
        ForensicsProvider provider;
        m_env.backend().on("POST", kAnalysisPath, FakeResponse::json(QJsonObject{}, 503));
        const ForensicAnalysisResult failed = await(provider.runFullAnalysis());
        QVERIFY(failed.error && failed.error->startsWith(QStringLiteral("ApiError(503)")));
        QVERIFY(provider.analysisHistory().isEmpty());
    }

    void iocStats()
    {
        ForensicsProvider provider;
        m_env.backend().on("GET", kStatsPath, FakeResponse::json(parse(R"({"total": 10})")));
        await(provider.loadIOCStats());
        QCOMPARE(provider.iocStats().totalIOCs, 10);
        QCOMPARE(provider.iocStats().domains, 0);

        m_env.clock().advance(std::chrono::hours(2)); // past the answer's cache lifetime
        m_env.backend().on("GET", kStatsPath, FakeResponse::json(parse(R"({"domains": 4})")));
        await(provider.loadIOCStats());
        QCOMPARE(provider.iocStats().totalIOCs, 10);
        QCOMPARE(*provider.error(),
                 QStringLiteral("Failed to load IOC statistics: Unexpected IOC stats response: "
                                "missing \"total\""));
    }

    void uploadProgress()
    {
        ForensicsProvider provider;
        QSignalSpy changed(&provider, &ForensicsProvider::changed);
        provider.onUploadProgress(10, 0);
        QCOMPARE(changed.count(), 0);
        provider.onUploadProgress(50, 100);
        QCOMPARE(provider.progress(), 0.45);
        QCOMPARE(provider.statusMessage(), QStringLiteral("Uploading... 50%"));
        provider.onUploadProgress(505, 1000); // 0.4545: less than a hundredth further
        QCOMPARE(changed.count(), 1);
        provider.onUploadProgress(100, 100);
        QCOMPARE(provider.progress(), 0.9);
        QCOMPARE(provider.statusMessage(), QStringLiteral("Upload complete \u2014 analyzing on server..."));
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestForensicsProvider)
#include "tst_forensics_provider.moc"
