#include "support/fake_websocket_server.h"

#include "support/loopback_guard.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>

namespace kav::test {

struct FakeWebSocketServer::Impl {
    FakeWebSocketServer *q = nullptr;
    QWebSocketServer server{QStringLiteral("kav-fake-ws"), QWebSocketServer::NonSecureMode};
    quint16 port = 0;
    bool refusing = false;
    QList<QWebSocket *> clients;
    int handshakes = 0;
    QHash<QByteArray, QByteArray> lastHeaders;
    QUrl lastUrl;
    QStringList received;

    bool listen(quint16 onPort)
    {
        if (!server.listen(QHostAddress::LocalHost, onPort)) {
            qWarning("FakeWebSocketServer: cannot listen on port %u: %s", unsigned(onPort),
                     qPrintable(server.errorString()));
            return false;
        }
        port = server.serverPort();
        return true;
    }

    void accept()
    {
        while (QWebSocket *socket = server.nextPendingConnection()) {
            ++handshakes;
            const QNetworkRequest request = socket->request();
            lastUrl = request.url();
            lastHeaders.clear();
            for (const QByteArray &name : request.rawHeaderList())
                lastHeaders.insert(name.toLower(), request.rawHeader(name));
            clients.append(socket);
            QObject::connect(socket, &QWebSocket::textMessageReceived, q, [this](const QString &message) {
                received.append(message);
                Q_EMIT q->textMessageReceived(message);
            });
            QObject::connect(socket, &QWebSocket::disconnected, q, [this, socket] {
                if (clients.removeOne(socket)) {
                    socket->disconnect(q);
                    socket->deleteLater();
                    Q_EMIT q->clientDisconnected();
                }
            });
            Q_EMIT q->clientConnected();
        }
    }

    // Runs the event loop until `done` holds, `signal`-driven, or the time is up.
    template<typename Signal> bool waitUntil(Signal signal, const std::function<bool()> &done, int timeoutMs)
    {
        if (done())
            return true;
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(q, signal, &loop, [&] {
            if (done())
                loop.quit();
        });
        timer.start(timeoutMs);
        loop.exec();
        return done();
    }
};

FakeWebSocketServer::FakeWebSocketServer(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    LoopbackGuard::install();
    d->q = this;
    connect(&d->server, &QWebSocketServer::newConnection, this, [this] { d->accept(); });
    d->listen(0);
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    d->server.close();
    const QList<QWebSocket *> clients = d->clients;
    d->clients.clear();
    for (QWebSocket *socket : clients) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

quint16 FakeWebSocketServer::port() const
{
    return d->port;
}

QUrl FakeWebSocketServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:") + QString::number(d->port) + path);
}

QUrl FakeWebSocketServer::httpBaseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(d->port));
}

void FakeWebSocketServer::setRefuseConnections(bool refuse)
{
    if (refuse == d->refusing)
        return;
    d->refusing = refuse;
    if (refuse)
        d->server.close(); // connected clients stay; new ones get "connection refused"
    else
        d->listen(d->port);
}

int FakeWebSocketServer::connectionCount() const
{
    return int(d->clients.size());
}

int FakeWebSocketServer::handshakeCount() const
{
    return d->handshakes;
}

QHash<QByteArray, QByteArray> FakeWebSocketServer::lastHandshakeHeaders() const
{
    return d->lastHeaders;
}

QUrl FakeWebSocketServer::lastHandshakeUrl() const
{
    return d->lastUrl;
}

void FakeWebSocketServer::sendText(const QString &message)
{
    for (QWebSocket *socket : std::as_const(d->clients))
        socket->sendTextMessage(message);
}

void FakeWebSocketServer::sendJson(const QJsonObject &message)
{
    sendText(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

void FakeWebSocketServer::closeAll(QWebSocketProtocol::CloseCode code)
{
    const QList<QWebSocket *> clients = d->clients;
    for (QWebSocket *socket : clients)
        socket->close(code);
}

QStringList FakeWebSocketServer::receivedMessages() const
{
    return d->received;
}

void FakeWebSocketServer::clearReceived()
{
    d->received.clear();
}

bool FakeWebSocketServer::waitForConnection(int timeoutMs)
{
    return d->waitUntil(
        &FakeWebSocketServer::clientConnected, [this] { return !d->clients.isEmpty(); }, timeoutMs);
}

bool FakeWebSocketServer::waitForMessages(int count, int timeoutMs)
{
    return d->waitUntil(
        &FakeWebSocketServer::textMessageReceived, [this, count] { return d->received.size() >= count; },
        timeoutMs);
}

} // namespace kav::test
