#pragma once
// The sample backend over HTTP on loopback: the route table of sample_backend.h, and the realtime
// stream on "/ws/threats" (subscribe, ping, and a threat event every `eventInterval`).
#include "sample_backend.h"

#include <QAbstractHttpServer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <chrono>
#include <memory>

namespace kav::devbackend {

class SampleServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit SampleServer(SampleBackendOptions options = {}, QObject *parent = nullptr);
    ~SampleServer() override;

    // Listens on 127.0.0.1 (port 0: one chosen by the system). False when the port is taken.
    bool listenOnLoopback(quint16 port);
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    void setEventInterval(std::chrono::milliseconds interval);
    int streamClientCount() const;
    int eventsSent() const { return m_eventsSent; }

    SampleBackend &backend() { return m_backend; }

Q_SIGNALS:
    void requestServed(const QByteArray &method, const QString &path, int status);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void acceptStream();
    void onStreamText(QWebSocket *socket, const QString &message);
    void pushEvent();

    SampleBackend m_backend;
    quint16 m_port = 0;
    QList<QPointer<QWebSocket>> m_streams;
    QTimer m_eventTimer;
    int m_eventsSent = 0;
};

} // namespace kav::devbackend
