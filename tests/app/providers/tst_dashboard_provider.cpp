// The dashboard provider against a fake backend and the real realtime stream (fed by a fake
// WebSocket server): refreshes and their cache use, live events, alerts, getters and disposal.
#include "platform/connectivity_source.h"
#include "providers/dashboard_provider.h"

#include "support/await.h"
#include "support/fake_backend.h"
#include "support/realtime_backend_fixture.h"

#include <QCoro/QCoroSignal>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::DashboardProtectionPath;
using kav::test::DashboardStatsPath;
using kav::test::DashboardSummaryPath;
using kav::test::FakeResponse;
using kav::test::RealtimeBackendFixture;

namespace {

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

class TestDashboardProvider : public QObject {
    Q_OBJECT

private:
    RealtimeBackendFixture m_env{RealtimeBackendFixture::deferred};
    QStringList m_log;

    GatedConnectivity &connectivity() { return static_cast<GatedConnectivity &>(m_env.connectivity()); }

    int statsRequests() { return m_env.backend().count("GET", DashboardStatsPath); }

private slots:
    void init()
    {
        // A connectivity check the test can hold back (see deletedWhileInitialisingStopsThere).
        kav::test::RealtimeBackendOptions options;
        options.connectivity = [](ConnectivityResults results) {
            return std::make_unique<GatedConnectivity>(std::move(results));
        };
        m_env.setUp(std::move(options));
        m_log.clear();
        g_lines = &m_log;
        g_previousHandler = qInstallMessageHandler(captureLog);
    }

    void cleanup()
    {
        qInstallMessageHandler(g_previousHandler);
        g_lines = nullptr;
        m_env.tearDown();
    }

    void constructionStartsNothing()
    {
        const int timers = m_env.clock().activeTimerCount();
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
        m_env.clock().advance(600s);
        QCOMPARE(m_env.clock().activeTimerCount(), timers);
        QCOMPARE(m_env.backend().requests().size(), 0);
        QCOMPARE(provider.loadState(), DashboardLoadState::initial);
    }

    void backendDownEndsLoadedWithNothing()
    {
        m_env.backend().setFallback([](const kav::test::RecordedRequest &) { return FakeResponse::drop(); });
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
        QCOMPARE(provider.lastRefresh(), std::optional<QDateTime>(m_env.clock().now()));
        QCOMPARE(provider.timeSinceRefresh(), std::optional<QString>(QStringLiteral("Just now")));
        // The alerts come with the summary: its one failure leaves both unknown.
        for (const char *line : {"Failed to fetch dashboard summary: ", "Failed to fetch threat stats: ",
                                 "Failed to fetch protection status: "})
            QVERIFY2(m_log.filter(QString::fromLatin1(line)).size() == 1, line);
    }

    void refreshWhileLoadingReturnsAtOnce()
    {
        m_env.serveDashboardSamples();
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
        // One summary request serves the summary and its alerts.
        QCOMPARE(m_env.backend().count("GET", DashboardSummaryPath), 1);
        QCOMPARE(statsRequests(), 1);
        QCOMPARE(m_env.backend().count("GET", DashboardProtectionPath), 1);
    }

    // A score beyond any int is no score, not whatever its cast gave.
    void outOfRangeScoreIsNoScore()
    {
        QJsonObject summary =
            kav::test::RealtimeBackendFixture::dashboardSample(QStringLiteral("dashboard_summary.json"));
        QJsonObject protection = summary.value("protection").toObject();
        protection.insert("score", 1e99);
        summary.insert("protection", protection);
        m_env.serveDashboardSamples(summary);
        DashboardProvider provider;
        await(provider.refresh());
        QVERIFY(provider.summary());
        QCOMPARE(provider.securityScore(), -1);
    }

    void gettersReadTheAnswers()
    {
        m_env.serveDashboardSamples();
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

        m_env.clock().advance(61min);
        QCOMPARE(provider.timeSinceRefresh(), std::optional<QString>(QStringLiteral("1h ago")));
    }

    void visibleRefreshUsesTheCacheSilentOneDoesNot()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.refresh());
        QCOMPARE(statsRequests(), 1);

        // Pull-to-refresh 100 s later: same answers from the client's cache, nothing fetched.
        m_env.clock().advance(100s);
        await(provider.refresh());
        QCOMPARE(statsRequests(), 1);
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);

        // A failing statistics fetch replaces the earlier value with nothing.
        m_env.backend().on("GET", DashboardStatsPath,
                           FakeResponse::json(QJsonObject{{"detail", "boom"}}, 500));
        await(provider.refresh(true));
        QCOMPARE(statsRequests(), 2 + 3); // fetched anew, then retried three times
        QVERIFY(!provider.stats());
        QVERIFY(provider.summary());
    }

    void timerRefreshesFetchFreshAnswers()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.init());
        QVERIFY(provider.isRefreshTimerActive());
        QVERIFY(m_env.backend().waitForRequests(3));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 1);

        // Each tick comes exactly when the cached answers of the last fetch would still be served.
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        m_env.clock().advance(300s);
        QCOMPARE(provider.loadState(), DashboardLoadState::refreshing);
        QCOMPARE(changed.count(), 0); // a silent refresh says nothing at its start
        QVERIFY(m_env.backend().waitForRequests(6));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(statsRequests(), 2);
        QCOMPARE(provider.lastRefresh(), std::optional<QDateTime>(m_env.clock().now()));

        m_env.clock().advance(300s);
        QVERIFY(m_env.backend().waitForRequests(9));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 3);
        QCOMPARE(m_env.backend().count("GET", DashboardSummaryPath), 3);
        QCOMPARE(m_env.backend().requests().size(), 9);
    }

    void liveEventsKeepTheNewestTwenty()
    {
        m_env.startRealtime(true);
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.init());
        QTRY_COMPARE(provider.connectionState(), WebSocketState::connected);
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        const int requestsBefore = m_env.backend().requests().size();

        const QList<ThreatEvent> handedOut = provider.realtimeEvents();
        for (int i = 1; i <= 21; ++i)
            m_env.wsServer().sendText(threatFrame(QStringLiteral("e%1").arg(i), QStringLiteral("low")));
        // The first is shown at once; the rest wait for the end of the batch interval.
        QTRY_COMPARE(m_env.stream().eventsReceived(), 21);
        QCOMPARE(newest(provider), QStringLiteral("e1"));
        QCOMPARE(provider.pendingEventCount(), 20);
        m_env.clock().advance(DashboardProvider::EventBatchInterval);
        QCOMPARE(newest(provider), QStringLiteral("e21"));
        QCOMPARE(provider.pendingEventCount(), 0);
        QCOMPARE(provider.droppedEventCount(), 0);

        const QList<ThreatEvent> events = provider.realtimeEvents();
        QCOMPARE(events.size(), 20);
        QCOMPARE(events.last().value, QStringLiteral("e2")); // e1 fell out
        QStringList expected;
        for (int i = 21; i >= 2; --i)
            expected.append(QStringLiteral("e%1").arg(i));
        QCOMPARE(valuesOf(events), expected);
        QVERIFY(handedOut.isEmpty()); // a list handed out earlier never changes

        // Medium and low events start no refresh; a critical one starts a silent one, which sends
        // each of its three requests once.
        m_env.clock().advance(DashboardProvider::EventBatchInterval); // a quiet interval
        m_env.wsServer().sendText(threatFrame(QStringLiteral("m"), QStringLiteral("medium")));
        QTRY_COMPARE(newest(provider), QStringLiteral("m"));
        QCOMPARE(m_env.backend().requests().size(), requestsBefore);
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);

        m_env.clock().advance(DashboardProvider::EventBatchInterval);
        const int summaries = m_env.backend().count("GET", DashboardSummaryPath);
        const int stats = statsRequests();
        const int protections = m_env.backend().count("GET", DashboardProtectionPath);
        m_env.wsServer().sendText(threatFrame(QStringLiteral("c"), QStringLiteral("critical")));
        QTRY_COMPARE(newest(provider), QStringLiteral("c"));
        QVERIFY(m_env.backend().waitForRequests(requestsBefore + 3));
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QTest::qWait(50);
        QCOMPARE(m_env.backend().requests().size(), requestsBefore + 3);
        QCOMPARE(m_env.backend().count("GET", DashboardSummaryPath), summaries + 1);
        QCOMPARE(statsRequests(), stats + 1);
        QCOMPARE(m_env.backend().count("GET", DashboardProtectionPath), protections + 1);
        QCOMPARE(provider.realtimeEvents().size(), 20);
    }

    void criticalEventWhileLoadingStartsNoSecondRefresh()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        auto refresh = provider.refresh();
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        ThreatEvent event;
        event.value = QStringLiteral("x");
        event.severity = SeverityLevel::critical;
        Q_EMIT m_env.manager().eventStream(event); // as the stream service would pass it on
        QCOMPARE(changed.count(), 0);              // not subscribed before init
        await(provider.init());
        Q_EMIT m_env.manager().eventStream(event);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.realtimeEvents().size(), 1);
        await(refresh);
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(statsRequests(), 1);
    }

    void burstOfCriticalEventsCostsOneMoreRound()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.init());
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        ThreatEvent event;
        event.severity = SeverityLevel::high;
        for (int i = 0; i < 10; ++i)
            Q_EMIT m_env.manager().eventStream(event);
        QCOMPARE(provider.loadState(), DashboardLoadState::refreshing);
        QCOMPARE(provider.realtimeEvents().size(), 1); // the rest come as one batch
        m_env.clock().advance(DashboardProvider::EventBatchInterval);
        QTRY_COMPARE(statsRequests(), 3); // the first silent refresh, then one for the rest
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QTest::qWait(50);
        QCOMPARE(statsRequests(), 3);
        QCOMPARE(provider.realtimeEvents().size(), 10);
    }

    void eventsBeyondTheQueueArePassedOver()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.init());
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QSignalSpy parts(&provider, &DashboardProvider::partsChanged);
        ThreatEvent event;
        event.severity = SeverityLevel::low;
        const int total = 5 * DashboardProvider::MaxPendingEvents;
        for (int i = 0; i < total; ++i) {
            event.value = QStringLiteral("e%1").arg(i);
            Q_EMIT m_env.manager().eventStream(event);
        }
        // The first at once, then a queue of the newest only, until the interval ends.
        QCOMPARE(parts.count(), 1);
        QCOMPARE(newest(provider), QStringLiteral("e0"));
        QCOMPARE(provider.pendingEventCount(), DashboardProvider::MaxPendingEvents);
        QCOMPARE(provider.droppedEventCount(), total - 1 - DashboardProvider::MaxPendingEvents);
        m_env.clock().advance(DashboardProvider::EventBatchInterval - 1ms);
        QCOMPARE(parts.count(), 1);
        m_env.clock().advance(1ms);
        QCOMPARE(parts.count(), 2);
        QCOMPARE(provider.pendingEventCount(), 0);
        QCOMPARE(newest(provider), QStringLiteral("e%1").arg(total - 1));
        QCOMPARE(provider.realtimeEvents().last().value,
                 QStringLiteral("e%1").arg(total - DashboardProvider::MaxRealtimeEvents));
        // Only the feed changed, and no refresh was asked for.
        for (const QList<QVariant> &arguments : parts)
            QCOMPARE(arguments.at(0).value<DashboardParts>(), DashboardParts(DashboardPart::events));
        QCOMPARE(provider.loadState(), DashboardLoadState::loaded);
    }

    void notificationsNameWhatChanged()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        QSignalSpy parts(&provider, &DashboardProvider::partsChanged);
        QSignalSpy changed(&provider, &DashboardProvider::changed);
        await(provider.refresh());
        QCOMPARE(parts.count(), 2);
        QCOMPARE(parts.at(0).at(0).value<DashboardParts>(), DashboardParts(DashboardPart::loadState));
        QCOMPARE(parts.at(1).at(0).value<DashboardParts>(),
                 DashboardPart::loadState | DashboardPart::protection | DashboardPart::threats |
                     DashboardPart::alerts | DashboardPart::deviceHealth | DashboardPart::refreshTime);

        // The same answers a minute later: only the refresh time moved.
        m_env.clock().advance(60s);
        await(provider.refresh(true));
        QCOMPARE(parts.last().at(0).value<DashboardParts>(), DashboardParts(DashboardPart::refreshTime));

        // Another protection status: the protection part.
        QJsonObject status =
            RealtimeBackendFixture::dashboardSample(QStringLiteral("protection_status.json"));
        status.insert(QStringLiteral("score"), 12.0);
        m_env.backend().on("GET", DashboardProtectionPath, FakeResponse::json(status));
        await(provider.refresh(true));
        QCOMPARE(parts.last().at(0).value<DashboardParts>(), DashboardParts(DashboardPart::protection));

        await(provider.markAlertAsRead(QStringLiteral("al-1")));
        QCOMPARE(parts.last().at(0).value<DashboardParts>(), DashboardParts(DashboardPart::alerts));
        QCOMPARE(changed.count(), parts.count()); // every notification also says changed()
    }

    void scanFromTheDashboard()
    {
        m_env.serveDashboardSamples();
        DashboardProvider provider;
        await(provider.refresh());
        const QDateTime backendScan = *provider.lastScanTime();
        QVERIFY(backendScan < m_env.clock().now());
        QVERIFY(!provider.lastScanResult());

        QSignalSpy parts(&provider, &DashboardProvider::partsChanged);
        provider.scanStarted();
        QVERIFY(provider.isScanRunning());
        QCOMPARE(parts.last().at(0).value<DashboardParts>(), DashboardParts(DashboardPart::scan));

        // Left early: nothing recorded, nothing fetched.
        const int requests = m_env.backend().requests().size();
        provider.scanFinished(std::nullopt, false);
        QVERIFY(!provider.isScanRunning());
        QCOMPARE(provider.lastScanTime(), std::optional<QDateTime>(backendScan));
        QTest::qWait(50);
        QCOMPARE(m_env.backend().requests().size(), requests);

        // Completed: its time (later than the backend's, which still answers the old one) and its
        // result stay after the silent refresh it starts.
        m_env.clock().advance(10min);
        provider.scanStarted();
        ScanResult result;
        result.threats = {QVariantMap{{QStringLiteral("severity"), QStringLiteral("HIGH")}},
                          QVariantMap{{QStringLiteral("severity"), QStringLiteral("LOW")}}};
        provider.scanFinished(result, true);
        QCOMPARE(provider.lastScanTime(), std::optional<QDateTime>(m_env.clock().now()));
        QCOMPARE(provider.lastScanResult(), std::optional<QString>(QStringLiteral("2 threats found")));
        QTRY_COMPARE(statsRequests(), 2);
        QTRY_COMPARE(provider.loadState(), DashboardLoadState::loaded);
        QCOMPARE(provider.lastScanTime(), std::optional<QDateTime>(m_env.clock().now()));

        // Completed without a result of its own: the time only; a clean scan, and one with stages
        // not run, say so.
        provider.scanFinished(std::nullopt, true);
        QVERIFY(!provider.lastScanResult());
        provider.scanFinished(ScanResult{}, true);
        QCOMPARE(provider.lastScanResult(),
                 std::optional<QString>(QStringLiteral("You're protected \u2014 no threats found")));
        ScanResult partial;
        partial.notRun = {QStringLiteral("Memory")};
        provider.scanFinished(partial, true);
        QCOMPARE(provider.lastScanResult(),
                 std::optional<QString>(QStringLiteral("No threats found in the checks we ran")));
    }

    void markAlertAsRead()
    {
        m_env.serveDashboardSamples();
        m_env.backend().on("POST", QStringLiteral("/api/v1/alerts/al-1/read"),
                           FakeResponse::json(QJsonObject{}));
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
        QCOMPARE(m_env.backend().count("POST", QStringLiteral("/api/v1/alerts/al-1/read")), 1);

        const int requests = m_env.backend().requests().size();
        await(provider.markAlertAsRead(QStringLiteral("nope")));
        QCOMPARE(m_env.backend().requests().size(), requests);
        QCOMPARE(changed.count(), 1);

        // A failed request is logged; the local mark stays.
        m_env.backend().on("POST", QStringLiteral("/api/v1/alerts/al-2/read"),
                           FakeResponse::json(QJsonObject{}, 404));
        await(provider.markAlertAsRead(QStringLiteral("al-2")));
        QVERIFY(provider.recentAlerts().at(1).isRead);
        QCOMPARE(m_log.filter(QStringLiteral("Failed to mark alert as read: ")).size(), 1);
    }

    void deletingKeepsTheSharedConnection()
    {
        m_env.startRealtime(true);
        m_env.serveDashboardSamples();
        const int timersBefore = m_env.clock().activeTimerCount();
        auto provider = std::make_unique<DashboardProvider>();
        await(provider->init());
        QTRY_COMPARE(m_env.manager().connectionState(), WebSocketState::connected);
        QTRY_COMPARE(provider->loadState(), DashboardLoadState::loaded);
        const int timersWhileOpen = m_env.clock().activeTimerCount();
        QVERIFY(timersWhileOpen > timersBefore);

        provider.reset();
        QCOMPARE(m_env.clock().activeTimerCount(), timersWhileOpen - 1); // only its refresh timer
        QCOMPARE(m_env.manager().connectionState(), WebSocketState::connected);
        const int requests = m_env.backend().requests().size();
        m_env.clock().advance(300s);
        QTest::qWait(50);
        QCOMPARE(m_env.backend().requests().size(), requests);
        QCOMPARE(m_env.wsServer().connectionCount(), 1);
    }

    void deletedWhileInitialisingStopsThere()
    {
        m_env.serveDashboardSamples();
        connectivity().close();
        auto provider = std::make_unique<DashboardProvider>();
        auto init = provider->init();
        QVERIFY(!init.isReady());
        provider.reset();
        const int timers = m_env.clock().activeTimerCount();
        connectivity().open();
        await(init);
        QCOMPARE(m_env.clock().activeTimerCount(), timers + 1); // the manager's health check, nothing of ours
        QTest::qWait(50);
        QCOMPARE(m_env.backend().requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDashboardProvider)
#include "tst_dashboard_provider.moc"
