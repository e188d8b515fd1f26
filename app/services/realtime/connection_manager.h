#pragma once
// Decides when the realtime stream is connected: follows the platform's connectivity, reconnects
// when the network comes back, checks the link every minute and gives the dashboard one place to
// read the link's state, its events and a health snapshot.
#include "platform/connectivity_source.h"
#include "services/realtime/connection_health.h"
#include "services/realtime/threat_stream_service.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace kav::app {

class ClockTimer;

class ConnectionManager : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds HealthCheckInterval{60000};
    // Boolean, read only (true when absent): whether the stream connects on its own.
    static inline const QString AutoConnectKey = QStringLiteral("connection_auto_connect");

    ConnectionManager(ThreatStreamService &streamService, ConnectivitySource &connectivity,
                      QObject *parent = nullptr);

    // The process-wide manager over ThreatStreamService::instance() and ConnectivitySource::instance(),
    // unless a test installed one.
    static ConnectionManager &instance();
    static void setInstance(ConnectionManager *manager); // not owned; nullptr restores the default

    // One-time start: counters, connectivity, the health check and, when allowed, the first connect.
    // Later calls do nothing. Throws when the counters cannot be loaded (not initialised then).
    QCoro::Task<> init();
    // Connects the stream when a network is available. An explicit connect also ends an explicit
    // disconnect: automatic reconnects are allowed again.
    QCoro::Task<> connect();
    // Closes the stream. Until the next connect(), neither the health check nor a returning network
    // reopens it.
    QCoro::Task<> disconnect();

    WebSocketState connectionState() const { return m_streamService.state(); }
    bool isConnected() const { return m_streamService.isConnected(); }
    bool isInitialized() const { return m_initialized; }
    bool autoConnect() const { return m_autoConnect; }
    ConnectionHealth getConnectionHealth() const;

Q_SIGNALS:
    void stateStream(kav::app::WebSocketState state);
    void eventStream(const kav::app::ThreatEvent &event);

private:
    void onConnectivityChanged(const ConnectivityResults &results);
    void runHealthCheck();
    QCoro::Task<> connectIfNetwork();
    void connectInBackground(const char *failurePrefix);

    ThreatStreamService &m_streamService;
    ConnectivitySource &m_connectivity;
    ClockTimer *m_healthCheckTimer = nullptr;
    bool m_autoConnect = true;
    bool m_initialized = false;
    bool m_initializing = false;
    bool m_listening = false;
    bool m_userDisconnected = false;
    ConnectivityResults m_connectivityResults;
    std::optional<QDateTime> m_lastHealthCheck;
};

} // namespace kav::app
