#include "providers/dashboard_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/soft_fetch.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"
#include "services/realtime/connection_manager.h"
#include "utils/relative_time.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kav::app {

namespace {

QCoro::Task<QList<RecentAlert>> fetchRecentAlerts(bool forceRefresh)
{
    const std::optional<DashboardSummary> summary = co_await softFetch(
        KavandorApiClient::instance().getDashboardSummary(forceRefresh), "Failed to fetch recent alerts: ");
    co_return summary ? summary->recentAlerts : QList<RecentAlert>{};
}

} // namespace

QString dashboardLoadStateText(DashboardLoadState state)
{
    const char *name = "initial";
    switch (state) {
    case DashboardLoadState::initial:
        name = "initial";
        break;
    case DashboardLoadState::loading:
        name = "loading";
        break;
    case DashboardLoadState::loaded:
        name = "loaded";
        break;
    case DashboardLoadState::error:
        name = "error";
        break;
    case DashboardLoadState::refreshing:
        name = "refreshing";
        break;
    }
    return QStringLiteral("DashboardLoadState.") + QString::fromLatin1(name);
}

DashboardProvider::DashboardProvider(QObject *parent)
    : QObject(parent), m_manager(&ConnectionManager::instance())
{
    KavandorApiClient::instance(); // created on first use, like the manager
}

DashboardProvider::~DashboardProvider()
{
    // The timer and both subscriptions end with this object; the shared connection stays open.
    stopRefreshTimer();
    QObject::disconnect(m_eventSubscription);
    QObject::disconnect(m_stateSubscription);
}

QCoro::Task<> DashboardProvider::init()
{
    QPointer<DashboardProvider> self(this);
    ConnectionManager *manager = m_manager;
    const int generation = ++m_initGeneration;

    co_await manager->init();
    if (!self || generation != m_initGeneration)
        co_return; // deleted (or initialised again) while the manager was starting

    QObject::disconnect(m_eventSubscription);
    QObject::disconnect(m_stateSubscription);
    m_eventSubscription =
        QObject::connect(manager, &ConnectionManager::eventStream, this, &DashboardProvider::onEvent);
    m_stateSubscription =
        QObject::connect(manager, &ConnectionManager::stateStream, this, &DashboardProvider::onState);
    m_connectionState = manager->connectionState();

    startDetached(refresh(), "Dashboard refresh");
    if (self)
        startRefreshTimer();
}

QCoro::Task<> DashboardProvider::refresh(bool silent)
{
    if (m_loadState == DashboardLoadState::loading)
        co_return;
    if (silent && m_silentRunning) {
        m_silentQueued = true;
        co_return;
    }

    QPointer<DashboardProvider> self(this);
    m_loadState = silent ? DashboardLoadState::refreshing : DashboardLoadState::loading;
    if (silent)
        m_silentRunning = true;
    else
        Q_EMIT changed();

    // Started together (a task runs as soon as it is created), then awaited one by one.
    KavandorApiClient &api = KavandorApiClient::instance();
    auto summaryTask = softFetch(api.getDashboardSummary(silent), "Failed to fetch dashboard summary: ");
    auto statsTask = softFetch(api.getStats(silent), "Failed to fetch threat stats: ");
    auto protectionTask = softFetch(api.getProtectionStatus(silent), "Failed to fetch protection status: ");
    auto alertsTask = fetchRecentAlerts(silent);
    std::optional<DashboardSummary> summary = co_await summaryTask;
    std::optional<ThreatStats> stats = co_await statsTask;
    std::optional<ProtectionStatus> protection = co_await protectionTask;
    QList<RecentAlert> alerts = co_await alertsTask;

    if (!self)
        co_return;
    try {
        m_summary = std::move(summary);
        m_stats = std::move(stats);
        m_protectionStatus = std::move(protection);
        m_recentAlerts = std::move(alerts);
        m_loadState = DashboardLoadState::loaded;
        m_lastRefresh = Clock::instance().now();
    } catch (...) {
        m_loadState = DashboardLoadState::error;
        logFailure("Dashboard refresh error: ", std::current_exception());
    }
    if (silent)
        m_silentRunning = false;
    Q_EMIT changed();

    if (self && silent && m_silentQueued) {
        m_silentQueued = false;
        startSilentRefresh();
    }
}

QCoro::Task<> DashboardProvider::connectRealtime()
{
    co_await m_manager->connect();
}

QCoro::Task<> DashboardProvider::disconnectRealtime()
{
    co_await m_manager->disconnect();
}

QCoro::Task<> DashboardProvider::markAlertAsRead(QString alertId)
{
    const auto found = std::find_if(m_recentAlerts.cbegin(), m_recentAlerts.cend(),
                                    [&](const RecentAlert &alert) { return alert.id == alertId; });
    if (found == m_recentAlerts.cend())
        co_return;

    QList<RecentAlert> marked = m_recentAlerts;
    marked[found - m_recentAlerts.cbegin()].isRead = true;
    m_recentAlerts = std::move(marked);
    Q_EMIT changed();

    try {
        co_await KavandorApiClient::instance().markAlertAsRead(alertId);
    } catch (...) {
        logFailure("Failed to mark alert as read: ", std::current_exception());
    }
}

bool DashboardProvider::isLoading() const
{
    return m_loadState == DashboardLoadState::loading || m_loadState == DashboardLoadState::refreshing;
}

ConnectionHealth DashboardProvider::connectionHealth() const
{
    return m_manager->getConnectionHealth();
}

std::optional<QString> DashboardProvider::timeSinceRefresh() const
{
    if (!m_lastRefresh)
        return std::nullopt;
    return formatTimeAgo(*m_lastRefresh, Clock::instance().now());
}

int DashboardProvider::securityScore() const
{
    if (!m_summary || !m_summary->protection.available)
        return -1;
    // Half away from zero; a wire score no int can hold is no score (its conversion was undefined).
    return json::toInteger(std::round(m_summary->protection.score)).value_or(-1);
}

qint64 DashboardProvider::threatsBlockedToday() const
{
    return m_summary ? m_summary->threats.threatsDetectedToday : 0;
}

qint64 DashboardProvider::threatsBlockedWeek() const
{
    return m_summary ? m_summary->threats.threatsDetectedWeek : 0;
}

std::optional<FeatureStatus> DashboardProvider::getFeatureStatus(const QString &name) const
{
    if (!m_summary)
        return std::nullopt;
    const ProtectionOverview &protection = m_summary->protection;
    const QString key = name.toLower();
    if (key == u"sms")
        return protection.sms;
    if (key == u"web")
        return protection.web;
    if (key == u"app")
        return protection.app;
    if (key == u"network")
        return protection.network;
    if (key == u"vpn")
        return protection.vpn;
    return std::nullopt;
}

qint64 DashboardProvider::getIndicatorsByType(IndicatorType type) const
{
    return m_stats ? m_stats->getCountByType(type) : 0;
}

qint64 DashboardProvider::getThreatsBySeverity(SeverityLevel level) const
{
    return m_stats ? m_stats->getCountBySeverity(level) : 0;
}

bool DashboardProvider::isRefreshTimerActive() const
{
    return m_refreshTimer && m_refreshTimer->isActive();
}

void DashboardProvider::onEvent(const ThreatEvent &event)
{
    QList<ThreatEvent> events;
    events.reserve(MaxRealtimeEvents);
    events.append(event);
    events.append(
        m_realtimeEvents.first(std::min<qsizetype>(m_realtimeEvents.size(), MaxRealtimeEvents - 1)));
    m_realtimeEvents = std::move(events);

    if (event.severity == SeverityLevel::critical || event.severity == SeverityLevel::high)
        startSilentRefresh();
    Q_EMIT changed();
}

void DashboardProvider::onState(WebSocketState state)
{
    m_connectionState = state;
    Q_EMIT changed();
}

void DashboardProvider::startRefreshTimer()
{
    stopRefreshTimer();
    m_refreshTimer = Clock::instance().createTimer(this);
    m_refreshTimer->setSingleShot(false);
    QObject::connect(m_refreshTimer, &ClockTimer::timeout, this, &DashboardProvider::startSilentRefresh);
    m_refreshTimer->start(RefreshInterval);
}

void DashboardProvider::stopRefreshTimer()
{
    if (!m_refreshTimer)
        return;
    m_refreshTimer->stop();
    delete m_refreshTimer;
    m_refreshTimer = nullptr;
}

void DashboardProvider::startSilentRefresh()
{
    startDetached(refresh(true), "Dashboard silent refresh");
}

} // namespace kav::app
