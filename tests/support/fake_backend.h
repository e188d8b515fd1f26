#pragma once
// A fake of the backend for tests: an HTTP server on a free loopback port with per-test routes, a
// log of every request it received and fault injection (status, delay, malformed body, dropped
// connection).
#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace kav::test {

struct RecordedRequest {
    QByteArray method;                     // "GET", "POST", ...
    QString path;                          // as sent on the wire: percent-encoded, without the query
    QString query;                         // as sent, without '?'; empty when none
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    QJsonValue json() const;                     // the body parsed as JSON (undefined when not JSON)
    QString queryItem(const QString &key) const; // decoded value of one query item
    QString pathAndQuery() const { return query.isEmpty() ? path : path + u'?' + query; }
};

struct FakeResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers; // "Transfer-Encoding: chunked" sends the body in chunks
    std::chrono::milliseconds delay{0};           // answer only after this long
    bool dropConnection = false;                  // close the connection without any answer

    static FakeResponse json(const QJsonValue &value, int status = 200);
    static FakeResponse text(const QByteArray &body, int status = 200); // text/plain
    static FakeResponse empty(int status = 204);
    static FakeResponse malformedJson(int status = 200); // application/json that does not parse
    static FakeResponse drop();
    FakeResponse after(std::chrono::milliseconds wait) const; // the same answer, delayed
};

using FakeHandler = std::function<FakeResponse(const RecordedRequest &request)>;

class FakeBackend : public QObject {
    Q_OBJECT
public:
    explicit FakeBackend(QObject *parent = nullptr); // listens on 127.0.0.1, port chosen by the system
    ~FakeBackend() override;

    bool isListening() const;
    quint16 port() const;
    QUrl baseUrl() const; // http://127.0.0.1:<port>

    // Routes match the method and the exact wire path (no query). A later route for the same
    // method and path replaces the earlier one. Pattern routes match the whole wire path.
    void on(const QByteArray &method, const QString &path, FakeHandler handler);
    void on(const QByteArray &method, const QString &path, const FakeResponse &response);
    void on(const QByteArray &method, const QRegularExpression &pathPattern, FakeHandler handler);
    // Each request takes the next answer; the last one repeats.
    void onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses);
    // Answer for requests no route matches (default: 404 {"detail":"Not Found"}).
    void setFallback(FakeHandler handler);
    void clearRoutes();

    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(const QByteArray &method, const QString &path) const;
    int count(const QByteArray &method, const QString &path) const;
    void clearRequests();
    // Processes events until `n` requests in total have arrived (true) or the time is up (false).
    bool waitForRequests(int n, int timeoutMs = 5000);

Q_SIGNALS:
    void requestReceived(const kav::test::RecordedRequest &request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kav::test
