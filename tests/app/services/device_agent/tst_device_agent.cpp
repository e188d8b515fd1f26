// The anti-theft agent against a fake backend and fake plug-ins: the policy and command records, the
// device API's paths and bodies, one poll's acknowledgements in order, the 45 s bound (one answer per
// command), the execution list, fetch failures, the headless cycle, location pacing and the alarm tone.
#include "core/platform_messenger.h"
#include "models/device_security/agent_records.h"
#include "services/api/api_config.h"
#include "services/device_agent/agent_capabilities.h"
#include "services/device_agent/device_agent.h"
#include "services/device_agent/device_agent_api.h"
#include "services/device_agent/device_claim_service.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#define KAV_TEST_CHANNEL_HANDLER_LONG_NAME
#include "support/fake_channel_handler.h"

#include <kavengine/messenger.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

#include <memory>
#include <optional>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeChannelHandler;
using kav::test::FakeResponse;

namespace {

const QString kBase = QStringLiteral("/api/v1/device/dev-1");
const QString kPending = kBase + QStringLiteral("/commands/pending");

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

QJsonObject command(const QString &id, const QString &type, const QString &payload = {})
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("type"), type}};
    if (!payload.isNull())
        json.insert(QStringLiteral("payload"), payload);
    return json;
}

FakeResponse pending(const QJsonArray &commands)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("commands"), commands}});
}

// The acknowledgements the backend received, in order: {id, result, error}.
struct Ack {
    QString id, result, error;
};

QStringList texts(const QList<Ack> &list)
{
    QStringList out;
    for (const Ack &ack : list)
        out << ack.id + QStringLiteral(" | ") + ack.result + QStringLiteral(" | ") + ack.error;
    return out;
}

QList<Ack> ackList(kav::test::FakeBackend &backend)
{
    static const QRegularExpression path(QStringLiteral("^/api/v1/device/dev-1/commands/([^/]+)/ack$"));
    QList<Ack> out;
    for (const auto &request : backend.requests()) {
        const auto match = path.match(request.path);
        if (request.method != "POST" || !match.hasMatch())
            continue;
        const QJsonObject body = request.json().toObject();
        out << Ack{match.captured(1), body.value(QStringLiteral("result")).toString(),
                   body.value(QStringLiteral("error")).toString()};
    }
    return out;
}

AgentPolicy lockOnly()
{
    AgentPolicy policy;
    policy.enableRemoteLock = true;
    return policy;
}

} // namespace

class TestDeviceAgent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        setPlatformMessenger(&m_messenger);
        m_audio =
            std::make_unique<FakeChannelHandler>(&m_messenger, QStringLiteral("kavandor/audio_playback"));
        m_audio->answer(QStringLiteral("play"), 7);
        m_audio->answer(QStringLiteral("release"), QVariant());
        m_agent = std::make_unique<DeviceAgent>();
        DeviceAgent::setInstance(m_agent.get());
        m_env.backend().on(
            "POST", QRegularExpression(QStringLiteral("^/api/v1/device/dev-1/.*$")),
            [](const kav::test::RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
    }
    void cleanup()
    {
        DeviceAgent::setInstance(nullptr);
        m_agent.reset();
        m_audio.reset();
        setPlatformMessenger(nullptr);
        m_env.tearDown();
    }

    void policyReadsItsStoredForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("lock");
        QTest::newRow("30 minutes, no distance")
            << QByteArray(R"({"location_report_interval_min":30})") << 1800ll << 150.0 << false;
        QTest::newRow("interval null")
            << QByteArray(R"({"location_report_interval_min":null})") << 900ll << 150.0 << false;
        QTest::newRow("nothing") << QByteArray("{}") << 900ll << 150.0 << false;
        QTest::newRow("distance and switch")
            << QByteArray(R"({"significant_change_meters":42.5,"enable_remote_lock":true})") << 900ll << 42.5
            << true;
        QTest::newRow("switch as text")
            << QByteArray(R"({"enable_remote_lock":"true"})") << 900ll << 150.0 << false;
    }
    void policyReadsItsStoredForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, seconds);
        QFETCH(double, metres);
        QFETCH(bool, lock);
        const AgentPolicy policy = AgentPolicy::fromLocalJson(parse(json));
        QCOMPARE(qint64(policy.locationReportInterval.count()), seconds);
        QCOMPARE(policy.significantChangeMeters, metres);
        QCOMPARE(policy.enableRemoteLock, lock);
    }

    void policyRoundTripsAndRefusesWrongTypes()
    {
        AgentPolicy policy;
        policy.enableRemoteLocate = true;
        policy.locationReportInterval = std::chrono::seconds(90);
        const QJsonObject json = policy.toJson();
        QCOMPARE(json.value(QStringLiteral("location_report_interval_min")).toInteger(), 1);
        QCOMPARE(json.size(), 7);
        AgentPolicy back = AgentPolicy::fromLocalJson(json);
        QCOMPARE(back.locationReportInterval, std::chrono::seconds(60));
        back.locationReportInterval = policy.locationReportInterval;
        QCOMPARE(back, policy);
        // A backend text "true" is not a switch that is on, and the backend never paces reports.
        const AgentPolicy backend = AgentPolicy::fromBackendJson(parse(
            R"({"enable_remote_lock":"true","enable_sim_alert":true,"location_report_interval_min":1})"));
        QVERIFY(!backend.enableRemoteLock);
        QVERIFY(backend.enableSimAlert);
        QCOMPARE(backend.locationReportInterval, std::chrono::seconds(900));
        QVERIFY_THROWS_EXCEPTION(
            JsonTypeError, AgentPolicy::fromLocalJson(parse(R"({"location_report_interval_min":"30"})")));
        QVERIFY_THROWS_EXCEPTION(
            JsonTypeError, AgentPolicy::fromLocalJson(parse(R"({"location_report_interval_min":1e300})")));
    }

    void commandsReadTheirPayload_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("payload text")
            << QByteArray("{\"id\":\"c1\",\"type\":\"ring\",\"payload\":\"{\\\"duration\\\":5}\"}") << "c1"
            << true << QByteArray(R"({"duration":5})");
        QTest::newRow("payload object, not text")
            << QByteArray(R"({"id":"c2","type":"ring","payload":{"duration":5}})") << "c2" << true
            << QByteArray("{}");
        QTest::newRow("payload not JSON")
            << QByteArray(R"({"id":"c3","type":"ring","payload":"oops: not json"})") << "c3" << true
            << QByteArray("{}");
        QTest::newRow("payload an array")
            << QByteArray(R"({"id":"c4","type":"ring","payload":"[1]"})") << "c4" << true << QByteArray("{}");
        QTest::newRow("numeric id") << QByteArray(R"({"id":17,"type":"lock"})") << "17" << true
                                    << QByteArray("{}");
        QTest::newRow("no type") << QByteArray(R"({"id":"c5"})") << "c5" << false << QByteArray("{}");
        QTest::newRow("empty id") << QByteArray(R"({"id":"","type":"lock"})") << "" << false
                                  << QByteArray("{}");
    }
    void commandsReadTheirPayload()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(bool, wellFormed);
        QFETCH(QByteArray, payload);
        const RemoteCommand command = RemoteCommand::fromJson(parse(json));
        QCOMPARE(command.id, id);
        QCOMPARE(command.isWellFormed(), wellFormed);
        QCOMPARE(command.payload, parse(payload));
    }

    void apiEncodesIdsAndBypassesTheCache()
    {
        DeviceAgentApi api(QStringLiteral("dev-1"));
        m_env.backend().on("GET", kPending, pending({command("c1", "ring"), 5, QStringLiteral("text")}));
        QCOMPARE(await(api.fetchPendingCommands()).size(), 1);
        m_env.clock().advance(std::chrono::seconds(10));
        await(api.fetchPendingCommands());
        QCOMPARE(m_env.backend().count("GET", kPending), 2);

        await(api.ackCommand(QStringLiteral("a/b c"), QStringLiteral("ok")));
        const auto ack = m_env.backend().requests().last();
        QCOMPARE(ack.path, kBase + QStringLiteral("/commands/a%2Fb%20c/ack"));
        QCOMPARE(ack.json().toObject(), parse(R"({"result":"ok","error":""})"));

        for (const QByteArray &body : {QByteArray(R"({"commands":null})"), QByteArray("{}")}) {
            m_env.backend().on("GET", kPending, kav::test::rawJson(body));
            const auto failure = EndpointFixture::errorOf<JsonFormatError>(api.fetchPendingCommands());
            QVERIFY(failure);
            QCOMPARE(QString::fromUtf8(failure->what()),
                     QStringLiteral("Unexpected pending-commands response: missing \"commands\" list"));
        }
        QVERIFY_THROWS_EXCEPTION(ApiError, DeviceAgentApi(QStringLiteral("..")));
    }

    // The poll the issue names: ring for 5 s, a type nobody knows, and lock, acknowledged in that order.
    void foregroundPollAcknowledgesInOrder()
    {
        m_env.backend().on("GET", kPending,
                           pending({command("c1", "ring", R"({"duration":5})"), command("c2", "dance"),
                                    command("c3", "lock")}));
        startAndWait(lockOnly());
        const QList<Ack> expected{{"c1", "alarm playing for 5s", ""},
                                  {"c2", "", "unknown command type \"dance\""},
                                  {"c3", "", "remote lock is not supported on " + agentSystemName()}};
        QCOMPARE(texts(ackList(m_env.backend())), texts(expected));
        const QList<CommandExecution> executions = m_agent->recentExecutions();
        QCOMPARE(executions.size(), 3);
        QCOMPARE(executions.first().commandId, QStringLiteral("c3"));
        QCOMPARE(executions.first().status, CommandExecution::failed);
        QCOMPARE(executions.last().status, CommandExecution::executed);
        QVERIFY(m_agent->ringer().isPlaying());
        QVERIFY(!m_agent->lastError());
        QCOMPARE(m_agent->locationStatus(),
                 QStringLiteral("periodic location reporting disabled in settings"));
        QCOMPARE(m_agent->simStatus(), QStringLiteral("SIM monitoring disabled in settings"));
    }

    // Every start also asks for the device to be linked to the signed-in account.
    void startClaimsTheDeviceForTheAccount()
    {
        m_env.secure().values.insert(QStringLiteral("auth_token"), QStringLiteral("acct-1"));
        m_env.backend().on("GET", kPending, pending({}));
        const QString savedBase = ApiConfig::baseUrl;
        ApiConfig::baseUrl = m_env.backend().baseUrl().toString();
        DeviceClaimService claims(ApiConfig::baseUrl);
        DeviceClaimService::setInstance(&claims);
        startAndWait(lockOnly());
        const auto claimRequests = [&] {
            QList<kav::test::RecordedRequest> found;
            for (const auto &request : m_env.backend().requests())
                if (request.method == "POST" && request.path == QStringLiteral("/api/v1/device/dev-1/claim"))
                    found << request;
            return found;
        };
        QTRY_COMPARE(claimRequests().size(), 1);
        DeviceClaimService::setInstance(nullptr);
        ApiConfig::baseUrl = savedBase;
        QCOMPARE(claimRequests().first().header("Authorization"), QByteArray("Bearer acct-1"));
    }

    void commandsFollowThePolicyAndTheRingSwitch_data()
    {
        QTest::addColumn<QJsonObject>("pending");
        QTest::addColumn<bool>("ringSwitch");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("error");
        QTest::newRow("ring without duration") << command("c", "ring") << true << "alarm playing for 60s"
                                               << "";
        QTest::newRow("ring clamped high")
            << command("c", "ring", R"({"duration":100000})") << true << "alarm playing for 300s"
            << "";
        QTest::newRow("ring clamped low")
            << command("c", "ring", R"({"duration":-4})") << true << "alarm playing for 1s"
            << "";
        QTest::newRow("ring switched off") << command("c", "ring") << false << ""
                                           << "remote ring is disabled in anti-theft settings";
        QTest::newRow("locate off") << command("c", "locate") << true << ""
                                    << "remote locate is disabled in anti-theft settings";
        QTest::newRow("wipe off") << command("c", "wipe") << true << ""
                                  << "remote wipe is disabled in anti-theft settings";
        QTest::newRow("selfie off") << command("c", "take_selfie") << true << ""
                                    << "thief selfie is disabled in anti-theft settings";
        QTest::newRow("unlock")
            << command("c", "unlock") << true << ""
            << "remote unlock is not supported by this client (requires resetting the device "
               "credential, which Android prohibits for third-party apps since API 24)";
        QTest::newRow("backup") << command("c", "backup") << true << ""
                                << "remote backup is not implemented in this client";
    }
    void commandsFollowThePolicyAndTheRingSwitch()
    {
        QFETCH(QJsonObject, pending);
        QFETCH(bool, ringSwitch);
        QFETCH(QString, result);
        QFETCH(QString, error);
        m_env.prefs().setBool(QStringLiteral("device_security.ring_enabled"), ringSwitch);
        m_env.backend().on("GET", kPending, ::pending({pending}));
        startAndWait(AgentPolicy());
        QCOMPARE(texts(ackList(m_env.backend())), texts({{"c", result, error}}));
    }

    void statusAndMessagesAreAnswered()
    {
        m_env.backend().on(
            "GET", kPending,
            pending({command("s", "get_status"), command("m", "message", R"({"message":"Call me"})"),
                     command("x", "", "")}));
        startAndWait(lockOnly());
        const QList<Ack> got = ackList(m_env.backend());
        QCOMPARE(got.size(), 2); // the malformed one is skipped
        QVERIFY2(got[0].result.startsWith(QStringLiteral("{\"platform\":\"windows\",\"os_version\":")),
                 qPrintable(got[0].result));
        QVERIFY(
            got[0].result.contains(QStringLiteral("\"agent_running\":true,\"remote_locate_enabled\":false,"
                                                  "\"sim_alert_enabled\":false,\"device_admin_active\":false,"
                                                  "\"reported_at\":")));
        QCOMPARE(got[1].id, QStringLiteral("m"));
        // The message is kept even where no notification can be posted.
        QVERIFY(m_agent->displayMessage());
        QCOMPARE(m_agent->displayMessage()->title, QStringLiteral("Message from owner"));
        QCOMPARE(m_agent->displayMessage()->message, QStringLiteral("Call me"));
    }

    // A command that outlives 45 s is acknowledged once as timed out; its late outcome is neither sent
    // nor recorded.
    void aTimedOutCommandIsAnsweredOnce()
    {
        FakeChannelHandler geolocation(&m_messenger, QStringLiteral("kavandor/geolocation"));
        geolocation.answer(QStringLiteral("isLocationServiceEnabled"), true);
        geolocation.answer(QStringLiteral("checkPermission"), QStringLiteral("whileInUse"));
        std::optional<kav::engine::MethodResult> held;
        geolocation.answers.insert(
            QStringLiteral("getCurrentPosition"),
            [&held](const kav::engine::MethodCall &, kav::engine::MethodResult result) { held = result; });
        m_env.backend().on("GET", kPending, pending({command("slow", "locate")}));
        AgentPolicy policy;
        policy.enableRemoteLocate = true;
        await(m_agent->start(QStringLiteral("dev-1"), policy));
        QTRY_VERIFY(held.has_value());
        QVERIFY(m_agent->isPolling());
        m_env.clock().advance(DeviceAgent::kCommandTimeLimit);
        QTRY_COMPARE(texts(ackList(m_env.backend())), texts({{"slow", "", "timed out on device"}}));
        QCOMPARE(m_agent->recentExecutions().first().detail, QStringLiteral("timed out on device"));

        held->success(QVariantMap{{QStringLiteral("latitude"), 48.1},
                                  {QStringLiteral("longitude"), 11.58},
                                  {QStringLiteral("timestamp"), qint64(0)}});
        QTRY_VERIFY(!m_agent->isPolling());
        QTest::qWait(50);
        QCOMPARE(ackList(m_env.backend()).size(), 1);
        QCOMPARE(m_agent->recentExecutions().size(), 1);
    }

    void executionsKeepTheNewestFifty()
    {
        QJsonArray commands;
        for (int i = 0; i < 51; ++i)
            commands << command(QStringLiteral("c%1").arg(i), QStringLiteral("backup"));
        m_env.backend().on("GET", kPending, pending(commands));
        startAndWait(AgentPolicy());
        const QList<CommandExecution> executions = m_agent->recentExecutions();
        QCOMPARE(executions.size(), 50);
        QCOMPARE(executions.first().commandId, QStringLiteral("c50"));
        QCOMPARE(executions.last().commandId, QStringLiteral("c1"));
    }

    void aFailedFetchStaysTheLastErrorUntilAPollSucceeds()
    {
        QSignalSpy changed(m_agent.get(), &DeviceAgent::changed);
        await(m_agent->pollNow()); // before start: nothing
        QCOMPARE(changed.count(), 0);

        m_env.backend().on("GET", kPending, FakeResponse::json(QJsonObject{}, 404));
        startAndWait(AgentPolicy());
        QVERIFY(m_agent->lastError());
        QVERIFY2(m_agent->lastError()->startsWith(QStringLiteral("failed to fetch pending commands: ")),
                 qPrintable(*m_agent->lastError()));
        m_env.backend().on("GET", kPending, pending({}));
        await(m_agent->pollNow());
        QVERIFY(!m_agent->lastError());
        QVERIFY(m_agent->lastPollAt());
    }

    void theHeadlessCycleDefersWhatNeedsTheScreen()
    {
        m_env.backend().on("GET", kBase + QStringLiteral("/settings"),
                           FakeResponse::json(QJsonObject{{QStringLiteral("enable_thief_selfie"), true}}));
        m_env.backend().on(
            "GET", kPending,
            pending({command("p", "take_selfie"), command("m", "message"), command("r", "ring")}));
        QVERIFY(await(DeviceAgent::runHeadlessCycle()));
        QCOMPARE(texts(ackList(m_env.backend())), texts({{"r", "alarm playing for 60s", ""}}));
        // The alarm ends with the cycle.
        QTRY_VERIFY(std::any_of(m_audio->calls.cbegin(), m_audio->calls.cend(),
                                [](const auto &call) { return call.method == u"release"; }));
    }

    void theHeadlessCycleNeedsADeviceAndAPolicy()
    {
        m_env.prefs().remove(QStringLiteral("kavandor_device_id"));
        QVERIFY(await(DeviceAgent::runHeadlessCycle()));
        m_env.prefs().setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        m_env.backend().on("GET", kBase + QStringLiteral("/settings"),
                           FakeResponse::json(QJsonObject{}, 500));
        m_env.backend().clearRequests();
        QVERIFY(await(DeviceAgent::runHeadlessCycle()));
        QCOMPARE(m_env.backend().count("GET", kPending), 0);
    }

    // With a report 5 minutes old, a poll reports again only once the device moved 150 m.
    void locationReportsArePacedByDistance_data()
    {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<bool>("reports");
        // One thousandth of a degree of latitude is about 111 m.
        QTest::newRow("100 m") << 48.1009 << false;
        QTest::newRow("167 m") << 48.1015 << true;
    }
    void locationReportsArePacedByDistance()
    {
        QFETCH(double, latitude);
        QFETCH(bool, reports);
        FakeChannelHandler geolocation(&m_messenger, QStringLiteral("kavandor/geolocation"));
        const QVariantMap position{{QStringLiteral("latitude"), latitude},
                                   {QStringLiteral("longitude"), 11.58},
                                   {QStringLiteral("timestamp"), qint64(0)}};
        geolocation.answer(QStringLiteral("isLocationServiceEnabled"), true);
        geolocation.answer(QStringLiteral("checkPermission"), QStringLiteral("whileInUse"));
        geolocation.answer(QStringLiteral("getLastKnownPosition"), position);
        geolocation.answer(QStringLiteral("getCurrentPosition"), position);
        const qint64 fiveMinutesAgo = m_env.clock().now().toMSecsSinceEpoch() - 5 * 60 * 1000;
        m_env.prefs().setString(QStringLiteral("device_agent.last_location_report"),
                                QStringLiteral(R"({"at":%1,"lat":48.1,"lon":11.58})").arg(fiveMinutesAgo));
        m_env.backend().on("GET", kPending, pending({}));
        AgentPolicy policy;
        policy.enableRemoteLocate = true;
        startAndWait(policy);
        QCOMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/location")), reports ? 1 : 0);
        QCOMPARE(m_agent->locationStatus().has_value(), reports);
    }

    void alarmToneHasItsSizeAndBounds()
    {
        const QByteArray wav = DeviceRinger::buildAlarmWav();
        QCOMPARE(wav.size(), 176444);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), 176436u);
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), 44100u);
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), 176400u);
        int peak = 0;
        for (int i = 0; i < 88200; ++i)
            peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i))));
        QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44), qint16(0));
        QVERIFY(peak <= 27852);
        QVERIFY(peak > 27000); // it is loud, not silence
    }

    void aNewAlarmReplacesTheOldOne()
    {
        DeviceRinger &ringer = m_agent->ringer();
        await(ringer.start(std::chrono::seconds(10)));
        await(ringer.start(std::chrono::seconds(60)));
        const auto releases = [this] {
            return std::count_if(m_audio->calls.cbegin(), m_audio->calls.cend(),
                                 [](const auto &call) { return call.method == u"release"; });
        };
        QCOMPARE(releases(), 1);
        m_env.clock().advance(std::chrono::seconds(11)); // the first alarm's stop timer is gone
        QVERIFY(ringer.isPlaying());
        m_env.clock().advance(std::chrono::seconds(50));
        QTRY_VERIFY(!ringer.isPlaying());
        QTRY_COMPARE(releases(), 2);
    }

    void simSetsAreComparedSorted()
    {
        SimMonitor monitor;
        DeviceAgentApi api(QStringLiteral("dev-1"));
        // Without a SIM plug-in answer, the reason names this system and nothing is posted.
        const SimChangeReport none = await(monitor.detectAndReport(api));
        QVERIFY(!none.reported);
        QCOMPARE(none.summary, QStringLiteral("SIM information is not exposed to third-party apps on ") +
                                   agentSystemName());

        FakeChannelHandler sims(&m_messenger, QStringLiteral("kavandor/sim_info"));
        const auto cards = [](QStringList iccids) {
            QVariantList list;
            for (const QString &iccid : iccids)
                list << QVariantMap{{QStringLiteral("iccid"), iccid}};
            return list;
        };
        sims.answer(QStringLiteral("getSimCards"), cards({"b", "a"}));
        const SimChangeReport first = await(monitor.detectAndReport(api));
        QVERIFY(first.reported);
        QVERIFY(!first.summary);
        sims.answer(QStringLiteral("getSimCards"), cards({"a", "b"}));
        QVERIFY(!await(monitor.detectAndReport(api)).reported);
        sims.answer(QStringLiteral("getSimCards"), cards({"c", "a"}));
        const SimChangeReport changed = await(monitor.detectAndReport(api));
        QVERIFY(changed.reported);
        QCOMPARE(changed.summary, QStringLiteral("SIM set changed: [a, b] -> [a, c]"));
        QCOMPARE(m_env.backend().count("POST", kBase + QStringLiteral("/sim")), 2);
    }

private:
    void startAndWait(const AgentPolicy &policy)
    {
        await(m_agent->start(QStringLiteral("dev-1"), policy));
        QTRY_VERIFY_WITH_TIMEOUT(m_agent->lastPollAt().has_value() && !m_agent->isPolling(), 10000);
    }

    EndpointFixture m_env{EndpointFixture::deferred};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<FakeChannelHandler> m_audio;
    std::unique_ptr<DeviceAgent> m_agent;
};

QTEST_GUILESS_MAIN(TestDeviceAgent)
#include "tst_device_agent.moc"
