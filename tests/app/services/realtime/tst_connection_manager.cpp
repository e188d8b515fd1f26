// The threat stream's counters and the connection manager: connectivity, health check, explicit
// disconnect.
#include "fake_connectivity_source.h"
#include "log_capture.h"
#include "realtime_fixture.h"

#include "core/preference_store.h"
#include "services/realtime/connection_manager.h"
#include "services/realtime/threat_stream_service.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace kav::app;
using kav::test::FakeConnectivitySource;
using kav::test::LogCapture;
using kav::test::RealtimeFixture;
using kav::test::waitForState;

using C = ConnectivityType;

namespace {

// The services of one test, over the fixture's clock, store and server.
struct Stack {
    explicit Stack(ConnectivityResults connectivity)
        : source(std::move(connectivity)), stream(webSocket), manager(stream, source)
    {
    }
    WebSocketService webSocket;
    FakeConnectivitySource source;
    ThreatStreamService stream;
    ConnectionManager manager;
};

QString threatFrame(const QString &severity)
{
    return QStringLiteral(R"({"type":"threat","data":{"value":"v","severity":"%1"}})").arg(severity);
}

// What `task` threw, or null. (Waiting on a failing task directly would never return.)
struct Failure {
    std::exception_ptr error;
};

QCoro::Task<Failure> failureOf(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Failure{std::current_exception()};
    }
    co_return Failure{};
}

} // namespace

class TestConnectionManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void networkType_data()
    {
        QTest::addColumn<ConnectivityResults>("results");
        QTest::addColumn<bool>("hasNetwork");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QJsonValue>("serialised");
        QTest::newRow("wifi then none")
            << ConnectivityResults{C::wifi, C::none} << true << "WiFi" << QJsonValue("wifi");
        QTest::newRow("only the first is named")
            << ConnectivityResults{C::none, C::wifi} << true << "None" << QJsonValue("none");
        QTest::newRow("none") << ConnectivityResults{C::none} << false << "None" << QJsonValue("none");
        QTest::newRow("empty") << ConnectivityResults{} << false << "None" << QJsonValue(QJsonValue::Null);
        QTest::newRow("mobile") << ConnectivityResults{C::mobile} << true << "Mobile" << QJsonValue("mobile");
        QTest::newRow("ethernet") << ConnectivityResults{C::ethernet} << true << "Ethernet"
                                  << QJsonValue("ethernet");
        QTest::newRow("vpn") << ConnectivityResults{C::vpn} << true << "VPN" << QJsonValue("vpn");
        QTest::newRow("bluetooth") << ConnectivityResults{C::bluetooth} << true << "Bluetooth"
                                   << QJsonValue("bluetooth");
        QTest::newRow("satellite") << ConnectivityResults{C::satellite} << true << "Satellite"
                                   << QJsonValue("satellite");
        QTest::newRow("other") << ConnectivityResults{C::other} << true << "Other" << QJsonValue("other");
    }
    void networkType()
    {
        QFETCH(ConnectivityResults, results);
        QFETCH(bool, hasNetwork);
        QFETCH(QString, text);
        QFETCH(QJsonValue, serialised);
        ConnectionHealth health;
        health.connectivityResults = results;
        QCOMPARE(kav::app::hasNetwork(results), hasNetwork);
        QCOMPARE(health.networkTypeText(), text);
        QCOMPARE(health.toJson().value("network_type"), serialised);
    }

    void healthBeforeAndAfterACheck()
    {
        RealtimeFixture f;
        f.store.setBool(QStringLiteral("api_websocket"), false); // stays closed: only the record matters here
        Stack s({C::wifi});
        QCoro::waitFor(s.manager.init());
        QCOMPARE(s.manager.getConnectionHealth().toJson(),
                 (QJsonObject{{"is_connected", false},
                              {"state", "disconnected"},
                              {"has_network", true},
                              {"network_type", "wifi"},
                              {"last_health_check", QJsonValue::Null},
                              {"events_received", 0},
                              {"last_event_time", QJsonValue::Null}}));

        const QDateTime start = f.clock.now();
        f.clock.advance(60s);
        const ConnectionHealth health = s.manager.getConnectionHealth();
        QCOMPARE(health.lastHealthCheck, std::optional<QDateTime>(start.addSecs(60)));
        QCOMPARE(health.toJson().value("last_health_check").toString(),
                 start.addSecs(60).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    }

    void countersAreLoadedCountedAndPersisted()
    {
        RealtimeFixture f;
        f.store.setInt(ThreatStreamService::EventsReceivedKey, 7);
        f.store.setInt(ThreatStreamService::CriticalEventsKey, 3);
        Stack s({C::wifi});
        QSignalSpy events(&s.manager, &ConnectionManager::eventStream);
        QCoro::waitFor(s.manager.init());
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));
        QCOMPARE(s.stream.eventsReceived(), 7);

        // Events 8 and 9 are counted but not yet written; the 10th writes both counters.
        for (const char *severity : {"high", "medium"})
            f.server.sendText(threatFrame(QString::fromLatin1(severity)));
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(f.store.getInt(ThreatStreamService::EventsReceivedKey), 7);
        f.server.sendText(threatFrame(QStringLiteral("critical")));
        QTRY_COMPARE(events.size(), 3);
        QCOMPARE(f.store.getInt(ThreatStreamService::EventsReceivedKey), 10);
        QCOMPARE(f.store.getInt(ThreatStreamService::CriticalEventsKey), 5); // high and critical, not medium

        for (int i = 0; i < 9; ++i)
            f.server.sendText(threatFrame(QStringLiteral("low")));
        QTRY_COMPARE(events.size(), 12);
        QCOMPARE(f.store.getInt(ThreatStreamService::EventsReceivedKey), 10);
        f.server.sendText(threatFrame(QStringLiteral("info")));
        QTRY_COMPARE(events.size(), 13);
        // The 20th within a second of the last write: written when that second ends, once.
        QCOMPARE(f.store.getInt(ThreatStreamService::EventsReceivedKey), 10);
        const int writes = f.store.writeCount();
        const QDateTime lastEvent = f.clock.now();
        f.clock.advance(ThreatStreamService::PersistInterval);
        QCOMPARE(f.store.getInt(ThreatStreamService::EventsReceivedKey), 20);
        QCOMPARE(f.store.getInt(ThreatStreamService::CriticalEventsKey), 5);
        QCOMPARE(f.store.writeCount(), writes + 1);
        f.clock.advance(ThreatStreamService::PersistInterval);
        QCOMPARE(f.store.writeCount(), writes + 1);

        const ConnectionHealth health = s.manager.getConnectionHealth();
        QCOMPARE(health.eventsReceived, 20);
        QCOMPARE(health.lastEventTime, std::optional<QDateTime>(lastEvent));
        QVERIFY(health.isConnected);
    }

    void initOnceAndAfterAFailure()
    {
        RealtimeFixture f;
        f.store.setBool(QStringLiteral("api_websocket"), false);
        f.store.setString(ThreatStreamService::EventsReceivedKey, QStringLiteral("many"));
        Stack s({C::wifi});

        const Failure failure = QCoro::waitFor(failureOf(s.manager.init()));
        QVERIFY(failure.error);
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, std::rethrow_exception(failure.error));
        QVERIFY(!s.manager.isInitialized());
        QCOMPARE(f.clock.activeTimerCount(), 0);

        f.store.setInt(ThreatStreamService::EventsReceivedKey, 4);
        QCoro::waitFor(s.manager.init());
        QVERIFY(s.manager.isInitialized());
        const int timers = f.clock.activeTimerCount();
        QCoro::waitFor(s.manager.init());
        QCOMPARE(f.clock.activeTimerCount(), timers); // still one health check
        QCOMPARE(s.stream.eventsReceived(), 4);
    }

    void noNetworkOpensNothing()
    {
        RealtimeFixture f;
        Stack s({C::none});
        LogCapture log;
        QCoro::waitFor(s.manager.init());
        QCoro::waitFor(s.manager.connect());
        QVERIFY(log.contains(QStringLiteral("No network connection available")));
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        f.clock.advance(60s); // the health check does not try without a network
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        QCOMPARE(f.server.handshakeCount(), 0);
    }

    void networkComingBackReconnects()
    {
        RealtimeFixture f;
        Stack s({C::none});
        QCoro::waitFor(s.manager.init());
        LogCapture log;
        s.source.change({C::ethernet});
        QVERIFY(log.contains(QStringLiteral("Connectivity changed: [ethernet] (had: false, has: true)")));
        QVERIFY(log.contains(QStringLiteral("Network restored, reconnecting...")));
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));

        s.source.change({C::none});
        QVERIFY(log.contains(QStringLiteral("Network lost")));
        QCOMPARE(s.manager.connectionState(), WebSocketState::connected); // the socket notices on its own
    }

    void autoConnectOffIsRespected()
    {
        RealtimeFixture f;
        f.store.setBool(ConnectionManager::AutoConnectKey, false);
        Stack s({C::wifi});
        QCoro::waitFor(s.manager.init());
        f.clock.advance(5min);
        s.source.change({C::none});
        s.source.change({C::wifi});
        QTest::qWait(0);
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        QCOMPARE(f.server.handshakeCount(), 0);
    }

    void healthCheckRestartsAClosedStream()
    {
        RealtimeFixture f;
        f.store.setBool(QStringLiteral("api_websocket"), false); // the first connect leaves it closed
        Stack s({C::wifi});
        QCoro::waitFor(s.manager.init());
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);

        f.store.setBool(QStringLiteral("api_websocket"), true);
        LogCapture log;
        f.clock.advance(59s);
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        f.clock.advance(1s);
        QVERIFY(log.contains(QStringLiteral("Health check: should be connected but not, reconnecting...")));
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));
    }

    void explicitDisconnectSurvivesHealthCheck()
    {
        RealtimeFixture f;
        Stack s({C::wifi});
        QCoro::waitFor(s.manager.init());
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));

        QCoro::waitFor(s.manager.disconnect());
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        f.clock.advance(10min); // ten health checks
        s.source.change({C::none});
        s.source.change({C::wifi}); // and a network that comes back
        QTest::qWait(0);
        QCOMPARE(s.manager.connectionState(), WebSocketState::disconnected);
        QCOMPARE(f.server.handshakeCount(), 1);
        QVERIFY(s.manager.getConnectionHealth().lastHealthCheck.has_value());

        // The next explicit connect resumes, and automatic reconnects with it.
        QCoro::waitFor(s.manager.connect());
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));
        QCOMPARE(f.server.handshakeCount(), 2);
    }

    void unknownConnectivityStillConnects()
    {
        RealtimeFixture f;
        Stack s({});
        s.source.failCheck = true;
        QCoro::waitFor(s.manager.init());
        QVERIFY(s.manager.isInitialized());
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));
    }

    void streamsPassThrough()
    {
        RealtimeFixture f;
        Stack s({C::wifi});
        QSignalSpy states(&s.manager, &ConnectionManager::stateStream);
        QCoro::waitFor(s.manager.init());
        QVERIFY(waitForState(s.webSocket, WebSocketState::connected));
        QCOMPARE(states.first().at(0).value<WebSocketState>(), WebSocketState::connecting);
        QCOMPARE(states.last().at(0).value<WebSocketState>(), WebSocketState::connected);
        QVERIFY(s.manager.isConnected());
    }
};

QTEST_GUILESS_MAIN(TestConnectionManager)
#include "tst_connection_manager.moc"
