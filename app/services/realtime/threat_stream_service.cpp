#include "services/realtime/threat_stream_service.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "services/realtime/realtime_log.h"

#include <exception>
#include <utility>

namespace kav::app {

namespace {
ThreatStreamService *g_installedService = nullptr;
} // namespace

ThreatStreamService::ThreatStreamService(WebSocketService &webSocket, QObject *parent)
    : QObject(parent), m_webSocket(webSocket)
{
    QObject::connect(&m_webSocket, &WebSocketService::messageStream, this, [this](const ThreatEvent &event) {
        if (m_counting)
            countEvent(event);
        Q_EMIT eventStream(event);
    });
    QObject::connect(&m_webSocket, &WebSocketService::stateStream, this, &ThreatStreamService::stateStream);
}

ThreatStreamService &ThreatStreamService::instance()
{
    if (g_installedService)
        return *g_installedService;
    static ThreatStreamService *service = new ThreatStreamService(WebSocketService::instance());
    return *service;
}

void ThreatStreamService::setInstance(ThreatStreamService *service)
{
    g_installedService = service;
}

QCoro::Task<> ThreatStreamService::init()
{
    const PreferenceStore &store = PreferenceStore::instance();
    const qint64 received = store.getInt(EventsReceivedKey).value_or(0);
    const qint64 critical = store.getInt(CriticalEventsKey).value_or(0);
    m_eventsReceived = received;
    m_criticalEvents = critical;
    m_counting = true;
    co_return;
}

QCoro::Task<> ThreatStreamService::connect()
{
    co_await m_webSocket.connect();
}

QCoro::Task<> ThreatStreamService::disconnect()
{
    co_await m_webSocket.disconnect();
}

void ThreatStreamService::countEvent(const ThreatEvent &event)
{
    ++m_eventsReceived;
    m_lastEventTime = Clock::instance().now();
    if (event.severity == SeverityLevel::critical || event.severity == SeverityLevel::high)
        ++m_criticalEvents;
    if (m_eventsReceived % PersistEvery == 0)
        persistSoon();
}

void ThreatStreamService::persistSoon()
{
    if (!m_persistTimer) {
        m_persistTimer = Clock::instance().createTimer(this);
        m_persistTimer->setSingleShot(true);
        QObject::connect(m_persistTimer, &ClockTimer::timeout, this, [this] {
            if (std::exchange(m_persistDue, false))
                persistSoon();
        });
    }
    if (m_persistTimer->isActive()) {
        m_persistDue = true; // a burst of events: written once the interval ends
        return;
    }
    persistStats();
    m_persistTimer->start(PersistInterval);
}

void ThreatStreamService::persistStats()
{
    // Both counters in one write (a burst of events writes every tenth event); a failed write keeps
    // the in-memory counters going.
    try {
        PreferenceStore &store = PreferenceStore::instance();
        PreferenceStore::Batch batch = store.batch();
        store.setInt(EventsReceivedKey, m_eventsReceived);
        store.setInt(CriticalEventsKey, m_criticalEvents);
        if (!batch.commit()) {
            qCDebug(lcThreatStream).noquote()
                << "Error persisting stats: the preference file could not be written (" + store.filePath() +
                       ")";
        }
    } catch (const std::exception &error) {
        qCDebug(lcThreatStream).noquote() << "Error persisting stats: " + QString::fromUtf8(error.what());
    }
}

} // namespace kav::app
