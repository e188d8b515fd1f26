// The enterprise overview holder over a fake backend: the counters record and its number texts, the
// policy counts, a missing feature (404 on either request) against other failures.
#include "models/api/enterprise_stats.h"
#include "providers/enterprise_overview_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

Q_DECLARE_METATYPE(kav::test::FakeResponse)

namespace {

const QString kStats = QStringLiteral("/api/v1/enterprise/stats");
const QString kPolicies = QStringLiteral("/api/v1/enterprise/policies");

FakeResponse failure(int status)
{
    return FakeResponse::json(QJsonObject{{"message", "nope"}}, status);
}

} // namespace

class TestEnterpriseOverviewProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void numberFormats_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("devices");
        QTest::addColumn<QString>("posture");
        QTest::addColumn<QString>("compliance");
        QTest::newRow("empty") << QByteArray("{}") << "—"
                               << "—"
                               << "—";
        QTest::newRow("real count truncated, whole score with a decimal")
            << QByteArray(
                   R"({"mdm_devices":12.9,"average_posture_score":72,"overall_compliance_score":88.24})")
            << "12"
            << "72.0"
            << "88.2";
        QTest::newRow("wrong kinds are empty")
            << QByteArray(
                   R"({"mdm_devices":"12","average_posture_score":true,"overall_compliance_score":{}})")
            << "—"
            << "—"
            << "—";
        QTest::newRow("no grouping, negative kept")
            << QByteArray(R"({"mdm_devices":1234567,"average_posture_score":-0.04})") << "1234567"
            << "-0.0"
            << "—";
        QTest::newRow("null") << QByteArray(R"({"mdm_devices":null})") << "—"
                              << "—"
                              << "—";
    }
    void numberFormats()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, devices);
        QFETCH(QString, posture);
        QFETCH(QString, compliance);
        const EnterpriseStats stats = EnterpriseStats::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(formatEnterpriseCount(stats.mdmDevices), devices);
        QCOMPARE(formatEnterpriseScore(stats.averagePostureScore), posture);
        QCOMPARE(formatEnterpriseScore(stats.overallComplianceScore), compliance);
        QCOMPARE(EnterpriseStats::fromJson(stats.toJson()), stats);
    }

    void loads_data()
    {
        QTest::addColumn<FakeResponse>("stats");
        QTest::addColumn<FakeResponse>("policies");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("policyCount");
        QTest::addColumn<QString>("enabledCount");
        QTest::addColumn<QString>("integrations");
        const FakeResponse counters = FakeResponse::json(QJsonObject{{"mdm_integrations", 2}});
        const QJsonArray three{QJsonObject{{"enabled", true}}, QJsonObject{{"enabled", "true"}},
                               QJsonObject{}, QJsonObject{{"enabled", 1}}};
        QTest::newRow("both") << counters << FakeResponse::json(QJsonObject{{"policies", three}}) << QString()
                              << "4"
                              << "1"
                              << "2";
        QTest::newRow("no policies") << counters
                                     << FakeResponse::json(QJsonObject{{"policies", QJsonArray{}}})
                                     << QString() << "0"
                                     << "0"
                                     << "2";
        QTest::newRow("404 on the policies blanks the counters")
            << counters << failure(404) << QString() << "—"
            << "—"
            << "—";
        QTest::newRow("404 on the counters")
            << failure(404) << FakeResponse::json(QJsonObject{{"policies", three}}) << QString() << "—"
            << "—"
            << "—";
        QTest::newRow("other failure") << failure(403) << FakeResponse::json(QJsonObject{{"policies", three}})
                                       << "Failed to load enterprise data: ApiError(403): nope"
                                       << "—"
                                       << "—"
                                       << "—";
        QTest::newRow("counters not an object")
            << kav::test::rawJson("[1]") << FakeResponse::json(QJsonObject{{"policies", three}})
            << "Failed to load enterprise data: Expected an object in the answer, got an array"
            << "—"
            << "—"
            << "—";
    }
    void loads()
    {
        QFETCH(FakeResponse, stats);
        QFETCH(FakeResponse, policies);
        QFETCH(QString, error);
        QFETCH(QString, policyCount);
        QFETCH(QString, enabledCount);
        QFETCH(QString, integrations);
        m_env.backend().on("GET", kStats, stats);
        m_env.backend().on("GET", kPolicies, policies);
        EnterpriseOverviewProvider provider;
        QVERIFY(provider.isLoading());
        await(provider.load());
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.error().value_or(QString()), error);
        QCOMPARE(formatEnterpriseCount(provider.policyCount()), policyCount);
        QCOMPARE(formatEnterpriseCount(provider.enabledPolicyCount()), enabledCount);
        QCOMPARE(formatEnterpriseCount(provider.stats().mdmIntegrations), integrations);
        QCOMPARE(m_env.backend().count("GET", kPolicies), 1);
    }

    void bothRequestsRunTogether()
    {
        // The counters answer late; the policies are asked for before it comes.
        m_env.backend().on("GET", kStats,
                           FakeResponse::json(QJsonObject{}).after(std::chrono::milliseconds(300)));
        m_env.backend().on("GET", kPolicies, FakeResponse::json(QJsonObject{{"policies", QJsonArray{}}}));
        EnterpriseOverviewProvider provider;
        auto load = provider.load();
        QVERIFY(m_env.backend().waitForRequests(2, 250));
        QVERIFY(provider.isLoading());
        // A second load while one runs does nothing.
        await(provider.load());
        await(load);
        QCOMPARE(m_env.backend().requests().size(), 2);
    }

    void laterFailureKeepsEarlierFiguresBehindTheError()
    {
        m_env.backend().onSequence("GET", kStats,
                                   {FakeResponse::json(QJsonObject{{"open_findings", 7}}), failure(401)});
        m_env.backend().on("GET", kPolicies, FakeResponse::json(QJsonObject{{"policies", QJsonArray{}}}));
        EnterpriseOverviewProvider provider;
        await(provider.load());
        m_env.clock().advance(std::chrono::seconds(301));
        await(provider.load());
        QVERIFY(provider.error());
        QCOMPARE(provider.stats().openFindings, std::optional<qint64>(7));
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
};

QTEST_GUILESS_MAIN(TestEnterpriseOverviewProvider)
#include "tst_enterprise_overview_provider.moc"
