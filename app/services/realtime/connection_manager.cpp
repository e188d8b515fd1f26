#include "services/realtime/connection_manager.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/preference_store.h"
#include "services/realtime/realtime_log.h"

#include <QStringList>

#include <exception>

namespace kav::app {

namespace {

ConnectionManager *g_installedManager = nullptr;

QString describe(const ConnectivityResults &results)
{
    QStringList names;
    for (ConnectivityType type : results)
        names.append(connectivityTypeName(type));
    return u'[' + names.join(QStringLiteral(", ")) + u']';
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ConnectionManager::ConnectionManager(ThreatStreamService &streamService, ConnectivitySource &connectivity,
                                     QObject *parent)
    : QObject(parent), m_streamService(streamService), m_connectivity(connectivity)
{
    QObject::connect(&m_streamService, &ThreatStreamService::stateStream, this,
                     &ConnectionManager::stateStream);
    QObject::connect(&m_streamService, &ThreatStreamService::eventStream, this,
                     &ConnectionManager::eventStream);
}

ConnectionManager &ConnectionManager::instance()
{
    if (g_installedManager)
        return *g_installedManager;
    static ConnectionManager *manager = [] {
        WebSocketService::instance(); // the socket first, then the services over it
        return new ConnectionManager(ThreatStreamService::instance(), ConnectivitySource::instance());
    }();
    return *manager;
}

void ConnectionManager::setInstance(ConnectionManager *manager)
{
    g_installedManager = manager;
}

QCoro::Task<> ConnectionManager::init()
{
    if (m_initialized || m_initializing)
        co_return;
    m_initializing = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_initializing};

    try {
        m_autoConnect = PreferenceStore::instance().getBool(AutoConnectKey).value_or(true);
    } catch (const std::exception &error) {
        m_autoConnect = true;
        qCDebug(lcConnection).noquote()
            << "Cannot read" << AutoConnectKey << "- connecting automatically:" << error.what();
    }

    co_await m_streamService.init();

    if (!m_listening) {
        m_listening = true;
        QObject::connect(&m_connectivity, &ConnectivitySource::connectivityChanged, this,
                         &ConnectionManager::onConnectivityChanged);
    }
    try {
        m_connectivityResults = co_await m_connectivity.checkConnectivity();
    } catch (const std::exception &error) {
        // The platform cannot tell: let the socket find out rather than keep the stream off for good.
        qCDebug(lcConnection).noquote() << "Connectivity check failed, assuming a network:" << error.what();
        m_connectivityResults = {ConnectivityType::other};
    }

    if (!m_healthCheckTimer) {
        m_healthCheckTimer = Clock::instance().createTimer(this);
        m_healthCheckTimer->setSingleShot(false);
        QObject::connect(m_healthCheckTimer, &ClockTimer::timeout, this, &ConnectionManager::runHealthCheck);
    }
    m_healthCheckTimer->stop();
    m_healthCheckTimer->start(HealthCheckInterval);

    m_initialized = true;

    if (m_autoConnect && hasNetwork(m_connectivityResults))
        connectInBackground("Auto-connect failed: ");
}

QCoro::Task<> ConnectionManager::connect()
{
    m_userDisconnected = false;
    co_await connectIfNetwork();
}

QCoro::Task<> ConnectionManager::connectIfNetwork()
{
    if (!hasNetwork(m_connectivityResults)) {
        qCDebug(lcConnection) << "No network connection available";
        co_return;
    }
    co_await m_streamService.connect();
}

QCoro::Task<> ConnectionManager::disconnect()
{
    m_userDisconnected = true;
    co_await m_streamService.disconnect();
}

void ConnectionManager::connectInBackground(const char *failurePrefix)
{
    auto attempt = [](ConnectionManager *self, QString prefix) -> QCoro::Task<> {
        try {
            co_await self->connectIfNetwork();
        } catch (const std::exception &error) {
            qCDebug(lcConnection).noquote() << prefix + QString::fromUtf8(error.what());
        }
    };
    startDetached(attempt(this, QString::fromLatin1(failurePrefix)), "Realtime stream connect");
}

void ConnectionManager::onConnectivityChanged(const ConnectivityResults &results)
{
    const bool had = hasNetwork(m_connectivityResults);
    m_connectivityResults = results;
    const bool has = hasNetwork(m_connectivityResults);
    qCDebug(lcConnection).noquote() << QStringLiteral("Connectivity changed: %1 (had: %2, has: %3)")
                                           .arg(describe(results), boolText(had), boolText(has));

    if (!had && has && m_autoConnect) {
        if (m_userDisconnected) {
            qCDebug(lcConnection) << "Network restored; the stream stays closed until it is connected again";
            return;
        }
        qCDebug(lcConnection) << "Network restored, reconnecting...";
        connectInBackground("Reconnect failed: ");
    } else if (had && !has) {
        // The stream stays as it is: the WebSocket notices the loss itself.
        qCDebug(lcConnection) << "Network lost";
    }
}

void ConnectionManager::runHealthCheck()
{
    m_lastHealthCheck = Clock::instance().now();
    // A user's explicit disconnect stands until the next explicit connect.
    if (!m_autoConnect || m_userDisconnected || !hasNetwork(m_connectivityResults) || isConnected())
        return;
    const WebSocketState state = connectionState();
    if (state != WebSocketState::connecting && state != WebSocketState::reconnecting) {
        qCDebug(lcConnection) << "Health check: should be connected but not, reconnecting...";
        connectInBackground("Health check reconnect failed: ");
    }
}

ConnectionHealth ConnectionManager::getConnectionHealth() const
{
    ConnectionHealth health;
    health.state = connectionState();
    health.isConnected = health.state == WebSocketState::connected;
    health.hasNetwork = hasNetwork(m_connectivityResults);
    health.connectivityResults = m_connectivityResults;
    health.lastHealthCheck = m_lastHealthCheck;
    health.eventsReceived = m_streamService.eventsReceived();
    health.lastEventTime = m_streamService.lastEventTime();
    return health;
}

} // namespace kav::app
