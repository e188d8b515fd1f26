// The threat hunting state: one run at a time, the newest 50 findings, the finding counts, repeated
// initialisation, the graph load's contract for its two screens, the correlation and model loads,
// and the colour tables.
#define FakeHandler FakeChannel // the channel fake's name is taken by the fake backend's handler type
#include "support/fake_channel_handler.h"
#undef FakeHandler

#include "core/platform_messenger.h"
#include "platform/system_channel.h"
#include "providers/threat_hunting_provider.h"
#include "support/endpoint_fixture.h"

#include <kavengine/messenger.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;

class TestThreatHuntingProvider : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_env{kav::test::EndpointFixture::deferred};
    std::unique_ptr<kav::engine::BinaryMessenger> m_messenger;
    std::unique_ptr<kav::test::FakeChannel> m_system;
    std::unique_ptr<ThreatHuntingProvider> m_provider;

    // `count` user apps holding `permissions`.
    void installApps(int count, const QStringList &permissions)
    {
        QVariantList apps;
        for (int i = 0; i < count; ++i)
            apps << QVariantMap{{QStringLiteral("packageName"), QStringLiteral("com.app%1").arg(i)},
                                {QStringLiteral("permissions"), permissions}};
        m_system->answer(QStringLiteral("getInstalledApps"), QVariantMap{{QStringLiteral("apps"), apps}});
    }

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        m_messenger = std::make_unique<kav::engine::BinaryMessenger>();
        setPlatformMessenger(m_messenger.get());
        m_system = std::make_unique<kav::test::FakeChannel>(m_messenger.get(),
                                                            QString::fromLatin1(SystemChannel::kName));
        m_provider = std::make_unique<ThreatHuntingProvider>();
        await(m_provider->initialize());
    }
    void cleanup()
    {
        m_provider.reset();
        m_system.reset();
        setPlatformMessenger(nullptr);
        m_messenger.reset();
        m_env.tearDown();
    }

    void refusesASecondRunWhileOneRuns()
    {
        installApps(1, {});
        m_env.backend().on(
            "POST", QStringLiteral("/api/v1/indicators/check"),
            FakeResponse::json(QJsonObject{{"results", QJsonArray{}}}).after(std::chrono::milliseconds(200)));
        auto first = m_provider->executeHunt(QStringLiteral("hunt_malware_ioc"));
        QVERIFY(m_provider->isHunting());
        QCOMPARE(*m_provider->currentHuntId(), QStringLiteral("hunt_malware_ioc"));
        QSignalSpy changes(m_provider.get(), &ThreatHuntingProvider::changed);
        QVERIFY(!await(m_provider->executeHunt(QStringLiteral("hunt_spyware"))));
        QVERIFY(await(m_provider->executeAllCriticalHunts()).isEmpty());
        QVERIFY(m_provider->currentHuntId() == QStringLiteral("hunt_malware_ioc"));
        const auto result = await(first);
        QVERIFY(result && result->status == HuntStatus::completed);
        QVERIFY(!m_provider->isHunting() && !m_provider->currentHuntId() && !m_provider->currentProgress());
        QCOMPARE(m_provider->huntResults().size(), 1);
        QVERIFY(!m_provider->getHuntResult(QStringLiteral("hunt_spyware")));
        // A hunt that does not start leaves only the cleared busy state.
        QVERIFY(!await(m_provider->executeHunt(QStringLiteral("hunt_missing"))));
        QVERIFY(!m_provider->isHunting());
    }

    void keepsTheNewestFiftyFindingsAndCountsCriticalOnes()
    {
        installApps(51, {QStringLiteral("BIND_ACCESSIBILITY_SERVICE")});
        await(m_provider->executeHunt(QStringLiteral("hunt_spyware")));
        QCOMPARE(m_provider->recentFindings().size(), 50);
        QCOMPARE(m_provider->recentFindings().first().id,
                 QStringLiteral("finding_perm_com.app50_rule_spy_accessibility"));
        QCOMPARE(m_provider->recentFindings().last().id,
                 QStringLiteral("finding_perm_com.app1_rule_spy_accessibility"));
        QCOMPARE(m_provider->totalFindings(), 51);
        QCOMPARE(m_provider->criticalFindingsCount(), 0); // 0.7 each

        installApps(
            2, {QStringLiteral("READ_SMS"), QStringLiteral("INTERNET"), QStringLiteral("READ_CONTACTS")});
        await(m_provider->executeHunt(QStringLiteral("hunt_exfil")));
        // Two SMS findings at 0.9 count; two contact findings at 0.64 do not.
        QCOMPARE(m_provider->totalFindings(), 55);
        QCOMPARE(m_provider->criticalFindingsCount(), 2);
    }

    void initialisingAgainDuplicatesNothing()
    {
        await(m_provider->initialize());
        await(m_provider->initialize());
        QCOMPARE(m_provider->hunts().size(), 6);
        installApps(1, {QStringLiteral("BIND_DEVICE_ADMIN")});
        await(m_provider->executeHunt(QStringLiteral("hunt_spyware")));
        QCOMPARE(m_provider->recentFindings().size(), 1);
    }

    void criticalRunStoresEachResult()
    {
        const auto results = await(m_provider->executeAllCriticalHunts());
        QCOMPARE(results.size(), 5);
        QCOMPARE(m_provider->huntResults().size(), 5);
        for (const HuntResult &result : results)
            QVERIFY(result.isInconclusive()); // the inventory is empty, the channels missing
    }

    void loadsTheGraphOnceAtATime()
    {
        m_env.backend().on(
            "GET", QStringLiteral("/api/v1/graph/nodes"),
            FakeResponse::json(QJsonObject{{"nodes", QJsonArray{QJsonObject{{"id", "a"}}, 5}}}));
        m_env.backend().on(
            "GET", QStringLiteral("/api/v1/graph/relations"),
            FakeResponse::json(QJsonObject{{"relations", QJsonArray{QJsonObject{{"from", "a"}}}}}));
        auto first = m_provider->loadGraphData();
        QVERIFY(m_provider->isLoadingGraph());
        await(m_provider->loadGraphData(QStringLiteral("apt"))); // ignored while the first runs
        await(first);
        QCOMPARE(m_env.backend().count("GET", QStringLiteral("/api/v1/graph/nodes")), 1);
        QCOMPARE(m_env.backend().count("GET", QStringLiteral("/api/v1/graph/relations")), 1);
        QVERIFY(
            m_env.backend().requests("GET", QStringLiteral("/api/v1/graph/nodes")).first().query.isEmpty());
        QCOMPARE(m_provider->graphNodes().size(), 1);
        QCOMPARE(m_provider->graphRelations().size(), 1);

        // A failure after a success empties both lists; the next load clears the error as it starts.
        m_env.backend().on("GET", QStringLiteral("/api/v1/graph/relations"),
                           FakeResponse::json(QJsonObject{}));
        m_env.clock().advance(std::chrono::seconds(301)); // past the answer cache
        await(m_provider->loadGraphData(QStringLiteral("apt")));
        QVERIFY(m_provider->graphNodes().isEmpty() && m_provider->graphRelations().isEmpty());
        QVERIFY(m_provider->graphError()->startsWith(QStringLiteral("Failed to load graph data: ")));
        QCOMPARE(
            m_env.backend().requests("GET", QStringLiteral("/api/v1/graph/nodes")).last().queryItem("query"),
            QStringLiteral("apt"));
        auto again = m_provider->loadGraphData();
        QVERIFY(!m_provider->graphError());
        await(again);
    }

    void correlationAndModelFailures()
    {
        m_env.backend().on("GET", QStringLiteral("/api/v1/correlation"),
                           FakeResponse::json(QJsonObject{}, 404));
        m_env.backend().on("GET", QStringLiteral("/api/v1/ml/models"),
                           FakeResponse::json(QJsonObject{}, 404));
        await(m_provider->loadCorrelationRules());
        await(m_provider->loadMLModels());
        QVERIFY(m_provider->correlationError()->startsWith(
            QStringLiteral("Failed to load correlation results: ")));
        QVERIFY(m_provider->correlationRules().isEmpty() && m_provider->mlModels().isEmpty());
        QVERIFY(!m_provider->isLoadingCorrelations() && !m_provider->isLoadingML());

        m_env.backend().on(
            "GET", QStringLiteral("/api/v1/correlation"),
            FakeResponse::json(QJsonObject{{"results", QJsonArray{QJsonObject{{"type", "ttp"}}}}}));
        await(m_provider->loadCorrelationRules());
        QVERIFY(!m_provider->correlationError());
        QCOMPARE(m_provider->correlationRules().size(), 1);
    }

    void countsTheCorrelationsOfARun()
    {
        m_env.backend().onSequence("POST", QStringLiteral("/api/v1/correlation/run"),
                                   {FakeResponse::json(QJsonObject{{"correlations", QJsonArray{1, 2}}}),
                                    FakeResponse::empty(200),
                                    FakeResponse::json(QJsonObject{{"detail", "down"}}, 400)});
        QCOMPARE(await(m_provider->runCorrelation()), 2);
        QCOMPARE(await(m_provider->runCorrelation()), 0);
        QVERIFY(kav::test::failureOf(m_provider->runCorrelation()));
    }

    void colourTables_data()
    {
        QTest::addColumn<double>("severity");
        QTest::addColumn<uint>("colour");
        QTest::newRow("0.9") << 0.9 << 0xFFE0354Au;
        QTest::newRow("0.7") << 0.7 << 0xFFFF5C6Cu;
        QTest::newRow("0.5") << 0.5 << 0xFFFF3DA6u;
        QTest::newRow("0.3") << 0.3 << 0xFFFFB800u;
        QTest::newRow("0.29") << 0.29 << 0xFF53D2D8u;
        QTest::newRow("nan") << std::nan("") << 0xFF53D2D8u;
    }
    void colourTables()
    {
        QFETCH(double, severity);
        QTEST(uint(ThreatHuntingProvider::getSeverityColor(severity)), "colour");
        QCOMPARE(ThreatHuntingProvider::getPriorityColor(HuntPriority::critical), 0xFFE0354Au);
        QCOMPARE(ThreatHuntingProvider::getCaseStatusColor(CaseStatus::falsePositive), 0xFF9A9CA6u);
        QCOMPARE(ThreatHuntingProvider::getHuntTypeColor(HuntType::persistenceMechanism), 0xFF9FB1E6u);
    }

    void openCasesAreThoseStillOpen()
    {
        m_env.prefs().setString(QStringLiteral("threat_hunting.cases"),
                                QStringLiteral(R"([{"id":"a"},{"id":"b","status":"investigating"}])"));
        await(m_provider->initialize());
        QCOMPARE(m_provider->cases().size(), 2);
        QCOMPARE(m_provider->openCases().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestThreatHuntingProvider)
#include "tst_threat_hunting_provider.moc"
