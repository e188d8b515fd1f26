#include "intelligence/threat_intelligence_manager.h"

#include "core/async.h"
#include "core/clock.h"

#include <QDebug>

#include <exception>

namespace kav::app {

ThreatIntelligenceManager::ThreatIntelligenceManager(const QString &feedBaseUrl, QObject *parent)
    : ThreatIntelligenceManager(std::make_unique<ThreatIntelligenceAPI>(feedBaseUrl),
                                std::make_unique<LocalIntelligenceCache>(), parent)
{
}

ThreatIntelligenceManager::ThreatIntelligenceManager(std::unique_ptr<ThreatIntelligenceAPI> api,
                                                     std::unique_ptr<LocalIntelligenceCache> cache,
                                                     QObject *parent)
    : QObject(parent), m_api(std::move(api)), m_cache(std::move(cache))
{
}

ThreatIntelligenceManager::~ThreatIntelligenceManager() = default;

QCoro::Task<> ThreatIntelligenceManager::initialize()
{
    qDebug().noquote() << "[ThreatIntel] Initializing...";
    m_current = m_cache->loadIntelligence();
    if (m_current)
        qDebug().noquote() << QStringLiteral("[ThreatIntel] Loaded %1 indicators from cache")
                                  .arg(m_current->totalIndicators());

    if (m_cache->needsUpdate()) {
        qDebug().noquote() << "[ThreatIntel] Cache outdated, fetching updates...";
        co_await updateIntelligence();
    }
}

QCoro::Task<> ThreatIntelligenceManager::updateIntelligence()
{
    qDebug().noquote() << "[ThreatIntel] Fetching latest intelligence...";
    try {
        ThreatIntelligenceData fetched = co_await m_api->fetchLatestIoCs();
        if (!m_current)
            m_current = std::move(fetched);
        else
            m_current->merge(fetched);
        if (!m_cache->saveIntelligence(*m_current))
            throw IntelligenceFormatError(QStringLiteral("the cache could not be saved"));
        qDebug().noquote()
            << QStringLiteral("[ThreatIntel] Updated with %1 indicators").arg(m_current->totalIndicators());
        Q_EMIT updated();
    } catch (const std::exception &error) {
        qDebug().noquote() << "[ThreatIntel] Error updating intelligence: " + QString::fromUtf8(error.what());
    }
}

ThreatIntelligenceAutoUpdater::ThreatIntelligenceAutoUpdater(ThreatIntelligenceManager &manager,
                                                             QObject *parent)
    : QObject(parent), m_manager(manager)
{
}

void ThreatIntelligenceAutoUpdater::startAutoUpdate()
{
    qDebug().noquote() << "[AutoUpdate] Starting with 6h interval";
    if (!m_timer) {
        m_timer = Clock::instance().createTimer(this);
        m_timer->setSingleShot(false);
        connect(m_timer, &ClockTimer::timeout, this, [this] {
            qDebug().noquote() << "[AutoUpdate] Running scheduled update...";
            startDetached(m_manager.updateIntelligence(), "Scheduled intelligence update");
        });
    }
    m_timer->stop();
    m_timer->start(Interval);
}

bool ThreatIntelligenceAutoUpdater::isRunning() const
{
    return m_timer && m_timer->isActive();
}

} // namespace kav::app
