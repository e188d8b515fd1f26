#pragma once
// The state behind the dashboard and the Security Center: the dashboard summary, the indicator
// statistics, the protection status and the recent alerts from the backend, plus the realtime
// stream's state and its last 20 live events. Refreshes itself silently every 300 s and whenever a
// critical or high live event arrives.
//
// Every instance is independent: the root keeps one that is never initialised (refreshed only on
// request), the dashboard and the Security Center each own one that they initialise and delete.
// All share the process-wide backend client and realtime ConnectionManager; deleting a provider ends
// its timer and subscriptions but never closes the shared connection.
//
// Silent refreshes always fetch from the backend, skipping the client's response cache: the cache
// keeps these answers exactly as long as the refresh period, so otherwise every other timer tick
// would show the previous answers again. A silent refresh asked for while another silent one runs is
// queued and runs once after it (a burst of live events costs at most one further round of requests).
// Visible refreshes (first load, pull-to-refresh) may be served from the cache.
#include "models/api/dashboard_models.h"
#include "models/security/scan_finding.h"
#include "services/realtime/connection_health.h"
#include "services/realtime/threat_event.h"
#include "services/realtime/websocket_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

namespace kav::app {

class ClockTimer;
class ConnectionManager;

// In this order.
enum class DashboardLoadState { initial, loading, loaded, error, refreshing };

// The parts of the provider's state a notification may have changed.
enum class DashboardPart : unsigned {
    loadState = 1u << 0,    // a visible refresh started or ended
    protection = 1u << 1,   // the summary's protection section or the protection status
    threats = 1u << 2,      // the statistics or the summary's threat section
    alerts = 1u << 3,       // the recent alerts, or whether they are known
    deviceHealth = 1u << 4, // the summary's device health
    refreshTime = 1u << 5,  // the time of the last refresh
    events = 1u << 6,       // the live events
    connection = 1u << 7,   // the realtime link's state
    scan = 1u << 8,         // the dashboard's own device scan
};
Q_DECLARE_FLAGS(DashboardParts, DashboardPart)
Q_DECLARE_OPERATORS_FOR_FLAGS(DashboardParts)
inline constexpr DashboardParts kAllDashboardParts = DashboardParts::fromInt(0x1ff);

// "DashboardLoadState." followed by the member's name.
QString dashboardLoadStateText(DashboardLoadState state);

class DashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRealtimeEvents = 20;
    static constexpr int MaxPendingEvents = MaxRealtimeEvents;
    static constexpr std::chrono::milliseconds EventBatchInterval{250};
    static constexpr std::chrono::milliseconds RefreshInterval{300000};

    // No request, subscription or timer yet.
    explicit DashboardProvider(QObject *parent = nullptr);
    ~DashboardProvider() override;

    // Initialises the connection manager (failing with its error, the provider then stays as
    // constructed), follows its events and states, starts a first refresh without waiting for it
    // and starts the 300 s silent refresh. Deleting the provider while this waits stops it there.
    QCoro::Task<> init();
    // A visible refresh (loading, notified at its start) or a silent one (refreshing, not notified
    // at its start). Returns at once while a visible refresh is loading. Fetches the four answers
    // together; a fetch that fails leaves its value null (alerts: empty) and never fails the refresh.
    QCoro::Task<> refresh(bool silent = false);
    QCoro::Task<> connectRealtime();
    QCoro::Task<> disconnectRealtime();
    // Marks the listed alert read at once, then tells the backend; an unlisted id sends nothing and
    // a failed request is only logged.
    QCoro::Task<> markAlertAsRead(QString alertId);

    DashboardLoadState loadState() const { return m_loadState; }
    bool isLoading() const;
    const std::optional<DashboardSummary> &summary() const { return m_summary; }
    const std::optional<ThreatStats> &stats() const { return m_stats; }
    const std::optional<ProtectionStatus> &protectionStatus() const { return m_protectionStatus; }
    const std::optional<QDateTime> &lastRefresh() const { return m_lastRefresh; }
    WebSocketState connectionState() const { return m_connectionState; }
    // Copies: a list handed out never changes under its reader.
    QList<RecentAlert> recentAlerts() const { return m_recentAlerts; }
    QList<ThreatEvent> realtimeEvents() const { return m_realtimeEvents; } // newest first
    // Live events received but not shown yet (at most MaxPendingEvents), and how many were passed
    // over because newer ones filled the queue.
    int pendingEventCount() const { return int(m_pendingEvents.size()); }
    qint64 droppedEventCount() const { return m_droppedEvents; }
    // A fresh snapshot from the connection manager.
    ConnectionHealth connectionHealth() const;
    // "Just now", "5m ago", ... since the last successful refresh; none before the first one.
    std::optional<QString> timeSinceRefresh() const;
    // The summary's protection score rounded to a whole number (halves away from zero); -1 without a
    // summary or when its protection section is the unavailable form.
    int securityScore() const;
    qint64 threatsBlockedToday() const;
    qint64 threatsBlockedWeek() const;
    // "sms", "web", "app", "network" or "vpn" (compared after lower-casing, nothing trimmed); none
    // for any other name or without a summary.
    std::optional<FeatureStatus> getFeatureStatus(const QString &name) const;
    qint64 getIndicatorsByType(IndicatorType type) const;
    qint64 getThreatsBySeverity(SeverityLevel level) const;

    bool isRefreshTimerActive() const;

    // The device scan started from the dashboard: running from scanStarted() until scanFinished().
    // A scan that ran to its end brings its result (or only its end, when the page that showed it
    // gave no result of its own) and a silent refresh; none means it was left early or could not run.
    void scanStarted();
    void scanFinished(std::optional<ScanResult> result, bool completed);
    bool isScanRunning() const { return m_scanRunning; }
    // The later of the backend's last scan and the end of the latest scan run here; none without
    // either.
    std::optional<QDateTime> lastScanTime() const;
    // What the latest scan run here found ("2 threats found", ...); none before one ended with its
    // result.
    std::optional<QString> lastScanResult() const { return m_lastScanResult; }

Q_SIGNALS:
    // What the next changed() changes.
    void partsChanged(kav::app::DashboardParts parts);
    void changed();

private:
    void notify(DashboardParts parts);
    void onEvent(const ThreatEvent &event);
    void applyPendingEvents();
    void onState(WebSocketState state);
    void startRefreshTimer();
    void stopRefreshTimer();
    void startSilentRefresh();

    DashboardLoadState m_loadState = DashboardLoadState::initial;
    std::optional<QDateTime> m_lastRefresh;
    std::optional<DashboardSummary> m_summary;
    std::optional<ThreatStats> m_stats;
    std::optional<ProtectionStatus> m_protectionStatus;
    QList<RecentAlert> m_recentAlerts;
    QList<ThreatEvent> m_realtimeEvents;
    QList<ThreatEvent> m_pendingEvents; // oldest first
    bool m_pendingSevere = false;
    qint64 m_droppedEvents = 0;
    ClockTimer *m_batchTimer = nullptr; // runs for EventBatchInterval after each shown batch
    bool m_scanRunning = false;
    std::optional<QDateTime> m_localLastScan;
    std::optional<QString> m_lastScanResult;
    QMetaObject::Connection m_eventSubscription;
    QMetaObject::Connection m_stateSubscription;
    WebSocketState m_connectionState = WebSocketState::disconnected;
    ConnectionManager *m_manager;
    ClockTimer *m_refreshTimer = nullptr;
    bool m_silentRunning = false;
    bool m_silentQueued = false;
    int m_initGeneration = 0; // bumped by each init, so an init overtaken by a later one stops
};

} // namespace kav::app
