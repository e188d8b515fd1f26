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
#include <utility>

namespace kav::app {

namespace {

bool isSevere(const ThreatEvent &event)
{
    return event.severity == SeverityLevel::critical || event.severity == SeverityLevel::high;
}

// What each card of the dashboard reads, as the parts compare them.
std::optional<ProtectionOverview> protectionOf(const std::optional<DashboardSummary> &summary)
{
    return summary ? std::optional<ProtectionOverview>(summary->protection) : std::nullopt;
}

std::optional<ThreatOverview> threatsOf(const std::optional<DashboardSummary> &summary)
{
    return summary ? std::optional<ThreatOverview>(summary->threats) : std::nullopt;
}

std::optional<DeviceHealthStatus> healthOf(const std::optional<DashboardSummary> &summary)
{
    return summary ? summary->deviceHealth : std::nullopt;
}

// "You're protected — no threats found", "No threats found in the checks we ran", "2 threats found".
QString scanResultText(const ScanResult &result)
{
    const qsizetype found = result.threats.size();
    if (found > 0)
        return QString::number(found) +
               (found == 1 ? QStringLiteral(" threat found") : QStringLiteral(" threats found"));
    if (!result.notRun.isEmpty())
        return QStringLiteral("No threats found in the checks we ran");
    return QStringLiteral("You're protected \u2014 no threats found");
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
        notify(DashboardPart::loadState);

    // Started together (a task runs as soon as it is created), then awaited one by one. The recent
    // alerts come with the summary: one request serves both.
    KavandorApiClient &api = KavandorApiClient::instance();
    auto summaryTask = softFetch(api.getDashboardSummary(silent), "Failed to fetch dashboard summary: ");
    auto statsTask = softFetch(api.getStats(silent), "Failed to fetch threat stats: ");
    auto protectionTask = softFetch(api.getProtectionStatus(silent), "Failed to fetch protection status: ");
    std::optional<DashboardSummary> summary = co_await summaryTask;
    std::optional<ThreatStats> stats = co_await statsTask;
    std::optional<ProtectionStatus> protection = co_await protectionTask;

    if (!self)
        co_return;
    DashboardParts parts = silent ? DashboardParts() : DashboardParts(DashboardPart::loadState);
    try {
        QList<RecentAlert> alerts = summary ? summary->recentAlerts : QList<RecentAlert>{};
        if (protectionOf(summary) != protectionOf(m_summary) || protection != m_protectionStatus)
            parts |= DashboardPart::protection;
        if (stats != m_stats || threatsOf(summary) != threatsOf(m_summary))
            parts |= DashboardPart::threats;
        if (summary.has_value() != m_summary.has_value() || alerts != m_recentAlerts)
            parts |= DashboardPart::alerts;
        if (healthOf(summary) != healthOf(m_summary))
            parts |= DashboardPart::deviceHealth;
        const QDateTime now = Clock::instance().now();
        if (m_lastRefresh != now)
            parts |= DashboardPart::refreshTime;
        m_summary = std::move(summary);
        m_stats = std::move(stats);
        m_protectionStatus = std::move(protection);
        m_recentAlerts = std::move(alerts);
        m_loadState = DashboardLoadState::loaded;
        m_lastRefresh = now;
    } catch (...) {
        m_loadState = DashboardLoadState::error;
        parts = kAllDashboardParts;
        logFailure("Dashboard refresh error: ", std::current_exception());
    }
    if (silent)
        m_silentRunning = false;
    notify(parts);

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
    notify(DashboardPart::alerts);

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

void DashboardProvider::notify(DashboardParts parts)
{
    Q_EMIT partsChanged(parts);
    Q_EMIT changed();
}

void DashboardProvider::onEvent(const ThreatEvent &event)
{
    if (m_pendingEvents.size() >= MaxPendingEvents) {
        m_pendingEvents.removeFirst(); // it would fall out of the feed at once
        ++m_droppedEvents;
    }
    m_pendingEvents.append(event);
    m_pendingSevere = m_pendingSevere || isSevere(event);

    if (!m_batchTimer) {
        m_batchTimer = Clock::instance().createTimer(this);
        m_batchTimer->setSingleShot(true);
        QObject::connect(m_batchTimer, &ClockTimer::timeout, this, &DashboardProvider::applyPendingEvents);
    }
    if (!m_batchTimer->isActive())
        applyPendingEvents();
}

void DashboardProvider::applyPendingEvents()
{
    if (m_pendingEvents.isEmpty())
        return; // a quiet interval: the next event is shown at once

    QList<ThreatEvent> events;
    events.reserve(MaxRealtimeEvents);
    for (auto it = m_pendingEvents.crbegin(); it != m_pendingEvents.crend(); ++it)
        events.append(*it);
    events.append(m_realtimeEvents.first(
        std::min<qsizetype>(m_realtimeEvents.size(), MaxRealtimeEvents - events.size())));
    m_realtimeEvents = std::move(events);
    m_pendingEvents.clear();
    const bool severe = std::exchange(m_pendingSevere, false);

    m_batchTimer->start(EventBatchInterval);
    if (severe)
        startSilentRefresh();
    notify(DashboardPart::events);
}

void DashboardProvider::onState(WebSocketState state)
{
    m_connectionState = state;
    notify(DashboardPart::connection);
}

void DashboardProvider::scanStarted()
{
    m_scanRunning = true;
    notify(DashboardPart::scan);
}

void DashboardProvider::scanFinished(std::optional<ScanResult> result, bool completed)
{
    m_scanRunning = false;
    if (completed) {
        m_localLastScan = Clock::instance().now();
        m_lastScanResult = result ? std::optional<QString>(scanResultText(*result)) : std::nullopt;
    }
    notify(DashboardPart::scan);
    if (completed)
        startSilentRefresh();
}

std::optional<QDateTime> DashboardProvider::lastScanTime() const
{
    std::optional<QDateTime> backend;
    if (m_summary)
        backend = m_summary->protection.lastScan;
    if (!m_localLastScan)
        return backend;
    if (!backend)
        return m_localLastScan;
    return std::max(*backend, *m_localLastScan);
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
