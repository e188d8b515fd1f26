// The device security console's state against a fake backend and a real agent: registration and the
// first load, the backend's records read tolerantly, the console's texts for issued commands (failed,
// awaiting execution, ring switched off), the bounded command list, settings saves and the audit.
#include "models/device_security/device_security_models.h"
#include "providers/device_security_provider.h"
#include "services/device_agent/device_agent.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString kBase = QStringLiteral("/api/v1/device/dev-1");

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class TestDeviceSecurityProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        FakeBackendRoutes();
        m_agent = std::make_unique<DeviceAgent>();
        DeviceAgent::setInstance(m_agent.get());
        m_provider = std::make_unique<DeviceSecurityProvider>(m_agent.get());
    }
    void cleanup()
    {
        m_provider.reset();
        DeviceAgent::setInstance(nullptr);
        m_agent.reset();
        m_env.tearDown();
    }

    void initRegistersLoadsAndStartsTheAgent()
    {
        await(m_provider->init());
        QCOMPARE(m_provider->deviceId(), QStringLiteral("dev-1"));
        QVERIFY(m_provider->isInitialized());
        // The client already holds the device's id: no second registration.
        QCOMPARE(m_env.backend().count("POST", QStringLiteral("/api/v1/auth/device")), 0);
        QVERIFY(!m_provider->isLoading());
        QVERIFY2(!m_provider->error(), qPrintable(m_provider->error().value_or(QString())));
        QVERIFY(m_agent->isRunning());
        QVERIFY(m_agent->policy().enableRemoteLock);
        QVERIFY(!m_agent->policy().enableRemoteLocate); // left out by the backend: off
        QCOMPARE(m_provider->settings().maxUnlockAttempts, 4);
        QVERIFY(m_provider->status().isStolen);
        QCOMPARE(m_provider->status().securityScore, 73);
        QCOMPARE(m_provider->locationHistory().size(), 2);
        QVERIFY(m_provider->locationHistory().first().timestamp >
                m_provider->locationHistory().last().timestamp);
        QCOMPARE(m_provider->currentSims().size(), 1);
        QVERIFY(m_provider->currentSims().first().isTrusted);
        QCOMPARE(m_provider->simEvents().size(), 1);
        QCOMPARE(m_provider->thiefSelfies().size(), 1);
        const QJsonObject description = m_env.backend()
                                            .requests("POST", QStringLiteral("/api/v1/device/register"))
                                            .first()
                                            .json()
                                            .toObject();
        QCOMPARE(description.value(QStringLiteral("device_id")).toString(), QStringLiteral("dev-1"));
        QCOMPARE(description.value(QStringLiteral("platform")).toString(), QStringLiteral("windows"));
    }

    void registrationWithoutAnIdLeavesTheConsoleUninitialized()
    {
        m_env.setUp(std::nullopt); // the client holds no device id
        FakeBackendRoutes();
        m_env.backend().on("POST", QStringLiteral("/api/v1/auth/device"), FakeResponse::json(QJsonObject{}));
        await(m_provider->init());
        QVERIFY(!m_provider->isInitialized());
        QCOMPARE(m_provider->error(),
                 QStringLiteral("Device registration failed: backend returned no device_id. "
                                "Anti-theft features are unavailable."));
        QVERIFY(!m_agent->isRunning());
        QVERIFY(!await(m_provider->ringDevice()));
        QCOMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/ring")), 0);
    }

    // The texts the console shows for an issued command.
    void issuedCommandTexts()
    {
        await(m_provider->init());
        QTRY_VERIFY(!m_agent->isPolling());

        // The agent refuses the lock here: the command is failed with the agent's reason.
        m_env.backend().on(
            "POST", kBase + QStringLiteral("/lock"),
            FakeResponse::json(QJsonObject{{QStringLiteral("command_id"), QStringLiteral("c9")}}));
        m_env.backend().on("GET", kBase + QStringLiteral("/commands/pending"),
                           FakeResponse::json(parse(R"({"commands":[{"id":"c9","type":"lock"}]})")));
        QVERIFY(!await(m_provider->lockDevice(QString())));
        const QString reason = QStringLiteral("remote lock is not supported on ") + agentSystemName();
        QCOMPARE(m_provider->error(), QStringLiteral("Lock failed: ") + reason);
        QCOMPARE(m_provider->issuedCommands().first().status, CommandStatus::failed);
        QCOMPARE(m_provider->issuedCommands().first().detail, reason);
        QVERIFY(m_env.backend().requests("POST", kBase + QStringLiteral("/lock")).first().body == "{}");

        // A command the agent has not seen yet is waiting, not failed.
        m_env.backend().on(
            "POST", kBase + QStringLiteral("/ring"),
            FakeResponse::json(QJsonObject{{QStringLiteral("command_id"), QStringLiteral("r1")}}));
        m_env.backend().on("GET", kBase + QStringLiteral("/commands/pending"),
                           FakeResponse::json(parse(R"({"commands":[]})")));
        QVERIFY(!await(m_provider->ringDevice()));
        QVERIFY(!m_provider->error());
        QCOMPARE(m_provider->notice(),
                 QStringLiteral("Ring command issued; awaiting execution (agent will retry on next poll)"));
        QCOMPARE(m_provider->issuedCommands().first().status, CommandStatus::pending);

        // Ring switched off: nothing is sent.
        AntiTheftSettings off = m_provider->settings();
        off.ringEnabled = false;
        await(m_provider->updateSettings(off));
        m_env.backend().clearRequests();
        QVERIFY(!await(m_provider->ringDevice()));
        QCOMPARE(m_provider->error(), QStringLiteral("Remote ring is disabled in settings"));
        QCOMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/ring")), 0);
        QCOMPARE(m_env.prefs().getBool(QStringLiteral("device_security.ring_enabled")),
                 std::optional<bool>(false));
    }

    void aRingWithTheAgentStopped()
    {
        auto agent = std::make_unique<DeviceAgent>();
        DeviceSecurityProvider console(agent.get());
        await(console.init());
        QTRY_VERIFY(!agent->isPolling());
        agent.reset(); // no agent runs the command any more
        QVERIFY(!console.agentRunning());
        m_env.backend().on(
            "POST", kBase + QStringLiteral("/ring"),
            FakeResponse::json(QJsonObject{{QStringLiteral("command_id"), QStringLiteral("r2")}}));
        QVERIFY(!await(console.ringDevice()));
        QCOMPARE(console.notice(),
                 QStringLiteral("Ring command issued; awaiting execution (agent is not running)"));
        QVERIFY(!console.error());
        console.clearError();
        QVERIFY(!console.notice());
    }

    void theCommandListKeepsTwenty()
    {
        await(m_provider->init());
        QTRY_VERIFY(!m_agent->isPolling());
        m_env.backend().on("GET", kBase + QStringLiteral("/commands/pending"),
                           FakeResponse::json(parse(R"({"commands":[]})")));
        int n = 0;
        m_env.backend().on("POST", kBase + QStringLiteral("/ring"), [&n](const kav::test::RecordedRequest &) {
            return FakeResponse::json(
                QJsonObject{{QStringLiteral("command_id"), QStringLiteral("r%1").arg(++n)}});
        });
        for (int i = 0; i < 21; ++i)
            await(m_provider->ringDevice());
        const QList<IssuedCommand> issued = m_provider->issuedCommands();
        QCOMPARE(issued.size(), 20);
        QCOMPARE(issued.first().commandId, QStringLiteral("r21"));
        QCOMPARE(issued.last().commandId, QStringLiteral("r2"));
    }

    void aFailedSaveRestoresTheSettings()
    {
        await(m_provider->init());
        const AntiTheftSettings before = m_provider->settings();
        m_env.backend().on("PUT", kBase + QStringLiteral("/settings"),
                           FakeResponse::json(QJsonObject{}, 400));
        AntiTheftSettings changed = before;
        changed.wipeEnabled = !before.wipeEnabled;
        changed.maxUnlockAttempts = 8;
        await(m_provider->updateSettings(changed));
        QCOMPARE(m_provider->settings(), before);
        QVERIFY(m_provider->error()->startsWith(QStringLiteral("Failed to save settings: ")));

        m_env.backend().on("PUT", kBase + QStringLiteral("/settings"), FakeResponse::json(QJsonObject{}));
        await(m_provider->updateSettings(changed));
        QCOMPARE(m_provider->settings(), changed);
        const QJsonObject sent =
            m_env.backend().requests("PUT", kBase + QStringLiteral("/settings")).last().json().toObject();
        QCOMPARE(sent.value(QStringLiteral("selfie_after_attempts")).toInt(), 8);
        QCOMPARE(sent.value(QStringLiteral("selfie_on_wrong_pin")),
                 sent.value(QStringLiteral("enable_thief_selfie")));
        QCOMPARE(m_agent->policy().enableRemoteWipe, changed.wipeEnabled);
    }

    void theAuditIsUnavailableHere()
    {
        await(m_provider->init());
        const QList<OSVulnerability> found = await(m_provider->auditVulnerabilities());
        QVERIFY(found.isEmpty());
        QVERIFY(m_provider->error()->startsWith(QStringLiteral("Failed to audit vulnerabilities: ")));
        QVERIFY(!m_provider->isLoading());
    }

    void statusRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("stolen");
        QTest::addColumn<int>("score"); // -1: none
        QTest::newRow("stolen, 72.5")
            << QByteArray(R"({"device_info":{"status":"stolen"},"overall_score":72.5})") << false << true
            << 73;
        QTest::newRow("lost, no score")
            << QByteArray(R"({"device_info":{"status":"lost"}})") << true << false << -1;
        QTest::newRow("score as text") << QByteArray(R"({"overall_score":"80"})") << false << false << -1;
        QTest::newRow("nothing") << QByteArray("{}") << false << false << -1;
    }
    void statusRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, lost);
        QFETCH(bool, stolen);
        QFETCH(int, score);
        const DeviceSecurityStatus status =
            DeviceSecurityStatus::fromJson(parse(json), {}, QDateTime::currentDateTime());
        QCOMPARE(status.isLost, lost);
        QCOMPARE(status.isStolen, stolen);
        QVERIFY(!status.isLocked);
        QCOMPARE(status.securityScore.value_or(-1), score);
    }

    void affectedVersions_data()
    {
        QTest::addColumn<QByteArray>("ranges");
        QTest::addColumn<QString>("text");
        QTest::newRow("max only") << QByteArray(R"([{"max_version":13}])") << "<= 13";
        QTest::newRow("empty") << QByteArray("[]") << "unknown";
        QTest::newRow("both and min")
            << QByteArray(R"([{"min_version":"1","max_version":"2"},{"min_version":"4"},{}])")
            << "1 - 2, >= 4";
    }
    void affectedVersions()
    {
        QFETCH(QByteArray, ranges);
        QFETCH(QString, text);
        QCOMPARE(OSVulnerability::affectedVersionsText(QJsonDocument::fromJson(ranges).array()), text);
    }

    void simEventTexts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::newRow("inserted")
            << QByteArray(R"({"event_type":"inserted","new_sim":{"iccid":"1","carrier":"Nova"}})")
            << "SIM inserted (Nova)";
        QTest::newRow("swapped to only")
            << QByteArray(
                   R"({"event_type":"swapped","old_sim":{"iccid":"1"},"new_sim":{"iccid":"2","carrier":"Nova"}})")
            << "SIM swapped to Nova";
        QTest::newRow("removed, no carrier") << QByteArray(R"({"event_type":"removed"})") << "SIM removed";
        QTest::newRow("changed") << QByteArray(R"({"event_type":"changed"})") << "SIM changed in slot";
        QTest::newRow("other") << QByteArray(R"({"event_type":"ported"})") << "SIM event: ported";
        QTest::newRow("none") << QByteArray("{}") << "SIM event: unknown";
    }
    void simEventTexts()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QCOMPARE(SIMChangeEvent::fromJson(parse(json), {}, QDateTime::currentDateTime()).description(), text);
    }

    void relativeTimes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 minutes") << 59 << "59m ago";
        QTest::newRow("60 minutes") << 60 << "1h ago";
        QTest::newRow("23 h 59") << 23 * 60 + 59 << "23h ago";
        QTest::newRow("24 hours") << 24 * 60 << "1d ago";
        QTest::newRow("future") << -5 << "-5m ago";
    }
    void relativeTimes()
    {
        QFETCH(int, minutes);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        QCOMPARE(relativeAgo(now.addSecs(-60 * qint64(minutes)), now), text);
    }

private:
    void FakeBackendRoutes()
    {
        auto &backend = m_env.backend();
        backend.on("POST", QStringLiteral("/api/v1/auth/device"),
                   FakeResponse::json(QJsonObject{{QStringLiteral("device_id"), QStringLiteral("dev-1")}}));
        backend.on("POST", QStringLiteral("/api/v1/device/register"), FakeResponse::json(QJsonObject{}));
        backend.on(
            "GET", kBase + QStringLiteral("/security-status"),
            FakeResponse::json(parse(
                R"({"device_info":{"status":"stolen","last_seen":"2026-01-01T11:00:00"}, "overall_score":72.5,"pending_commands":3})")));
        backend.on(
            "GET", kBase + QStringLiteral("/settings"),
            FakeResponse::json(parse(
                R"({"enable_remote_lock":true,"enable_sim_alert":false, "selfie_after_attempts":4,"trusted_sim_iccids":["8901"]})")));
        backend.on(
            "GET", kBase + QStringLiteral("/location/history"),
            FakeResponse::json(parse(
                R"({"locations":[ {"latitude":48.1,"longitude":11.58,"timestamp":"2026-01-01T09:00:00"}, {"latitude":48.2,"longitude":11.5,"timestamp":"2026-01-01T10:00:00","accuracy_meters":12.6}, {"latitude":"48","longitude":11.5,"timestamp":"2026-01-01T10:00:00"}]})")));
        backend.on("GET", kBase + QStringLiteral("/sim"),
                   FakeResponse::json(parse(
                       R"({"sims":[{"iccid":"8901","carrier":"Nova","is_active":true},{"iccid":""}]})")));
        backend.on(
            "GET", kBase + QStringLiteral("/sim/history"),
            FakeResponse::json(parse(R"({"events":[{"event_type":"inserted","risk_level":"high"}]})")));
        backend.on("GET", kBase + QStringLiteral("/selfies"),
                   FakeResponse::json(parse(
                       R"({"selfies":[{"image_url":"remote-store:1.jpg","trigger_type":"wrong_pin"}]})")));
        backend.on("GET", kBase + QStringLiteral("/commands/pending"),
                   FakeResponse::json(parse(R"({"commands":[]})")));
        backend.on("POST", QRegularExpression(QStringLiteral("^/api/v1/device/dev-1/commands/.*/ack$")),
                   [](const kav::test::RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
        backend.on("PUT", kBase + QStringLiteral("/settings"), FakeResponse::json(QJsonObject{}));
    }

    EndpointFixture m_env{EndpointFixture::deferred};
    std::unique_ptr<DeviceAgent> m_agent;
    std::unique_ptr<DeviceSecurityProvider> m_provider;
};

QTEST_GUILESS_MAIN(TestDeviceSecurityProvider)
#include "tst_device_security_provider.moc"
