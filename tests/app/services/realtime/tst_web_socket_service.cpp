// The realtime WebSocket: handshake, subscribe and ping frames, incoming frames, back-off.
#include "log_capture.h"
#include "realtime_fixture.h"

#include "services/api/kavandor_api_client.h"
#include "services/realtime/web_socket_service.h"
#include "support/fake_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;
using namespace kav::app;
using kav::test::LogCapture;
using kav::test::RealtimeFixture;
using kav::test::waitForState;

namespace {

QJsonObject parse(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

QList<WebSocketState> statesOf(const QSignalSpy &spy)
{
    QList<WebSocketState> states;
    for (const auto &arguments : spy)
        states.append(arguments.at(0).value<WebSocketState>());
    return states;
}

} // namespace

class TestWebSocketService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void socketAddress_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("address");
        QTest::newRow("https") << "https://api.example.org"
                               << "wss://api.example.org/ws/threats";
        QTest::newRow("http") << "http://127.0.0.1:8080"
                              << "ws://127.0.0.1:8080/ws/threats";
        QTest::newRow("with a path") << "https://example.org/backend"
                                     << "wss://example.org/backend/ws/threats";
    }
    void socketAddress()
    {
        QFETCH(QString, baseUrl);
        QFETCH(QString, address);
        QCOMPARE(WebSocketService::socketAddressFor(baseUrl), address);
    }

    void reconnectDelay_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("millisecond"); // the millisecond part of the local time
        QTest::addColumn<qint64>("delay");
        QTest::newRow("first, no jitter") << 0 << 0 << qint64(1000);
        QTest::newRow("first, most jitter") << 0 << 999 << qint64(1249);
        QTest::newRow("fourth, most jitter") << 3 << 999 << qint64(9998);
        QTest::newRow("sixth, most jitter") << 5 << 999 << qint64(39992);
        QTest::newRow("seventh reaches the cap") << 6 << 999 << qint64(74985);
        QTest::newRow("half jitter truncated") << 1 << 501 << qint64(2250);
        QTest::newRow("far past the cap") << 200 << 0 << qint64(60000);
    }
    void reconnectDelay()
    {
        QFETCH(int, attempts);
        QFETCH(int, millisecond);
        QFETCH(qint64, delay);
        const QDateTime now(QDate(2026, 1, 1), QTime(10, 0, 0, millisecond));
        QCOMPARE(WebSocketService::reconnectDelay(attempts, now).count(), delay);
    }

    void handshakeHeadersAndSubscribe_data()
    {
        QTest::addColumn<QString>("token");    // empty: none stored
        QTest::addColumn<QString>("deviceId"); // empty: none stored
        QTest::addColumn<bool>("withFilters");
        QTest::addColumn<QString>("subscribe");
        QTest::newRow("full identity, no filters")
            << "tok-123"
            << "dev-9" << false << R"({"type":"subscribe","filters":{}})";
        QTest::newRow("no identity stored") << ""
                                            << "" << false << R"({"type":"subscribe","filters":{}})";
        QTest::newRow("filters sent")
            << "tok-123"
            << "" << true
            << R"({"type":"subscribe","filters":{"severities":["critical","high"],"platforms":["android"]}})";
    }
    void handshakeHeadersAndSubscribe()
    {
        QFETCH(QString, token);
        QFETCH(QString, deviceId);
        QFETCH(bool, withFilters);
        QFETCH(QString, subscribe);

        RealtimeFixture f;
        if (!token.isEmpty())
            f.secureStorage.values.insert(QStringLiteral("kavandor_auth_token"), token);
        if (!deviceId.isEmpty())
            f.store.setString(QStringLiteral("kavandor_device_id"), deviceId);
        WebSocketService service;
        if (withFilters)
            service.setFilters({QStringLiteral("high"), QStringLiteral("critical")},
                               {QStringLiteral("android")}, {});

        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));
        QVERIFY(f.server.waitForMessages(1));

        const auto headers = f.server.lastHandshakeHeaders();
        QCOMPARE(f.server.lastHandshakeUrl().path(), QStringLiteral("/ws/threats"));
        QCOMPARE(headers.value("x-client-version"), QByteArray("1.0.0"));
        QCOMPARE(headers.value("x-platform"), QByteArray("android"));
        QCOMPARE(headers.value("authorization"), token.isEmpty() ? QByteArray() : "Bearer " + token.toUtf8());
        QCOMPARE(headers.contains("authorization"), !token.isEmpty());
        QCOMPARE(headers.value("x-device-id"), deviceId.toUtf8());
        QCOMPARE(headers.contains("x-device-id"), !deviceId.isEmpty());
        QCOMPARE(parse(f.server.receivedMessages().first()), parse(subscribe));
    }

    void handshakeWaitsForARunningRegistration()
    {
        RealtimeFixture f;
        kav::test::FakeBackend backend;
        backend.on(
            "POST", QStringLiteral("/api/v1/auth/device"),
            kav::test::FakeResponse::json(QJsonObject{{"device_id", "dev-9"}, {"api_key", "key-9"}}, 201)
                .after(300ms));
        KavandorApiClient::resetInstance();
        auto resetClient = qScopeGuard([] { KavandorApiClient::resetInstance(); });
        KavandorApiClient &client = KavandorApiClient::instance();
        client.setDeviceInfoProvider([] {
            return DeviceInfo{QStringLiteral("machine-1"), QStringLiteral("DESKTOP-1"), QString(), QString(),
                              QString()};
        });
        QCoro::waitFor(client.init(backend.baseUrl().toString()));
        QVERIFY(client.authInterceptor()->isRegistering());

        WebSocketService service;
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));
        const auto headers = f.server.lastHandshakeHeaders();
        QCOMPARE(headers.value("x-device-id"), QByteArray("dev-9"));
        QCOMPARE(headers.value("authorization"), QByteArray("Bearer key-9"));
    }

    void pingEveryThirtySeconds()
    {
        RealtimeFixture f;
        WebSocketService service;
        const QDateTime start = f.clock.now();
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));
        QVERIFY(f.server.waitForMessages(1)); // subscribe

        f.clock.advance(30s);
        QVERIFY(f.server.waitForMessages(2));
        f.clock.advance(30s);
        QVERIFY(f.server.waitForMessages(3));

        const QStringList messages = f.server.receivedMessages();
        QCOMPARE(messages.size(), 3);
        QCOMPARE(parse(messages.at(1)),
                 (QJsonObject{{"type", "ping"},
                              {"timestamp", start.addSecs(30).toString("yyyy-MM-ddTHH:mm:ss.zzz")}}));
        QCOMPARE(parse(messages.at(2)).value("timestamp").toString(),
                 start.addSecs(60).toString("yyyy-MM-ddTHH:mm:ss.zzz"));
    }

    // Each frame is followed by a valid sentinel event, so once the sentinel arrives the frame under
    // test has been handled.
    void incomingFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("threat in data")
            << R"({"type":"threat","data":{"indicator_type":"domain","value":"x"}})" << true << "";
        QTest::newRow("bare threat") << R"({"type":"threat","value":"x"})" << true << "";
        QTest::newRow("platform is a number")
            << R"({"type":"threat","platforms":[1]})" << false << "Error parsing message: ";
        QTest::newRow("not JSON") << "threat!" << false << "Error parsing message: ";
        QTest::newRow("JSON array") << R"([{"type":"threat"}])" << false << "Error parsing message: ";
        QTest::newRow("pong") << R"({"type":"pong"})" << false << "";
        QTest::newRow("subscribed") << R"({"type":"subscribed","filters":{"severities":["high"]}})" << false
                                    << R"(Subscription confirmed: {"severities":["high"]})";
        QTest::newRow("unknown type")
            << R"({"type":"bulletin"})" << false << "Unknown message type: bulletin";
        QTest::newRow("no type") << R"({"value":"x"})" << false << "Unknown message type: null";
    }
    void incomingFrames()
    {
        QFETCH(QString, frame);
        QFETCH(bool, delivered);
        QFETCH(QString, logLine);

        RealtimeFixture f;
        WebSocketService service;
        QSignalSpy events(&service, &WebSocketService::messageStream);
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));

        LogCapture log;
        f.server.sendText(frame);
        f.server.sendText(QStringLiteral(R"({"type":"threat","value":"sentinel"})"));
        const int expected = delivered ? 2 : 1;
        QTRY_COMPARE(events.size(), expected);
        QCOMPARE(events.last().at(0).value<ThreatEvent>().value, QStringLiteral("sentinel"));
        if (delivered)
            QCOMPARE(events.first().at(0).value<ThreatEvent>().value, QStringLiteral("x"));
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join(u'\n')));
        QCOMPARE(service.state(), WebSocketState::connected); // a bad frame never harms the link
    }

    void filters_data()
    {
        QTest::addColumn<QStringList>("severities");
        QTest::addColumn<QStringList>("platforms");
        QTest::addColumn<QStringList>("campaigns");
        QTest::addColumn<bool>("passes");
        // The event: severity high, platforms [ios, unknown], campaign "c1".
        QTest::newRow("no filters") << QStringList{} << QStringList{} << QStringList{} << true;
        QTest::newRow("severity listed") << QStringList{"high"} << QStringList{} << QStringList{} << true;
        QTest::newRow("severity not listed")
            << QStringList{"critical"} << QStringList{} << QStringList{} << false;
        QTest::newRow("one platform listed")
            << QStringList{} << QStringList{"unknown"} << QStringList{} << true;
        QTest::newRow("no platform listed")
            << QStringList{} << QStringList{"android"} << QStringList{} << false;
        QTest::newRow("campaign not listed") << QStringList{} << QStringList{} << QStringList{"c2"} << false;
        QTest::newRow("all agree") << QStringList{"high"} << QStringList{"ios"} << QStringList{"c1"} << true;
    }
    void filters()
    {
        QFETCH(QStringList, severities);
        QFETCH(QStringList, platforms);
        QFETCH(QStringList, campaigns);
        QFETCH(bool, passes);
        WebSocketService service;
        service.setFilters({severities.cbegin(), severities.cend()}, {platforms.cbegin(), platforms.cend()},
                           {campaigns.cbegin(), campaigns.cend()});
        ThreatEvent event;
        event.severity = SeverityLevel::high;
        event.platforms = {ThreatPlatform::ios, ThreatPlatform::unknown};
        event.campaignId = QStringLiteral("c1");
        QCOMPARE(service.shouldDeliverEvent(event), passes);

        event.campaignId.reset(); // no campaign passes the campaign test
        QCOMPARE(service.shouldDeliverEvent(event), passes || campaigns == QStringList{"c2"});
    }

    void refusedEveryTimeBacksOffThenGivesUp()
    {
        RealtimeFixture f;
        f.server.setRefuseConnections(true);
        WebSocketService service;
        LogCapture log;
        QSignalSpy states(&service, &WebSocketService::stateStream);

        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::reconnecting));
        QCOMPARE(statesOf(states), (QList<WebSocketState>{WebSocketState::connecting, WebSocketState::error,
                                                          WebSocketState::reconnecting}));

        const QList<int> delaysMs{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000, 60000, 60000};
        for (int i = 0; i < delaysMs.size(); ++i) {
            states.clear();
            f.clock.advance(std::chrono::milliseconds(delaysMs[i] - 1));
            QVERIFY2(states.isEmpty(), qPrintable(QStringLiteral("retry %1 came early").arg(i + 1)));
            f.clock.advance(1ms);
            QCOMPARE(service.state(), WebSocketState::connecting);
            QCOMPARE(service.reconnectAttempts(), i + 1);
            const bool last = i == delaysMs.size() - 1;
            if (!last)
                QVERIFY(waitForState(service, WebSocketState::reconnecting));
            else
                QTRY_VERIFY(log.contains(QStringLiteral("Max reconnection attempts reached")));
        }
        QCOMPARE(service.state(), WebSocketState::error);
        QCOMPARE(log.count(QStringLiteral("Scheduling reconnect in")), 10);
        QVERIFY(log.contains(QStringLiteral("Scheduling reconnect in 60000ms (attempt 10)")));

        // No timer is left: nothing more happens on its own.
        states.clear();
        f.clock.advance(std::chrono::minutes(30));
        QVERIFY(states.isEmpty());

        // An explicit connect tries once more.
        f.server.setRefuseConnections(false);
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));
        QCOMPARE(service.reconnectAttempts(), 0);
    }

    void successResetsTheBackOff()
    {
        RealtimeFixture f;
        f.server.setRefuseConnections(true);
        WebSocketService service;
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::reconnecting));
        for (const auto delay : {1s, 2s, 4s}) {
            f.clock.advance(delay);
            QVERIFY(waitForState(service, WebSocketState::reconnecting));
        }
        f.server.setRefuseConnections(false);
        f.clock.advance(8s);
        QVERIFY(waitForState(service, WebSocketState::connected));
        QCOMPARE(service.reconnectAttempts(), 0);

        QSignalSpy states(&service, &WebSocketService::stateStream);
        f.server.closeAll();
        QVERIFY(waitForState(service, WebSocketState::reconnecting));
        QCOMPARE(statesOf(states),
                 (QList<WebSocketState>{WebSocketState::disconnected, WebSocketState::reconnecting}));
        f.clock.advance(999ms);
        QCOMPARE(service.state(), WebSocketState::reconnecting);
        f.clock.advance(1ms);
        QVERIFY(waitForState(service, WebSocketState::connected));
        QCOMPARE(f.server.handshakeCount(), 2);
    }

    void disconnectCancelsPendingReconnect()
    {
        RealtimeFixture f;
        f.server.setRefuseConnections(true);
        WebSocketService service;
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::reconnecting));

        LogCapture log;
        service.send(QJsonObject{{"type", "hello"}});
        QVERIFY(log.contains(QStringLiteral("Cannot send message: not connected")));

        QCoro::waitFor(service.disconnect());
        QCOMPARE(service.state(), WebSocketState::disconnected);
        QSignalSpy states(&service, &WebSocketService::stateStream);
        f.server.setRefuseConnections(false);
        f.clock.advance(std::chrono::minutes(10));
        QTest::qWait(0);
        QVERIFY(states.isEmpty());
        QCOMPARE(f.server.handshakeCount(), 0);
    }

    void disconnectClosesTheLink()
    {
        RealtimeFixture f;
        WebSocketService service;
        QCoro::waitFor(service.connect());
        QVERIFY(waitForState(service, WebSocketState::connected));
        QVERIFY(f.server.waitForConnection());

        QCoro::waitFor(service.disconnect());
        QCOMPARE(service.state(), WebSocketState::disconnected);
        QTRY_COMPARE(f.server.connectionCount(), 0);
        // No reconnect follows a chosen close, and the ping stops.
        f.server.clearReceived();
        f.clock.advance(std::chrono::minutes(5));
        QCOMPARE(service.state(), WebSocketState::disconnected);
        QCOMPARE(f.server.handshakeCount(), 1);
    }

    void streamSwitchedOffOpensNothing()
    {
        RealtimeFixture f;
        f.store.setBool(QStringLiteral("api_websocket"), false);
        WebSocketService service;
        QSignalSpy states(&service, &WebSocketService::stateStream);
        QCoro::waitFor(service.connect());
        QCOMPARE(service.state(), WebSocketState::disconnected);
        QVERIFY(states.isEmpty());
    }

    void plainLinkToRemoteHostRefused()
    {
        RealtimeFixture f;
        f.secureStorage.values.insert(QStringLiteral("kavandor_auth_token"), QStringLiteral("secret"));
        ApiConfig::baseUrl = QStringLiteral("http://backend.example.org");
        WebSocketService service;
        LogCapture log;
        QCoro::waitFor(service.connect());
        QCOMPARE(service.state(), WebSocketState::reconnecting);
        QVERIFY(log.contains(
            QStringLiteral("WebSocket error: refusing to open ws://backend.example.org/ws/threats")));
        QVERIFY(!log.contains(QStringLiteral("secret")));
    }

    void addressLoggedWithoutUserInfo_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("logged");
        QTest::newRow("connected on loopback") << false << "WebSocket connected to ws://127.0.0.1:";
        QTest::newRow("refused plain link") << true << "refusing to open ws://backend.example.org/ws/threats";
    }
    void addressLoggedWithoutUserInfo()
    {
        QFETCH(bool, remote);
        QFETCH(QString, logged);
        RealtimeFixture f;
        QUrl base = remote ? QUrl(QStringLiteral("http://backend.example.org")) : f.server.httpBaseUrl();
        base.setUserName(QStringLiteral("ops"));
        base.setPassword(QStringLiteral("hunter2"));
        ApiConfig::baseUrl = base.toString();
        WebSocketService service;
        LogCapture log;
        QCoro::waitFor(service.connect());
        if (!remote)
            QVERIFY(waitForState(service, WebSocketState::connected));
        QVERIFY2(log.contains(logged), qPrintable(log.lines().join(u'\n')));
        QVERIFY(!log.contains(QStringLiteral("hunter2")));
        QVERIFY(!log.contains(QStringLiteral("ops@")));
    }
};

QTEST_GUILESS_MAIN(TestWebSocketService)
#include "tst_web_socket_service.moc"
