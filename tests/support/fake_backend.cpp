#include "support/fake_backend.h"

#include "support/loopback_guard.h"

// The server is a plain QTcpServer with a small HTTP/1.1 parser instead of QHttpServer: tests need the
// request target byte for byte as the client sent it (QUrl re-normalises percent-encoding), answers
// that arrive seconds later, and connections closed without any answer. Supported: request bodies by
// Content-Length or chunked transfer coding, keep-alive, pipelined requests (answered in order).

#include <QEventLoop>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace kav::test {

// ---- RecordedRequest / FakeResponse ---------------------------------------------------------------

QJsonValue RecordedRequest::json() const
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (doc.isObject())
            return doc.object();
        if (doc.isArray())
            return doc.array();
    }
    // A top-level scalar ("42", "\"x\"", "null"): parse it as the single element of an array.
    const QJsonDocument wrapped = QJsonDocument::fromJson(QByteArray("[" + body + "]"), &error);
    if (error.error == QJsonParseError::NoError && wrapped.array().size() == 1 && !body.trimmed().isEmpty())
        return wrapped.array().first();
    return QJsonValue(QJsonValue::Undefined);
}

QString RecordedRequest::queryItem(const QString &key) const
{
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

static QByteArray serializeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // Scalars: serialise inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

FakeResponse FakeResponse::json(const QJsonValue &value, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = serializeJson(value);
    return r;
}

FakeResponse FakeResponse::text(const QByteArray &body, int status)
{
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

FakeResponse FakeResponse::empty(int status)
{
    FakeResponse r;
    r.status = status;
    r.contentType.clear();
    return r;
}

FakeResponse FakeResponse::malformedJson(int status)
{
    FakeResponse r;
    r.status = status;
    r.body = R"({"detail": "truncated", "items": [1, 2)";
    return r;
}

FakeResponse FakeResponse::drop()
{
    FakeResponse r;
    r.dropConnection = true;
    return r;
}

FakeResponse FakeResponse::after(std::chrono::milliseconds wait) const
{
    FakeResponse r = *this;
    r.delay = wait;
    return r;
}

// ---- HTTP plumbing --------------------------------------------------------------------------------

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 423:
        return "Locked";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

bool statusHasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

enum class ParseResult { NeedMore, Complete, Bad };

// Parses one complete request from the front of `buffer` and removes it. Bytes of a following
// (pipelined) request stay in the buffer.
ParseResult parseRequest(QByteArray &buffer, RecordedRequest &out)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer.size() > 1024 * 1024 ? ParseResult::Bad : ParseResult::NeedMore;

    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1."))
        return ParseResult::Bad;

    RecordedRequest request;
    request.method = requestLine.at(0);
    QByteArray target = requestLine.at(1);
    if (!target.startsWith('/')) {
        // Absolute form ("http://host:port/path?query"), as a client talking to a proxy sends it.
        const qsizetype schemeEnd = target.indexOf("://");
        if (schemeEnd < 0)
            return ParseResult::Bad;
        const qsizetype pathStart = target.indexOf('/', schemeEnd + 3);
        target = pathStart < 0 ? QByteArray("/") : target.mid(pathStart);
    }
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    const qsizetype queryStart = target.indexOf('?');
    request.path = QString::fromUtf8(queryStart < 0 ? target : target.left(queryStart));
    request.query = queryStart < 0 ? QString() : QString::fromUtf8(target.mid(queryStart + 1));

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return ParseResult::Bad;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        auto it = request.headers.find(name);
        if (it == request.headers.end())
            request.headers.insert(name, value);
        else
            it.value() += ", " + value;
    }

    qsizetype consumed = headerEnd + 4;
    if (request.headers.value("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", consumed);
            if (lineEnd < 0)
                return ParseResult::NeedMore;
            QByteArray sizeText = buffer.mid(consumed, lineEnd - consumed);
            const qsizetype extension = sizeText.indexOf(';');
            if (extension >= 0)
                sizeText.truncate(extension);
            bool ok = false;
            const qsizetype chunkSize = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || chunkSize < 0)
                return ParseResult::Bad;
            consumed = lineEnd + 2;
            if (chunkSize == 0) {
                // Trailer section: header lines until an empty line.
                for (;;) {
                    const qsizetype trailerEnd = buffer.indexOf("\r\n", consumed);
                    if (trailerEnd < 0)
                        return ParseResult::NeedMore;
                    const bool last = trailerEnd == consumed;
                    consumed = trailerEnd + 2;
                    if (last)
                        break;
                }
                break;
            }
            if (buffer.size() < consumed + chunkSize + 2)
                return ParseResult::NeedMore;
            body += buffer.mid(consumed, chunkSize);
            consumed += chunkSize + 2;
        }
        request.body = body;
    } else if (request.headers.contains("content-length")) {
        bool ok = false;
        const qsizetype length = request.headers.value("content-length").toLongLong(&ok);
        if (!ok || length < 0)
            return ParseResult::Bad;
        if (buffer.size() < consumed + length)
            return ParseResult::NeedMore;
        request.body = buffer.mid(consumed, length);
        consumed += length;
    }

    buffer.remove(0, consumed);
    out = std::move(request);
    return ParseResult::Complete;
}

struct Connection {
    QByteArray buffer;
    bool busy = false;    // an answer is pending (delayed); later requests wait their turn
    bool closing = false; // the connection is being dropped or closed after the answer
};

struct ExactRoute {
    QByteArray method;
    QString path;
    FakeHandler handler;
};

struct PatternRoute {
    QByteArray method;
    QRegularExpression pattern; // anchored
    FakeHandler handler;
};

FakeResponse notFound(const RecordedRequest &)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("detail"), QStringLiteral("Not Found")}}, 404);
}

} // namespace

// ---- FakeBackend ----------------------------------------------------------------------------------

struct FakeBackend::Impl {
    FakeBackend *q = nullptr;
    QTcpServer server;
    QHash<QTcpSocket *, Connection> connections;
    QList<ExactRoute> exactRoutes;
    QList<PatternRoute> patternRoutes;
    FakeHandler fallback = notFound;
    QList<RecordedRequest> requests;

    void accept();
    void readFrom(QTcpSocket *socket);
    void serve(QTcpSocket *socket, const RecordedRequest &request);
    void answer(QTcpSocket *socket, const RecordedRequest &request, const FakeResponse &response);
    FakeResponse responseFor(const RecordedRequest &request) const;
    void forget(QTcpSocket *socket);
};

void FakeBackend::Impl::accept()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        connections.insert(socket, Connection{});
        QObject::connect(socket, &QTcpSocket::readyRead, q, [this, socket] { readFrom(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, q, [this, socket] { forget(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void FakeBackend::Impl::forget(QTcpSocket *socket)
{
    if (connections.remove(socket)) {
        socket->disconnect(q);
        socket->deleteLater();
    }
}

void FakeBackend::Impl::readFrom(QTcpSocket *socket)
{
    auto it = connections.find(socket);
    if (it == connections.end())
        return;
    it->buffer += socket->readAll();
    while (!it->busy && !it->closing) {
        RecordedRequest request;
        const ParseResult result = parseRequest(it->buffer, request);
        if (result == ParseResult::NeedMore)
            return;
        if (result == ParseResult::Bad) {
            it->closing = true;
            socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        serve(socket, request);
        // serve() may have dropped the connection; look the entry up again.
        it = connections.find(socket);
        if (it == connections.end())
            return;
    }
}

FakeResponse FakeBackend::Impl::responseFor(const RecordedRequest &request) const
{
    const QByteArray method = request.method.toUpper();
    for (const ExactRoute &route : exactRoutes) {
        if (route.method == method && route.path == request.path)
            return route.handler(request);
    }
    // The latest pattern route wins, so a test can override a broader pattern set up earlier.
    for (auto it = patternRoutes.crbegin(); it != patternRoutes.crend(); ++it) {
        if (it->method == method && it->pattern.match(request.path).hasMatch())
            return it->handler(request);
    }
    return fallback(request);
}

void FakeBackend::Impl::serve(QTcpSocket *socket, const RecordedRequest &request)
{
    requests.append(request);
    const FakeResponse response = responseFor(request);
    Connection &connection = connections[socket];
    if (response.delay.count() > 0) {
        connection.busy = true;
        QPointer<QTcpSocket> guard(socket);
        // The socket is the timer's context: if the client goes away first, nothing fires.
        QTimer::singleShot(response.delay, socket, [this, guard, request, response] {
            if (!guard || !connections.contains(guard.data()))
                return;
            connections[guard.data()].busy = false;
            answer(guard.data(), request, response);
            if (guard && connections.contains(guard.data()))
                readFrom(guard.data());
        });
    } else {
        answer(socket, request, response);
    }
    Q_EMIT q->requestReceived(request);
}

void FakeBackend::Impl::answer(QTcpSocket *socket, const RecordedRequest &request,
                               const FakeResponse &response)
{
    Connection &connection = connections[socket];
    if (response.dropConnection) {
        connection.closing = true;
        socket->abort(); // emits disconnected(), which forgets the connection
        return;
    }

    bool hasContentType = false;
    bool chunked = false; // a Transfer-Encoding header given: the body goes in chunks, without a length
    bool closeAfter = request.header("connection").toLower().contains("close");
    for (const auto &[name, value] : response.headers) {
        const QByteArray lower = name.toLower();
        hasContentType = hasContentType || lower == "content-type";
        chunked = chunked || (lower == "transfer-encoding" && value.toLower().contains("chunked"));
        closeAfter = closeAfter || (lower == "connection" && value.toLower().contains("close"));
    }

    const bool noBody = statusHasNoBody(response.status);
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!hasContentType && !response.contentType.isEmpty() && !noBody)
        out += "Content-Type: " + response.contentType + "\r\n";
    if (!noBody && !chunked)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    if (closeAfter)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!noBody && request.method.toUpper() != "HEAD") {
        if (chunked) {
            constexpr qsizetype chunk = 64 * 1024;
            for (qsizetype at = 0; at < response.body.size(); at += chunk) {
                const QByteArray part = response.body.mid(at, chunk);
                out += QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n";
            }
            out += "0\r\n\r\n";
        } else {
            out += response.body;
        }
    }
    socket->write(out);
    if (closeAfter) {
        connection.closing = true;
        socket->disconnectFromHost();
    }
}

FakeBackend::FakeBackend(QObject *parent) : QObject(parent), d(std::make_unique<Impl>())
{
    LoopbackGuard::install();
    d->q = this;
    connect(&d->server, &QTcpServer::newConnection, this, [this] { d->accept(); });
    if (!d->server.listen(QHostAddress::LocalHost, 0))
        qWarning("FakeBackend: cannot listen on loopback: %s", qPrintable(d->server.errorString()));
}

FakeBackend::~FakeBackend()
{
    d->server.close();
    const QList<QTcpSocket *> sockets = d->connections.keys();
    d->connections.clear();
    for (QTcpSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
}

bool FakeBackend::isListening() const
{
    return d->server.isListening();
}

quint16 FakeBackend::port() const
{
    return d->server.serverPort();
}

QUrl FakeBackend::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port()));
}

void FakeBackend::on(const QByteArray &method, const QString &path, FakeHandler handler)
{
    const QByteArray upper = method.toUpper();
    for (ExactRoute &route : d->exactRoutes) {
        if (route.method == upper && route.path == path) {
            route.handler = std::move(handler);
            return;
        }
    }
    d->exactRoutes.append(ExactRoute{upper, path, std::move(handler)});
}

void FakeBackend::on(const QByteArray &method, const QString &path, const FakeResponse &response)
{
    on(method, path, [response](const RecordedRequest &) { return response; });
}

void FakeBackend::on(const QByteArray &method, const QRegularExpression &pathPattern, FakeHandler handler)
{
    QRegularExpression anchored(QRegularExpression::anchoredPattern(pathPattern.pattern()),
                                pathPattern.patternOptions());
    if (!anchored.isValid())
        qWarning("FakeBackend: invalid path pattern %s", qPrintable(pathPattern.pattern()));
    d->patternRoutes.append(PatternRoute{method.toUpper(), std::move(anchored), std::move(handler)});
}

void FakeBackend::onSequence(const QByteArray &method, const QString &path, QList<FakeResponse> responses)
{
    if (responses.isEmpty()) {
        qWarning("FakeBackend::onSequence: no responses for %s", qPrintable(path));
        responses.append(notFound({}));
    }
    auto next = std::make_shared<qsizetype>(0);
    on(method, path, [responses = std::move(responses), next](const RecordedRequest &) {
        const qsizetype index = std::min(*next, responses.size() - 1);
        ++*next;
        return responses.at(index);
    });
}

void FakeBackend::setFallback(FakeHandler handler)
{
    d->fallback = handler ? std::move(handler) : FakeHandler(notFound);
}

void FakeBackend::clearRoutes()
{
    d->exactRoutes.clear();
    d->patternRoutes.clear();
    d->fallback = notFound;
}

QList<RecordedRequest> FakeBackend::requests() const
{
    return d->requests;
}

QList<RecordedRequest> FakeBackend::requests(const QByteArray &method, const QString &path) const
{
    QList<RecordedRequest> matching;
    const QByteArray upper = method.toUpper();
    for (const RecordedRequest &request : d->requests) {
        if (request.method.toUpper() == upper && request.path == path)
            matching.append(request);
    }
    return matching;
}

int FakeBackend::count(const QByteArray &method, const QString &path) const
{
    return int(requests(method, path).size());
}

void FakeBackend::clearRequests()
{
    d->requests.clear();
}

bool FakeBackend::waitForRequests(int n, int timeoutMs)
{
    if (d->requests.size() >= n)
        return true;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(this, &FakeBackend::requestReceived, &loop, [this, n, &loop] {
        if (d->requests.size() >= n)
            loop.quit();
    });
    timer.start(timeoutMs);
    loop.exec();
    return d->requests.size() >= n;
}

} // namespace kav::test
