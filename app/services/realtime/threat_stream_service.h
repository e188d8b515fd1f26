#pragma once
// Counts the threat events that arrive over the realtime stream and keeps the counters across runs.
#include "services/realtime/threat_event.h"
#include "services/realtime/web_socket_service.h"
#include "services/realtime/websocket_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

namespace kav::app {

class ClockTimer;

class ThreatStreamService : public QObject {
    Q_OBJECT
public:
    static inline const QString EventsReceivedKey = QStringLiteral("threat_stream_events_received");
    static inline const QString CriticalEventsKey = QStringLiteral("threat_stream_critical_events");
    // The counters are written every this many events, at most once per PersistInterval: a write
    // that falls due sooner is made at the end of the interval, with the counters as they are then.
    static constexpr qint64 PersistEvery = 10;
    static constexpr std::chrono::milliseconds PersistInterval{1000};

    explicit ThreatStreamService(WebSocketService &webSocket, QObject *parent = nullptr);

    // The process-wide service over WebSocketService::instance(), unless a test installed one.
    static ThreatStreamService &instance();
    static void setInstance(ThreatStreamService *service); // not owned; nullptr restores the default

    // Loads both counters (0 when absent) and starts counting events. Throws PreferenceTypeError
    // when a counter cannot be read; counting then has not started and a later call starts over.
    QCoro::Task<> init();
    QCoro::Task<> connect();
    QCoro::Task<> disconnect();

    bool isConnected() const { return m_webSocket.state() == WebSocketState::connected; }
    WebSocketState state() const { return m_webSocket.state(); }
    qint64 eventsReceived() const { return m_eventsReceived; }
    qint64 criticalEvents() const { return m_criticalEvents; }
    const std::optional<QDateTime> &lastEventTime() const { return m_lastEventTime; }
    WebSocketService &webSocket() { return m_webSocket; }

Q_SIGNALS:
    // Passed through from the WebSocket.
    void eventStream(const kav::app::ThreatEvent &event);
    void stateStream(kav::app::WebSocketState state);

private:
    void countEvent(const ThreatEvent &event);
    void persistSoon();
    void persistStats();

    WebSocketService &m_webSocket;
    bool m_counting = false;
    qint64 m_eventsReceived = 0;
    qint64 m_criticalEvents = 0;
    std::optional<QDateTime> m_lastEventTime;
    ClockTimer *m_persistTimer = nullptr; // runs for PersistInterval after each write
    bool m_persistDue = false;
};

} // namespace kav::app
