#pragma once
// A fake WebSocket server for tests: loopback, free port, records handshakes and messages, pushes
// frames to its clients and can refuse every connection.
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebSocketProtocol>

#include <memory>

namespace kav::test {

class FakeWebSocketServer : public QObject {
    Q_OBJECT
public:
    explicit FakeWebSocketServer(QObject *parent = nullptr);
    ~FakeWebSocketServer() override;

    quint16 port() const;
    QUrl url(const QString &path = QStringLiteral("/ws/threats")) const; // ws://127.0.0.1:<port><path>
    QUrl httpBaseUrl() const;                                            // http://127.0.0.1:<port>

    // While refusing, the server stops listening, so new connections are refused at the TCP level;
    // connected clients stay. Ending it listens again on the same port.
    void setRefuseConnections(bool refuse);

    int connectionCount() const; // clients connected now
    int handshakeCount() const;  // connections accepted in total
    // Headers (names in lower case) and the request URL of the latest accepted handshake.
    QHash<QByteArray, QByteArray> lastHandshakeHeaders() const;
    QUrl lastHandshakeUrl() const;

    void sendText(const QString &message); // to every connected client
    void sendJson(const QJsonObject &message);
    void closeAll(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    // Pings are answered automatically by the WebSocket layer; these are the text frames received.
    QStringList receivedMessages() const;
    void clearReceived();

    bool waitForConnection(int timeoutMs = 5000);          // until connectionCount() > 0
    bool waitForMessages(int count, int timeoutMs = 5000); // until receivedMessages().size() >= count

Q_SIGNALS:
    void clientConnected();
    void clientDisconnected();
    void textMessageReceived(const QString &message);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kav::test
