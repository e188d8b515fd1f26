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

// "DashboardLoadState." followed by the member's name.
QString dashboardLoadStateText(DashboardLoadState state);

class DashboardProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxRealtimeEvents = 20;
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

Q_SIGNALS:
    void changed();

private:
    void onEvent(const ThreatEvent &event);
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
