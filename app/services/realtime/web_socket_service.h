#pragma once
// The one realtime connection of the application: a WebSocket to the backend over which threat
// events are pushed as they are detected. Opens the socket with the device's identity headers,
// subscribes, keeps the link alive with pings and reconnects with exponential back-off.
#include "services/realtime/threat_event.h"
#include "services/realtime/websocket_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <chrono>

class QWebSocket;

namespace kav::app {

class ClockTimer;

class WebSocketService : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxReconnectAttempts = 10;
    static constexpr std::chrono::milliseconds PingInterval{30000};
    static constexpr qint64 MaxReconnectBaseMs = 60000;

    static inline const QString AccessTokenKey = QStringLiteral("kavandor_auth_token");
    static inline const QString DeviceIdKey = QStringLiteral("kavandor_device_id");
    // Boolean preference of the backend settings; false turns the stream off.
    static inline const QString EnabledKey = QStringLiteral("api_websocket");

    explicit WebSocketService(QObject *parent = nullptr);
    ~WebSocketService() override;

    // The process-wide service, created on first use and never disposed, unless a test installed one.
    static WebSocketService &instance();
    // Installs `service` (not owned); nullptr restores the default.
    static void setInstance(WebSocketService *service);

    // Opens the link unless it is connected or connecting. Completes once the attempt has started;
    // never fails (a failed attempt is a link error that schedules a reconnect).
    QCoro::Task<> connect();
    // Closes the link and stops every timer; a later connect() starts over.
    QCoro::Task<> disconnect();
    // Sends one JSON object as a text frame when connected; otherwise logs and drops it.
    void send(const QJsonObject &message);

    WebSocketState state() const { return m_state; }
    int reconnectAttempts() const { return m_reconnectAttempts; }

    // The filters sent with the subscribe frame and applied to incoming events. Empty sets (the
    // default; nothing in the application fills them) let every event through.
    void setFilters(QSet<QString> severities, QSet<QString> platforms, QSet<QString> campaigns);
    bool shouldDeliverEvent(const ThreatEvent &event) const;

    // The socket address for a backend base URL: the first "https://" becomes "wss://", then the
    // first "http://" becomes "ws://", followed by "/ws/threats".
    static QString socketAddressFor(const QString &baseUrl);
    // The wait before the next reconnect after `attempts` consecutive failures, with a jitter of
    // up to a quarter taken from the millisecond part of `now`.
    static std::chrono::milliseconds reconnectDelay(int attempts, const QDateTime &now);

    // Handles one text frame of the server: a "threat" event that passes the filters goes out on
    // messageStream; anything that cannot be read is logged and dropped.
    void handleTextMessage(const QString &message);

Q_SIGNALS:
    // Every change of state (a state is published only when it differs from the current one).
    void stateStream(kav::app::WebSocketState state);
    // The threat events that pass the filters.
    void messageStream(const kav::app::ThreatEvent &event);

private:
    void setState(WebSocketState state);
    void open(const QString &address, const std::optional<QString> &token,
              const std::optional<QString> &deviceId);
    void onHandshakeDone(QWebSocket *socket);
    void onLinkError(QWebSocket *socket, const QString &error);
    void onLinkClosed(QWebSocket *socket);
    void handleLinkError(const QString &error);
    void scheduleReconnect();
    void sendPing();
    void sendSubscribe();
    // Detaches `socket` from this service and lets it go; returns false when it is not the
    // current channel (a stale socket whose events no longer matter).
    bool retire(QWebSocket *socket);

    QPointer<QWebSocket> m_channel;
    ClockTimer *m_pingTimer = nullptr;
    ClockTimer *m_reconnectTimer = nullptr;
    WebSocketState m_state = WebSocketState::disconnected;
    int m_reconnectAttempts = 0;
    quint64 m_generation = 0; // bumped by disconnect(), so an attempt in flight knows it was called off
    QString m_address;
    QSet<QString> m_severityFilter;
    QSet<QString> m_platformFilter;
    QSet<QString> m_campaignFilter;
};

} // namespace kav::app
