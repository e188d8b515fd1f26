#include "sample_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

namespace kav::devbackend {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

QByteArray bearerOf(const QByteArray &authorization)
{
    const QByteArray value = authorization.trimmed();
    if (value.size() > 7 && value.left(7).toLower() == "bearer ")
        return value.mid(7).trimmed();
    return {};
}

} // namespace

SampleServer::SampleServer(SampleBackendOptions options, QObject *parent)
    : QAbstractHttpServer(parent), m_backend(std::move(options))
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &SampleServer::acceptStream);
    m_eventTimer.setInterval(std::chrono::milliseconds(5000));
    connect(&m_eventTimer, &QTimer::timeout, this, &SampleServer::pushEvent);
    m_eventTimer.start();
}

SampleServer::~SampleServer()
{
    for (const QPointer<QWebSocket> &socket : std::as_const(m_streams))
        if (socket)
            socket->abort();
}

bool SampleServer::listenOnLoopback(quint16 port)
{
    auto *server = new QTcpServer(this);
    if (!server->listen(QHostAddress::LocalHost, port)) {
        delete server;
        return false;
    }
    bind(server);
    m_port = server->serverPort();
    return true;
}

quint16 SampleServer::port() const
{
    return m_port;
}

QUrl SampleServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void SampleServer::setEventInterval(std::chrono::milliseconds interval)
{
    m_eventTimer.start(interval);
}

int SampleServer::streamClientCount() const
{
    int count = 0;
    for (const QPointer<QWebSocket> &socket : m_streams)
        count += socket && socket->state() == QAbstractSocket::ConnectedState;
    return count;
}

bool SampleServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A WebSocket upgrade is taken without an answer: the base class then completes the handshake and
    // hands the socket to acceptStream().
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    SampleRequest sample;
    sample.method = methodName(request.method());
    sample.path = request.url().path(QUrl::FullyEncoded);
    sample.query = request.url().query(QUrl::FullyEncoded);
    sample.bearer = bearerOf(request.value("authorization"));
    sample.body = request.body();
    const SampleReply reply = m_backend.answer(sample);

    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    if (reply.status == 401)
        responder.writeHeader("WWW-Authenticate", "Bearer");
    if (reply.status != 204)
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
    // The path only: queries and bodies may carry what the user typed.
    Q_EMIT requestServed(sample.method, sample.path, reply.status);
    return true;
}

void SampleServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void SampleServer::acceptStream()
{
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> owned = nextPendingWebSocketConnection();
        QWebSocket *socket = owned.release();
        socket->setParent(this);
        const QByteArray bearer = bearerOf(socket->request().rawHeader("Authorization"));
        if (socket->requestUrl().path() != u"/ws/threats") {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown stream"));
            socket->deleteLater();
            continue;
        }
        if (m_backend.options().requireToken && !m_backend.acceptsToken(bearer)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("not authenticated"));
            socket->deleteLater();
            continue;
        }
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &message) { onStreamText(socket, message); });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        m_streams.removeAll(QPointer<QWebSocket>());
        m_streams.append(socket);
    }
}

void SampleServer::onStreamText(QWebSocket *socket, const QString &message)
{
    const QJsonObject frame = QJsonDocument::fromJson(message.toUtf8()).object();
    const QString type = frame.value(QStringLiteral("type")).toString();
    QJsonObject answer;
    if (type == u"subscribe")
        answer = {{"type", "subscribed"}, {"filters", frame.value(QStringLiteral("filters"))}};
    else if (type == u"ping")
        answer = {{"type", "pong"}, {"timestamp", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
    else
        answer = {{"type", "error"}, {"message", QStringLiteral("unknown message type")}};
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact)));
}

void SampleServer::pushEvent()
{
    if (streamClientCount() == 0)
        return;
    const QJsonObject event = m_backend.data().threatEvent(m_eventsSent++, QDateTime::currentDateTimeUtc());
    const QString text = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    for (const QPointer<QWebSocket> &socket : std::as_const(m_streams))
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->sendTextMessage(text);
}

} // namespace kav::devbackend
