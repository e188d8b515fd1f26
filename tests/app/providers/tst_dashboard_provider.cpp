// The dashboard provider against a fake backend and the real realtime stream (fed by a fake
// WebSocket server): refreshes and their cache use, live events, alerts, getters and disposal.
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/connectivity_source.h"
#include "platform/secure_storage.h"
#include "providers/dashboard_provider.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "services/realtime/connection_manager.h"
#include "services/realtime/threat_stream_service.h"
#include "services/realtime/web_socket_service.h"

#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_websocket_server.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::FakeBackend;
using kav::test::FakeResponse;
using kav::test::FakeWebSocketServer;

namespace {

const QString SummaryPath = QStringLiteral("/api/v1/stats/dashboard");
const QString StatsPath = QStringLiteral("/api/v1/stats");
const QString ProtectionPath = QStringLiteral("/api/v1/stats/protection");

QJsonObject sample(const QString &name)
{
    QFile file(qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/tests/data/api/dashboard/") +
               name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read sample %s", qPrintable(file.fileName()));
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Answers the connectivity check only when the test opens it (or at once when already open).
class GatedConnectivity final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit GatedConnectivity(ConnectivityResults results) : m_results(std::move(results)) {}

    QCoro::Task<ConnectivityResults> checkConnectivity() override
    {
        if (!m_open)
            co_await qCoro(this, &GatedConnectivity::opened);
        co_return m_results;
    }
    void close() { m_open = false; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    ConnectivityResults m_results;
    bool m_open = true;
};

QString threatFrame(const QString &value, const QString &severity)
{
    return QStringLiteral(R"({"type":"threat","data":{"type":"domain","value":"%1","severity":"%2"}})")
        .arg(value, severity);
}

QStringList valuesOf(const QList<ThreatEvent> &events)
{
    QStringList values;
    for (const ThreatEvent &event : events)
        values.append(event.value);
    return values;
}

// The value of the newest live event, or an empty text while there is none.
QString newest(const DashboardProvider &provider)
{
    const QList<ThreatEvent> events = provider.realtimeEvents();
    return events.isEmpty() ? QString() : events.first().value;
}

QStringList *g_lines = nullptr;
QtMessageHandler g_previousHandler = nullptr;
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_lines)
        g_lines->append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

class DashboardProviderTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<InMemorySecureStorage> m_secure;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeWebSocketServer> m_wsServer;
    std::unique_ptr<WebSocketService> m_webSocket;
    std::unique_ptr<GatedConnectivity> m_connectivity;
    std::unique_ptr<ThreatStreamService> m_stream;
    std::unique_ptr<ConnectionManager> m_manager;
    QStringList m_log;

    // The realtime stack over the fake WebSocket server; `network` decides whether it connects.
    void startRealtime(bool network)
    {
        m_webSocket = std::make_unique<WebSocketService>();
        m_connectivity =
            std::make_unique<GatedConnectivity>(network ? ConnectivityResults{ConnectivityType::wifi}
                                                        : ConnectivityResults{ConnectivityType::none});
        m_stream = std::make_unique<ThreatStreamService>(*m_webSocket);
        m_manager = std::make_unique<ConnectionManager>(*m_stream, *m_connectivity);
        ConnectionManager::setInstance(m_manager.get());
    }

    void serveSamples()
    {
        m_backend->on("GET", SummaryPath,
                      FakeResponse::json(sample(QStringLiteral("dashboard_summary.json"))));
        m_backend->on("GET", StatsPath, FakeResponse::json(sample(QStringLiteral("stats.json"))));
        m_backend->on("GET", ProtectionPath,
                      FakeResponse::json(sample(QStringLiteral("protection_status.json"))));
    }

    int statsRequests() const { return m_backend->count("GET", StatsPath); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_prefs.get());
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        m_secure = std::make_unique<InMemorySecureStorage>();
        SecureStorage::setInstance(m_secure.get());
        m_clock = std::make_unique<ManualClock>(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        Clock::setInstance(m_clock.get());
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->isListening());
        m_wsServer = std::make_unique<FakeWebSocketServer>();
        ApiConfig::baseUrl = m_wsServer->httpBaseUrl().toString(); // where the stream connects
        KavandorApiClient::resetInstance();
        KavandorApiClient::instance().setRetrySleep(
            [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        await(KavandorApiClient::instance().init(m_backend->baseUrl().toString()));
        startRealtime(false);
        m_log.clear();
        g_lines = &m_log;
        g_previousHandler = qInstallMessageHandler(captureLog);
    }

    void cleanup()
    {
        qInstallMessageHandler(g_previousHandler);
        g_lines = nullptr;
        ConnectionManager::setInstance(nullptr);
        m_manager.reset();
        m_stream.reset();
        m_connectivity.reset();
        m_webSocket.reset();
        KavandorApiClient::resetInstance();
        m_wsServer.reset();
        m_backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApiConfig::reset();
        Clock::setInstance(nullptr);
        m_clock.reset();
        SecureStorage::setInstance(nullptr);
        m_secure.reset();
        PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
    }

    void constructionStartsNothing()
    {
        const int timers = m_clock->activeTimerCount();
        DashboardProvider provider;
        QCOMPARE(provider.loadState(), DashboardLoadState::initial);
        QCOMPARE(dashboardLoadStateText(provider.loadState()), QStringLiteral("DashboardLoadState.initial"));
        QVERIFY(!provider.isLoading());
        QVERIFY(!provider.timeSinceRefresh());
        QCOMPARE(provider.threatsBlockedToday(), 0);
        QCOMPARE(provider.securityScore(), -1);
        QCOMPARE(provider.getThreatsBySeverity(SeverityLevel::critical), 0);
        QCOMPARE(provider.getIndicatorsByType(IndicatorType::domain), 0);
        QVERIFY(!provider.getFeatureStatus(QStringLiteral("sms")));
        QCOMPARE(provider.connectionState(), WebSocketState::disconnected);
        m_clock->advance(600s);
        QCOMPARE(m_clock->activeTimerCount(), timers);
        QCOMPARE(m_backend->requests().size(), 0);
        QCOMPARE(provider.loadState(), DashboardLoadState::initial);
    }

    void backendDownEndsLoadedWithNothing()
    {
        m_backend->setFallback([](const kav::test::RecordedRequest &) { return FakeResponse::drop(); });
        DashboardProvider provider;
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        auto refresh = provider.refresh();
        QCOMPARE(provider.loadState(), DashboardLoadState::loading);
        QCOMPARE(changed.count(), 1);
        await(refresh);

        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(changed.count(), 2);
        QVERIFY(!provider.summary());
        QVERIFY(!provider.stats());
        QVERIFY(!provider.protectionStatus());
        QVERIFY(provider.recentAlerts().isEmpty());
        QCOMPARE(provider.lastRefresh(), std::optional<QDateTime>(m_clock->now()));
        QCOMPARE(provider.timeSinceRefresh(), std::optional<QString>(QStringLiteral("Just now")));
        for (const char *line : {"Failed to fetch dashboard summary: ", "Failed to fetch threat stats: ",
                                 "Failed to fetch protection status: ", "Failed to fetch recent alerts: "})
            QVERIFY2(m_log.filter(QString::fromLatin1(line)).size() == 1, line);
    }

    void refreshWhileLoadingReturnsAtOnce()
    {
        serveSamples();
        DashboardProvider provider;
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        auto first = provider.refresh();
        QCOMPARE(provider.loadState(), DashboardLoadState::loading);

        auto second = provider.refresh();
        auto silent = provider.refresh(true);
        QVERIFY(second.isReady());
        QVERIFY(silent.isReady());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.loadState(), DashboardLoadState::loading);

        await(first);
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(m_backend->count("GET", SummaryPath), 2); // summary and the separate alerts fetch
        QCOMPARE(statsRequests(), 1);
        QCOMPARE(m_backend->count("GET", ProtectionPath), 1);
    }

    void gettersReadTheAnswers()
    {
        serveSamples();
        DashboardProvider provider;
        await(provider.refresh());
        QVERIFY(provider.summary() && provider.stats() && provider.protectionStatus());
        QCOMPARE(provider.securityScore(), 88); // 87.5, half away from zero
        QCOMPARE(provider.threatsBlockedToday(), 3);
        QCOMPARE(provider.threatsBlockedWeek(), 11);
        QCOMPARE(provider.getThreatsBySeverity(SeverityLevel::critical), 12);
        QCOMPARE(provider.getThreatsBySeverity(SeverityLevel::medium), 800);
        QCOMPARE(provider.getIndicatorsByType(IndicatorType::domain), 9000);
        QCOMPARE(provider.recentAlerts().size(), 2);
        QVERIFY(provider.getFeatureStatus(QStringLiteral("SMS")).has_value());
        QVERIFY(provider.getFeatureStatus(QStringLiteral("Web")).has_value());
        QVERIFY(!provider.getFeatureStatus(QStringLiteral("Web"))->healthy);
        QVERIFY(!provider.getFeatureStatus(QStringLiteral(" sms")));
        QVERIFY(!provider.getFeatureStatus(QStringLiteral("email")));
        QVERIFY(provider.protectionStatus()->isActive);

        m_clock->advance(61min);
        QCOMPARE(provider.timeSinceRefresh(), std::optional<QString>(QStringLiteral("1h ago")));
    }

    void visibleRefreshUsesTheCacheSilentOneDoesNot()
    {
        serveSamples();
        DashboardProvider provider;
        await(provider.refresh());
        QCOMPARE(statsRequests(), 1);

        // Pull-to-refresh 100 s later: same answers from the client's cache, nothing fetched.
        m_clock->advance(100s);
        await(provider.refresh());
        QCOMPARE(statsRequests(), 1);
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);

        // A failing statistics fetch replaces the earlier value with nothing.
        m_backend->on("GET", StatsPath, FakeResponse::json(QJsonObject{{"detail", "boom"}}, 500));
        await(provider.refresh(true));
        QCOMPARE(statsRequests(), 2 + 3); // fetched anew, then retried three times
        QVERIFY(!provider.stats());
        QVERIFY(provider.summary());
    }

    void timerRefreshesFetchFreshAnswers()
    {
        serveSamples();
        DashboardProvider provider;
        await(provider.init());
        QVERIFY(provider.isRefreshTimerActive());
        QVERIFY(m_backend->waitForRequests(4));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 1);

        // Each tick comes exactly when the cached answers of the last fetch would still be served.
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        m_clock->advance(300s);
        QCOMPARE(provider.loadState(), DashboardLoadState::refreshing);
        QCOMPARE(changed.count(), 0); // a silent refresh says nothing at its start
        QVERIFY(m_backend->waitForRequests(8));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(statsRequests(), 2);
        QCOMPARE(provider.lastRefresh(), std::optional<QDateTime>(m_clock->now()));

        m_clock->advance(300s);
        QVERIFY(m_backend->waitForRequests(12));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 3);
        QCOMPARE(m_backend->count("GET", SummaryPath), 6);
    }

    void liveEventsKeepTheNewestTwenty()
    {
        startRealtime(true);
        serveSamples();
        DashboardProvider provider;
        await(provider.init());
        QTRY_COMPARE(provider.connectionState(), WebSocketState::connected);
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        const int requestsBefore = m_backend->requests().size();

        const QList<ThreatEvent> handedOut = provider.realtimeEvents();
        for (int i = 1; i <= 21; ++i)
            m_wsServer->sendText(threatFrame(QStringLiteral("e%1").arg(i), QStringLiteral("low")));
        QTRY_COMPARE(newest(provider), QStringLiteral("e21"));

        const QList<ThreatEvent> events = provider.realtimeEvents();
        QCOMPARE(events.size(), 20);
        QCOMPARE(events.last().value, QStringLiteral("e2")); // e1 fell out
        QStringList expected;
        for (int i = 21; i >= 2; --i)
            expected.append(QStringLiteral("e%1").arg(i));
        QCOMPARE(valuesOf(events), expected);
        QVERIFY(handedOut.isEmpty()); // a list handed out earlier never changes

        // Medium and low events start no refresh; a critical one starts a silent one.
        m_wsServer->sendText(threatFrame(QStringLiteral("m"), QStringLiteral("medium")));
        QTRY_COMPARE(newest(provider), QStringLiteral("m"));
        QCOMPARE(m_backend->requests().size(), requestsBefore);
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);

        m_wsServer->sendText(threatFrame(QStringLiteral("c"), QStringLiteral("critical")));
        QTRY_COMPARE(newest(provider), QStringLiteral("c"));
        QVERIFY(m_backend->waitForRequests(requestsBefore + 4));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(provider.realtimeEvents().size(), 20);
    }

    void criticalEventWhileLoadingStartsNoSecondRefresh()
    {
        serveSamples();
        DashboardProvider provider;
        auto refresh = provider.refresh();
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        ThreatEvent event;
        event.value = QStringLiteral("x");
        event.severity = SeverityLevel::critical;
        Q_EMIT m_manager->eventStream(event); // as the stream service would pass it on
        QCOMPARE(changed.count(), 0);         // not subscribed before init
        await(provider.init());
        Q_EMIT m_manager->eventStream(event);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.realtimeEvents().size(), 1);
        await(refresh);
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 1);
    }

    void burstOfCriticalEventsCostsOneMoreRound()
    {
        serveSamples();
        DashboardProvider provider;
        await(provider.init());
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        ThreatEvent event;
        event.severity = SeverityLevel::high;
        for (int i = 0; i < 10; ++i)
            Q_EMIT m_manager->eventStream(event);
        QCOMPARE(provider.loadState(), DashboardLoadState::refreshing);
        QTRY_COMPARE(statsRequests(), 3); // the first silent refresh, then one for the rest
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QTest::qWait(50);
        QCOMPARE(statsRequests(), 3);
        QCOMPARE(provider.realtimeEvents().size(), 10);
    }

    void markAlertAsRead()
    {
        serveSamples();
        m_backend->on("POST", QStringLiteral("/api/v1/alerts/al-1/read"), FakeResponse::json(QJsonObject{}));
        DashboardProvider provider;
        await(provider.refresh());
        const QList<RecentAlert> before = provider.recentAlerts();
        QVERIFY(!before.at(0).isRead);

        QSignalSpy changed(&provider, &DashboardProvider::changed);
        await(provider.markAlertAsRead(QStringLiteral("al-1")));
        QCOMPARE(changed.count(), 1);
        QVERIFY(provider.recentAlerts().at(0).isRead);
        QCOMPARE(provider.recentAlerts().at(0).title, before.at(0).title);
        QVERIFY(provider.recentAlerts().at(1).isRead);
        QVERIFY(!before.at(0).isRead); // the earlier copy is untouched
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/alerts/al-1/read")), 1);

        const int requests = m_backend->requests().size();
        await(provider.markAlertAsRead(QStringLiteral("nope")));
        QCOMPARE(m_backend->requests().size(), requests);
        QCOMPARE(changed.count(), 1);

        // A failed request is logged; the local mark stays.
        m_backend->on("POST", QStringLiteral("/api/v1/alerts/al-2/read"),
                      FakeResponse::json(QJsonObject{}, 404));
        await(provider.markAlertAsRead(QStringLiteral("al-2")));
        QVERIFY(provider.recentAlerts().at(1).isRead);
        QCOMPARE(m_log.filter(QStringLiteral("Failed to mark alert as read: ")).size(), 1);
    }

    void deletingKeepsTheSharedConnection()
    {
        startRealtime(true);
        serveSamples();
        const int timersBefore = m_clock->activeTimerCount();
        auto provider = std::make_unique<DashboardProvider>();
        await(provider->init());
        QTRY_COMPARE(m_manager->connectionState(), WebSocketState::connected);
        QTRY_COMPARE(provider->loadState(), DashboardLoadState::loaded);
        const int timersWhileOpen = m_clock->activeTimerCount();
        QVERIFY(timersWhileOpen > timersBefore);

        provider.reset();
        QCOMPARE(m_clock->activeTimerCount(), timersWhileOpen - 1); // only its refresh timer
        QCOMPARE(m_manager->connectionState(), WebSocketState::connected);
        const int requests = m_backend->requests().size();
        m_clock->advance(300s);
        QTest::qWait(50);
        QCOMPARE(m_backend->requests().size(), requests);
        QCOMPARE(m_wsServer->connectionCount(), 1);
    }

    void deletedWhileInitialisingStopsThere()
    {
        serveSamples();
        m_connectivity->close();
        auto provider = std::make_unique<DashboardProvider>();
        auto init = provider->init();
        QVERIFY(!init.isReady());
        provider.reset();
        const int timers = m_clock->activeTimerCount();
        m_connectivity->open();
        await(init);
        QCOMPARE(m_clock->activeTimerCount(), timers + 1); // the manager's health check, nothing of ours
        QTest::qWait(50);
        QCOMPARE(m_backend->requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(DashboardProviderTest)
#include "tst_dashboard_provider.moc"
