#include "services/realtime/web_socket_service.h"

#include "core/async.h"
#include "core/client_identity.h"
#include "core/clock.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "services/realtime/realtime_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkRequest>
#include <QWebSocket>

#include <algorithm>
#include <exception>

namespace kav::app {

namespace {

// An address as the log shows it: without a "user:password@" part.
QString loggedAddress(const QString &address)
{
    return QUrl(address).toString(QUrl::RemoveUserInfo);
}

WebSocketService *g_installedService = nullptr;

QJsonArray sortedArray(const QSet<QString> &set)
{
    QStringList items(set.cbegin(), set.cend());
    items.sort();
    return QJsonArray::fromStringList(items);
}

} // namespace

WebSocketService::WebSocketService(QObject *parent) : QObject(parent) {}

WebSocketService::~WebSocketService()
{
    if (m_channel) {
        m_channel->disconnect(this);
        m_channel->abort();
    }
}

WebSocketService &WebSocketService::instance()
{
    if (g_installedService)
        return *g_installedService;
    static WebSocketService *service = new WebSocketService(); // lives as long as the process
    return *service;
}

void WebSocketService::setInstance(WebSocketService *service)
{
    g_installedService = service;
}

QString WebSocketService::socketAddressFor(const QString &baseUrl)
{
    QString address = baseUrl;
    if (const qsizetype at = address.indexOf(QLatin1String("https://")); at >= 0)
        address.replace(at, 8, QStringLiteral("wss://"));
    if (const qsizetype at = address.indexOf(QLatin1String("http://")); at >= 0)
        address.replace(at, 7, QStringLiteral("ws://"));
    return address + QStringLiteral("/ws/threats");
}

std::chrono::milliseconds WebSocketService::reconnectDelay(int attempts, const QDateTime &now)
{
    // 2^n grows past the limit long before it could overflow; stop shifting once it does.
    qint64 base = 1000;
    for (int i = 0; i < attempts && base < MaxReconnectBaseMs; ++i)
        base *= 2;
    base = std::min(base, MaxReconnectBaseMs);
    const qint64 jitter = qint64(double(base) * 0.25 * (double(now.time().msec()) / 1000.0));
    return std::chrono::milliseconds(base + jitter);
}

void WebSocketService::setFilters(QSet<QString> severities, QSet<QString> platforms, QSet<QString> campaigns)
{
    m_severityFilter = std::move(severities);
    m_platformFilter = std::move(platforms);
    m_campaignFilter = std::move(campaigns);
}

bool WebSocketService::shouldDeliverEvent(const ThreatEvent &event) const
{
    if (!m_severityFilter.isEmpty() && !m_severityFilter.contains(wireString(event.severity)))
        return false;
    if (!m_platformFilter.isEmpty()) {
        const bool anyPlatform =
            std::any_of(event.platforms.cbegin(), event.platforms.cend(),
                        [this](ThreatPlatform p) { return m_platformFilter.contains(wireString(p)); });
        if (!anyPlatform)
            return false;
    }
    if (!m_campaignFilter.isEmpty() && event.campaignId && !m_campaignFilter.contains(*event.campaignId))
        return false;
    return true;
}

void WebSocketService::setState(WebSocketState state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateStream(state);
}

QCoro::Task<> WebSocketService::connect()
{
    if (m_state == WebSocketState::connected || m_state == WebSocketState::connecting)
        co_return;

    bool enabled = true;
    try {
        enabled = PreferenceStore::instance().getBool(EnabledKey).value_or(true);
    } catch (const std::exception &error) {
        qCDebug(lcWebSocket).noquote()
            << "Cannot read" << EnabledKey << "- keeping the stream on:" << error.what();
    }
    if (!enabled) {
        setState(WebSocketState::disconnected);
        co_return;
    }

    // No wait between the state test above and this switch: overlapping calls open one socket.
    setState(WebSocketState::connecting);
    const quint64 generation = m_generation;

    // A device registration still running brings the identity: wait for it rather than open the
    // stream without one.
    co_await KavandorApiClient::instance().registrationSettled();

    // A missing or unreadable identity only leaves its header out.
    std::optional<QString> token;
    try {
        token = co_await SecureStorage::instance().read(AccessTokenKey);
    } catch (const std::exception &error) {
        qCDebug(lcWebSocket).noquote() << "Cannot read the access token:" << error.what();
    }
    std::optional<QString> deviceId;
    try {
        deviceId = PreferenceStore::instance().getString(DeviceIdKey);
    } catch (const std::exception &error) {
        qCDebug(lcWebSocket).noquote() << "Cannot read the device id:" << error.what();
    }

    // disconnect() was called while the identity was read: the attempt is off.
    if (generation != m_generation || m_state != WebSocketState::connecting)
        co_return;

    const QString address = socketAddressFor(ApiConfig::baseUrl);
    // The identity travels in the handshake: never over a plain link to another machine.
    if (!acceptedBackendUrl(address, BackendUrlKind::WebSocket)) {
        handleLinkError(
            QStringLiteral("refusing to open %1: only wss://, or ws:// on a loopback host, is used")
                .arg(loggedAddress(address)));
        co_return;
    }
    open(address, token, deviceId);
}

void WebSocketService::open(const QString &address, const std::optional<QString> &token,
                            const std::optional<QString> &deviceId)
{
    QNetworkRequest request{QUrl(address)};
    request.setRawHeader("X-Client-Version", kAppVersion);
    request.setRawHeader("X-Platform", kBackendPlatform);
    if (token && !token->isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (deviceId && !deviceId->isEmpty())
        request.setRawHeader("X-Device-ID", deviceId->toUtf8());

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QObject::connect(socket, &QWebSocket::connected, this, [this, socket] { onHandshakeDone(socket); });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { onLinkClosed(socket); });
    QObject::connect(
        socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this, socket](QAbstractSocket::SocketError) { onLinkError(socket, socket->errorString()); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &WebSocketService::handleTextMessage);
    QObject::connect(socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &) {
        qCDebug(lcWebSocket).noquote() << "Error parsing message: a binary frame is not a JSON text";
    });

    m_channel = socket;
    m_address = address;
    socket->open(request);
}

void WebSocketService::onHandshakeDone(QWebSocket *socket)
{
    if (socket != m_channel)
        return;
    setState(WebSocketState::connected);
    m_reconnectAttempts = 0;

    if (!m_pingTimer) {
        m_pingTimer = Clock::instance().createTimer(this);
        QObject::connect(m_pingTimer, &ClockTimer::timeout, this, &WebSocketService::sendPing);
    }
    m_pingTimer->stop();
    m_pingTimer->setSingleShot(false);
    m_pingTimer->start(PingInterval);

    sendSubscribe();
    qCDebug(lcWebSocket).noquote() << "WebSocket connected to " + loggedAddress(m_address);
}

bool WebSocketService::retire(QWebSocket *socket)
{
    if (!socket || socket != m_channel)
        return false;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_channel = nullptr;
    return true;
}

// A socket reports one failure once: the first of its error and close events ends it, and whatever
// it reports afterwards is ignored.
void WebSocketService::onLinkError(QWebSocket *socket, const QString &error)
{
    if (!retire(socket))
        return;
    handleLinkError(error);
}

void WebSocketService::onLinkClosed(QWebSocket *socket)
{
    if (!retire(socket))
        return;
    if (m_state == WebSocketState::connecting) {
        // Closed before the handshake completed: a failed connect.
        handleLinkError(QStringLiteral("the connection closed during the opening handshake"));
        return;
    }
    qCDebug(lcWebSocket) << "WebSocket connection closed";
    if (m_state != WebSocketState::disconnected) {
        setState(WebSocketState::disconnected);
        scheduleReconnect();
    }
}

void WebSocketService::handleLinkError(const QString &error)
{
    QString shown = error;
    if (!m_address.isEmpty())
        shown.replace(m_address, loggedAddress(m_address));
    qCDebug(lcWebSocket).noquote() << "WebSocket error: " + shown;
    setState(WebSocketState::error);
    scheduleReconnect();
}

void WebSocketService::scheduleReconnect()
{
    if (m_reconnectAttempts >= MaxReconnectAttempts) {
        qCDebug(lcWebSocket) << "Max reconnection attempts reached";
        setState(WebSocketState::error);
        return;
    }
    if (!m_reconnectTimer) {
        m_reconnectTimer = Clock::instance().createTimer(this);
        m_reconnectTimer->setSingleShot(true);
        QObject::connect(m_reconnectTimer, &ClockTimer::timeout, this, [this] {
            ++m_reconnectAttempts;
            startDetached(connect(), "WebSocket reconnect");
        });
    }
    m_reconnectTimer->stop();

    const std::chrono::milliseconds delay = reconnectDelay(m_reconnectAttempts, Clock::instance().now());
    qCDebug(lcWebSocket).noquote() << QStringLiteral("Scheduling reconnect in %1ms (attempt %2)")
                                          .arg(delay.count())
                                          .arg(m_reconnectAttempts + 1);
    setState(WebSocketState::reconnecting);
    m_reconnectTimer->start(delay);
}

QCoro::Task<> WebSocketService::disconnect()
{
    ++m_generation;
    if (m_pingTimer)
        m_pingTimer->stop();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();

    if (QWebSocket *socket = m_channel) {
        // No close event reaches this service once the socket is detached.
        socket->disconnect(this);
        m_channel = nullptr;
        QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->close();
        else
            socket->abort();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    }

    setState(WebSocketState::disconnected);
    m_reconnectAttempts = 0;
    qCDebug(lcWebSocket) << "WebSocket disconnected";
    co_return;
}

void WebSocketService::send(const QJsonObject &message)
{
    if (m_state != WebSocketState::connected || !m_channel) {
        qCDebug(lcWebSocket) << "Cannot send message: not connected";
        return;
    }
    const QString text = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
    if (m_channel->sendTextMessage(text) < text.toUtf8().size())
        qCDebug(lcWebSocket).noquote() << "Error sending message: " + m_channel->errorString();
}

void WebSocketService::sendSubscribe()
{
    QJsonObject filters;
    if (!m_severityFilter.isEmpty())
        filters.insert(QLatin1String("severities"), sortedArray(m_severityFilter));
    if (!m_platformFilter.isEmpty())
        filters.insert(QLatin1String("platforms"), sortedArray(m_platformFilter));
    if (!m_campaignFilter.isEmpty())
        filters.insert(QLatin1String("campaigns"), sortedArray(m_campaignFilter));
    send(QJsonObject{{QLatin1String("type"), QLatin1String("subscribe")},
                     {QLatin1String("filters"), filters}});
}

void WebSocketService::sendPing()
{
    if (m_state != WebSocketState::connected || !m_channel)
        return;
    // The protocol-level ping keeps intermediaries from dropping an idle link; the application-level
    // one is what the backend answers with "pong".
    m_channel->ping();
    send(QJsonObject{{QLatin1String("type"), QLatin1String("ping")},
                     {QLatin1String("timestamp"), toIsoString(Clock::instance().now())}});
}

void WebSocketService::handleTextMessage(const QString &message)
{
    try {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(message.toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw ThreatEventFormatError(QStringLiteral("not JSON: ") + parseError.errorString());
        if (!document.isObject())
            throw ThreatEventFormatError(QStringLiteral("the frame is not a JSON object"));
        const QJsonObject frame = document.object();
        const QJsonValue type = frame.value(QLatin1String("type"));
        if (!type.isUndefined() && !type.isNull() && !type.isString())
            throw ThreatEventFormatError(QStringLiteral("\"type\" must be a string"));
        const QString kind = type.toString();

        if (kind == u"threat") {
            const ThreatEvent event = ThreatEvent::fromFrame(frame);
            if (shouldDeliverEvent(event))
                Q_EMIT messageStream(event);
        } else if (kind == u"pong" || kind == u"error") {
            // Nothing to do.
        } else if (kind == u"subscribed") {
            const QJsonValue filters = frame.value(QLatin1String("filters"));
            const QString text =
                filters.isObject()
                    ? QString::fromUtf8(QJsonDocument(filters.toObject()).toJson(QJsonDocument::Compact))
                    : filters.toVariant().toString();
            qCDebug(lcWebSocket).noquote() << "Subscription confirmed: " + text;
        } else {
            qCDebug(lcWebSocket).noquote()
                << "Unknown message type: " + (type.isString() ? kind : QStringLiteral("null"));
        }
    } catch (const std::exception &error) {
        qCDebug(lcWebSocket).noquote() << "Error parsing message: " + QString::fromUtf8(error.what());
    }
}

} // namespace kav::app
