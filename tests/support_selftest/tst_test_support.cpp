// The shared test doubles are exercised the way the real code talks to them: QNetworkAccessManager
// against the fake backend, QWebSocket against the fake WebSocket server, QProcess against fake tools.
#include "support/fake_backend.h"
#include "support/fake_tools.h"
#include "support/fake_websocket_server.h"
#include "support/loopback_guard.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace std::chrono_literals;

namespace kav::test {

namespace {

// Waits for the reply to finish; false on timeout.
bool finish(QNetworkReply *reply, int timeoutMs = 5000)
{
    if (reply->isFinished())
        return true;
    QSignalSpy spy(reply, &QNetworkReply::finished);
    return spy.wait(timeoutMs);
}

int statusOf(QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QNetworkRequest requestTo(const FakeBackend &backend, const QByteArray &encodedPathAndQuery)
{
    return QNetworkRequest(
        QUrl::fromEncoded(backend.baseUrl().toEncoded() + encodedPathAndQuery, QUrl::StrictMode));
}

struct ProcessResult {
    QByteArray out;
    QByteArray err;
    int exitCode = -1;
    bool finished = false;
};

ProcessResult run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ProcessResult result;
    result.finished = process.waitForFinished(10000);
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitCode();
    return result;
}

} // namespace

class TestSupportSelfTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loopbackHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.8.9.10") << "127.8.9.10" << true;
        QTest::newRow("::1") << "::1" << true;
        QTest::newRow("localhost") << "LocalHost" << true;
        QTest::newRow("listening socket") << "" << true;
        QTest::newRow("public name") << "urlhaus-api.abuse.ch" << false;
        QTest::newRow("name ending in localhost") << "evil-localhost" << false;
        QTest::newRow("private address") << "10.0.0.1" << false;
        QTest::newRow("any address") << "0.0.0.0" << false;
    }
    void loopbackHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(kav::test::LoopbackGuard::isLoopbackHost(host), loopback);
    }

    // ---- FakeBackend ----
    void backendRecordsGetAndPost();
    void backendKeepsWirePathEncoded_data();
    void backendKeepsWirePathEncoded();
    void backendRoutes_data();
    void backendRoutes();
    void backendSequenceRepeatsLast();
    void backendDelaysAnswer();
    void backendMalformedJson();
    void backendDropsConnection();
    void backendServesConcurrentRequests();
    void backendParsesChunkedAndPipelinedRequests();

    // ---- FakeWebSocketServer ----
    void wsRecordsHandshakeAndMessages();
    void wsRefuseAndResumeOnSamePort();

    // ---- FakeTools ----
    void toolPrintsExactBytes_data();
    void toolPrintsExactBytes();
    void toolRecordsExactArguments();
    void toolByArgumentsAndFromFileAndScript();
    void toolsRestorePath();

private:
    QNetworkAccessManager m_nam;
};

void TestSupportSelfTest::backendRecordsGetAndPost()
{
    FakeBackend backend;
    QVERIFY(backend.isListening());
    QVERIFY(backend.port() != 0);
    backend.on("GET", QStringLiteral("/api/v1/status"),
               FakeResponse::json(QJsonObject{{QStringLiteral("ok"), true}}));
    backend.on("POST", QStringLiteral("/api/v1/scans"), [](const RecordedRequest &request) {
        // Echo a field of the request body, so the handler sees the parsed request.
        return FakeResponse::json(QJsonObject{{QStringLiteral("echo"), request.json()[u"kind"]}}, 201);
    });

    QSignalSpy received(&backend, &FakeBackend::requestReceived);
    QNetworkRequest get = requestTo(backend, "/api/v1/status?page=2&q=a%20b%2Bc");
    get.setRawHeader("X-Custom-Thing", "Value 1");
    std::unique_ptr<QNetworkReply> getReply(m_nam.get(get));
    QVERIFY(finish(getReply.get()));
    QCOMPARE(statusOf(getReply.get()), 200);
    QCOMPARE(getReply->readAll(), QByteArray(R"({"ok":true})"));
    QCOMPARE(getReply->header(QNetworkRequest::ContentTypeHeader).toString(),
             QStringLiteral("application/json"));

    QNetworkRequest post = requestTo(backend, "/api/v1/scans");
    post.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    post.setRawHeader("Authorization", "Bearer t0k3n");
    const QByteArray body = R"({"kind":"full","paths":["/home"]})";
    std::unique_ptr<QNetworkReply> postReply(m_nam.post(post, body));
    QVERIFY(finish(postReply.get()));
    QCOMPARE(statusOf(postReply.get()), 201);
    QCOMPARE(postReply->readAll(), QByteArray(R"({"echo":"full"})"));

    const QList<RecordedRequest> all = backend.requests();
    QCOMPARE(all.size(), 2);
    const RecordedRequest &g = all.at(0);
    QCOMPARE(g.method, QByteArray("GET"));
    QCOMPARE(g.path, QStringLiteral("/api/v1/status"));
    QCOMPARE(g.query, QStringLiteral("page=2&q=a%20b%2Bc"));
    QCOMPARE(g.queryItem(QStringLiteral("q")), QStringLiteral("a b+c"));
    QCOMPARE(g.pathAndQuery(), QStringLiteral("/api/v1/status?page=2&q=a%20b%2Bc"));
    QCOMPARE(g.headers.value("x-custom-thing"), QByteArray("Value 1"));
    QCOMPARE(g.header("X-CUSTOM-THING"), QByteArray("Value 1"));
    QCOMPARE(g.header("host"), QByteArray("127.0.0.1:" + QByteArray::number(backend.port())));
    QVERIFY(g.body.isEmpty());

    const RecordedRequest &p = all.at(1);
    QCOMPARE(p.method, QByteArray("POST"));
    QCOMPARE(p.body, body);
    QCOMPARE(p.header("authorization"), QByteArray("Bearer t0k3n"));
    QCOMPARE(p.header("content-type"), QByteArray("application/json"));
    QCOMPARE(p.json()[u"paths"][0].toString(), QStringLiteral("/home"));

    QCOMPARE(received.size(), 2);
    QCOMPARE(received.at(1).at(0).value<RecordedRequest>().body, body);
    QCOMPARE(backend.count("POST", QStringLiteral("/api/v1/scans")), 1);
    QCOMPARE(backend.requests("GET", QStringLiteral("/api/v1/status")).size(), 1);
    QCOMPARE(backend.count("GET", QStringLiteral("/api/v1/scans")), 0);
    backend.clearRequests();
    QVERIFY(backend.requests().isEmpty());
}

void TestSupportSelfTest::backendKeepsWirePathEncoded_data()
{
    QTest::addColumn<QByteArray>("encodedPath");
    QTest::newRow("encoded slash, dots and question mark") << QByteArray("/api/v1/x/a%2F..%2Fb%3Fx");
    QTest::newRow("encoded percent and space") << QByteArray("/api/v1/x/100%25%20done");
    QTest::newRow("encoded unicode") << QByteArray("/api/v1/x/%C3%A9t%C3%A9");
}

void TestSupportSelfTest::backendKeepsWirePathEncoded()
{
    QFETCH(QByteArray, encodedPath);
    FakeBackend backend;
    // An exact route on the encoded path matches; a route on the decoded form must not.
    backend.on("GET", QString::fromLatin1(encodedPath), FakeResponse::text("exact"));
    backend.on("GET", QUrl::fromPercentEncoding(encodedPath), FakeResponse::text("decoded"));

    std::unique_ptr<QNetworkReply> reply(m_nam.get(requestTo(backend, encodedPath)));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->readAll(), QByteArray("exact"));
    QCOMPARE(backend.requests().size(), 1);
    QCOMPARE(backend.requests().first().path, QString::fromLatin1(encodedPath));
    QVERIFY(backend.requests().first().query.isEmpty());
}

void TestSupportSelfTest::backendRoutes_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact") << QByteArray("GET") << QByteArray("/api/v1/items") << 200 << QByteArray("list");
    QTest::newRow("exact wins over pattern")
        << QByteArray("GET") << QByteArray("/api/v1/items/special") << 200 << QByteArray("special");
    QTest::newRow("pattern") << QByteArray("GET") << QByteArray("/api/v1/items/42") << 200
                             << QByteArray("one");
    QTest::newRow("later pattern wins")
        << QByteArray("GET") << QByteArray("/api/v1/items/71") << 200 << QByteArray("seventies");
    QTest::newRow("second pattern") << QByteArray("GET") << QByteArray("/api/v1/items/42/log") << 200
                                    << QByteArray("log 42");
    QTest::newRow("pattern must match whole path, end")
        << QByteArray("GET") << QByteArray("/api/v1/items/42/log/x") << 404
        << QByteArray(R"({"detail":"Not Found"})");
    QTest::newRow("pattern must match whole path, start")
        << QByteArray("GET") << QByteArray("/x/api/v1/items/42") << 404
        << QByteArray(R"({"detail":"Not Found"})");
    QTest::newRow("query is not part of the path")
        << QByteArray("GET") << QByteArray("/api/v1/items?x=1") << 200 << QByteArray("list");
    QTest::newRow("replaced route") << QByteArray("DELETE") << QByteArray("/api/v1/items/1") << 204
                                    << QByteArray();
    QTest::newRow("method mismatch falls back")
        << QByteArray("PUT") << QByteArray("/api/v1/items") << 404 << QByteArray(R"({"detail":"Not Found"})");
    QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/nowhere") << 404
                                  << QByteArray(R"({"detail":"Not Found"})");
}

void TestSupportSelfTest::backendRoutes()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    FakeBackend backend;
    backend.on("GET", QStringLiteral("/api/v1/items"), FakeResponse::text("list"));
    backend.on("GET", QRegularExpression(QStringLiteral("/api/v1/items/[^/]+")),
               [](const RecordedRequest &) { return FakeResponse::text("one"); });
    backend.on("GET", QRegularExpression(QStringLiteral("/api/v1/items/([^/]+)/log")),
               [](const RecordedRequest &request) {
                   return FakeResponse::text("log " + request.path.section(u'/', 4, 4).toUtf8());
               });
    backend.on("GET", QRegularExpression(QStringLiteral("/api/v1/items/7[0-9]")),
               [](const RecordedRequest &) { return FakeResponse::text("seventies"); });
    backend.on("GET", QStringLiteral("/api/v1/items/special"), FakeResponse::text("special"));
    backend.on("delete", QStringLiteral("/api/v1/items/1"), FakeResponse::text("old", 500));
    backend.on("DELETE", QStringLiteral("/api/v1/items/1"), FakeResponse::empty());

    std::unique_ptr<QNetworkReply> reply(m_nam.sendCustomRequest(requestTo(backend, path), method));
    QVERIFY(finish(reply.get()));
    QCOMPARE(statusOf(reply.get()), status);
    QCOMPARE(reply->readAll(), body);

    // A custom fallback takes over from the built-in 404; clearRoutes() brings the 404 back.
    backend.setFallback([](const RecordedRequest &) { return FakeResponse::text("fallback", 418); });
    reply.reset(m_nam.get(requestTo(backend, "/nowhere")));
    QVERIFY(finish(reply.get()));
    QCOMPARE(statusOf(reply.get()), 418);
    backend.clearRoutes();
    reply.reset(m_nam.get(requestTo(backend, "/api/v1/items")));
    QVERIFY(finish(reply.get()));
    QCOMPARE(statusOf(reply.get()), 404);
}

void TestSupportSelfTest::backendSequenceRepeatsLast()
{
    FakeBackend backend;
    backend.onSequence("POST", QStringLiteral("/api/v1/auth/refresh"),
                       {FakeResponse::text("first", 500), FakeResponse::text("second", 503),
                        FakeResponse::text("last", 200)});
    const QList<QPair<int, QByteArray>> expected{
        {500, "first"}, {503, "second"}, {200, "last"}, {200, "last"}};
    for (const auto &[status, body] : expected) {
        std::unique_ptr<QNetworkReply> reply(
            m_nam.post(requestTo(backend, "/api/v1/auth/refresh"), QByteArray()));
        QVERIFY(finish(reply.get()));
        QCOMPARE(statusOf(reply.get()), status);
        QCOMPARE(reply->readAll(), body);
    }
    QCOMPARE(backend.count("POST", QStringLiteral("/api/v1/auth/refresh")), 4);
}

void TestSupportSelfTest::backendDelaysAnswer()
{
    FakeBackend backend;
    backend.on("GET", QStringLiteral("/slow"), FakeResponse::text("late").after(400ms));
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(m_nam.get(requestTo(backend, "/slow")));

    // The request is recorded on arrival, while the answer is still held back.
    QVERIFY(backend.waitForRequests(1));
    QVERIFY(!reply->isFinished());
    QVERIFY(!finish(reply.get(), 150));
    QVERIFY(finish(reply.get()));
    QVERIFY2(clock.elapsed() >= 390, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->readAll(), QByteArray("late"));

    // The connection is still usable after a delayed answer.
    backend.on("GET", QStringLiteral("/fast"), FakeResponse::text("now"));
    reply.reset(m_nam.get(requestTo(backend, "/fast")));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->readAll(), QByteArray("now"));
}

void TestSupportSelfTest::backendMalformedJson()
{
    FakeBackend backend;
    backend.on("GET", QStringLiteral("/broken"), FakeResponse::malformedJson());
    std::unique_ptr<QNetworkReply> reply(m_nam.get(requestTo(backend, "/broken")));
    QVERIFY(finish(reply.get()));
    QCOMPARE(statusOf(reply.get()), 200);
    QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
             QStringLiteral("application/json"));
    const QByteArray body = reply->readAll();
    QVERIFY(!body.isEmpty());
    QJsonParseError error{};
    QJsonDocument::fromJson(body, &error);
    QVERIFY(error.error != QJsonParseError::NoError);
}

void TestSupportSelfTest::backendDropsConnection()
{
    FakeBackend backend;
    backend.on("GET", QStringLiteral("/drop"), FakeResponse::drop());
    backend.on("GET", QStringLiteral("/drop-later"), FakeResponse::drop().after(200ms));
    for (const char *path : {"/drop", "/drop-later"}) {
        std::unique_ptr<QNetworkReply> reply(m_nam.get(requestTo(backend, path)));
        QVERIFY2(finish(reply.get(), 8000), path);
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
        QVERIFY(backend.count("GET", QString::fromLatin1(path)) >= 1); // the client may retry once or twice
    }
    // The server keeps serving new connections.
    backend.on("GET", QStringLiteral("/ok"), FakeResponse::text("fine"));
    std::unique_ptr<QNetworkReply> reply(m_nam.get(requestTo(backend, "/ok")));
    QVERIFY(finish(reply.get()));
    QCOMPARE(reply->readAll(), QByteArray("fine"));
}

void TestSupportSelfTest::backendServesConcurrentRequests()
{
    FakeBackend backend;
    backend.on("GET", QStringLiteral("/slow"), FakeResponse::text("slow").after(500ms));
    backend.on("GET", QStringLiteral("/fast"), FakeResponse::text("fast"));

    std::unique_ptr<QNetworkReply> slow(m_nam.get(requestTo(backend, "/slow")));
    QVERIFY(backend.waitForRequests(1));
    std::unique_ptr<QNetworkReply> fast(m_nam.get(requestTo(backend, "/fast")));
    QVERIFY(finish(fast.get()));
    QVERIFY(!slow->isFinished()); // the fast one was not queued behind the slow one
    QCOMPARE(fast->readAll(), QByteArray("fast"));
    QVERIFY(finish(slow.get()));
    QCOMPARE(slow->readAll(), QByteArray("slow"));
    QCOMPARE(backend.requests().size(), 2);
}

void TestSupportSelfTest::backendParsesChunkedAndPipelinedRequests()
{
    FakeBackend backend;
    backend.on("POST", QStringLiteral("/upload"), [](const RecordedRequest &request) {
        return FakeResponse::text("got " + QByteArray::number(request.body.size()));
    });
    backend.on("GET", QStringLiteral("/after"), FakeResponse::text("after").after(100ms));
    backend.on("GET", QStringLiteral("/last"), FakeResponse::text("last"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, backend.port());
    QVERIFY(socket.waitForConnected(5000));
    // Three requests in one write, the first in two chunks: answers come back in order.
    socket.write("POST /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\n"
                 "GET /after HTTP/1.1\r\nHost: x\r\n\r\n"
                 "GET /last HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    QByteArray received;
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200 OK") == 3, 5000);
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).endsWith("last"), 5000);
    const qsizetype got = received.indexOf("got 11");
    const qsizetype after = received.indexOf("after");
    const qsizetype last = received.lastIndexOf("last");
    QVERIFY(got > 0 && after > got && last > after);

    const QList<RecordedRequest> all = backend.requests();
    QCOMPARE(all.size(), 3);
    QCOMPARE(all.at(0).body, QByteArray("hello world"));
    QCOMPARE(all.at(2).body, QByteArray("abc"));
}

// ---- FakeWebSocketServer ----

void TestSupportSelfTest::wsRecordsHandshakeAndMessages()
{
    FakeWebSocketServer server;
    QVERIFY(server.port() != 0);
    QCOMPARE(server.url(), QUrl(QStringLiteral("ws://127.0.0.1:%1/ws/threats").arg(server.port())));
    QCOMPARE(server.httpBaseUrl(), QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port())));

    QWebSocket client;
    QSignalSpy clientReceived(&client, &QWebSocket::textMessageReceived);
    QSignalSpy clientClosed(&client, &QWebSocket::disconnected);
    QNetworkRequest request(server.url(QStringLiteral("/ws/threats?since=5")));
    request.setRawHeader("Authorization", "Bearer ws-token");
    client.open(request);
    QVERIFY(server.waitForConnection());
    QCOMPARE(server.connectionCount(), 1);
    QCOMPARE(server.handshakeCount(), 1);
    QCOMPARE(server.lastHandshakeHeaders().value("authorization"), QByteArray("Bearer ws-token"));
    QCOMPARE(server.lastHandshakeUrl().path(), QStringLiteral("/ws/threats"));
    QCOMPARE(server.lastHandshakeUrl().query(), QStringLiteral("since=5"));

    QTRY_COMPARE_WITH_TIMEOUT(client.state(), QAbstractSocket::ConnectedState, 5000);
    client.sendTextMessage(QStringLiteral("hello"));
    client.sendTextMessage(QStringLiteral("ünïcode ✓"));
    QVERIFY(server.waitForMessages(2));
    QCOMPARE(server.receivedMessages(), (QStringList{QStringLiteral("hello"), QStringLiteral("ünïcode ✓")}));
    server.clearReceived();
    QVERIFY(server.receivedMessages().isEmpty());

    server.sendJson(
        QJsonObject{{QStringLiteral("type"), QStringLiteral("threat")}, {QStringLiteral("id"), 7}});
    QVERIFY(clientReceived.wait(5000));
    const QJsonObject pushed =
        QJsonDocument::fromJson(clientReceived.first().first().toString().toUtf8()).object();
    QCOMPARE(pushed.value(u"type").toString(), QStringLiteral("threat"));
    QCOMPARE(pushed.value(u"id").toInt(), 7);

    QSignalSpy serverSawClose(&server, &FakeWebSocketServer::clientDisconnected);
    server.closeAll(QWebSocketProtocol::CloseCodeGoingAway);
    QVERIFY(clientClosed.wait(5000));
    QCOMPARE(client.closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
    QTRY_COMPARE_WITH_TIMEOUT(server.connectionCount(), 0, 5000);
    QCOMPARE(serverSawClose.size(), 1);
}

void TestSupportSelfTest::wsRefuseAndResumeOnSamePort()
{
    FakeWebSocketServer server;
    const quint16 port = server.port();
    QWebSocket first;
    first.open(server.url());
    QVERIFY(server.waitForConnection());

    server.setRefuseConnections(true);
    QWebSocket refused;
    QSignalSpy refusedError(&refused, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error));
    refused.open(server.url());
    QVERIFY(refusedError.wait(5000));
    QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
    QCOMPARE(server.handshakeCount(), 1);
    QCOMPARE(server.connectionCount(), 1); // an established connection is not cut

    server.setRefuseConnections(false);
    QCOMPARE(server.port(), port);
    QWebSocket again;
    QSignalSpy connected(&again, &QWebSocket::connected);
    again.open(server.url());
    QVERIFY(connected.wait(5000));
    QCOMPARE(again.peerPort(), port);
    QTRY_COMPARE_WITH_TIMEOUT(server.handshakeCount(), 2, 5000);
    QCOMPARE(server.connectionCount(), 2);
}

// ---- FakeTools ----

void TestSupportSelfTest::toolPrintsExactBytes_data()
{
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("CRLF and invalid UTF-8")
        << QByteArray("HKEY_LOCAL_MACHINE\\Software\r\n    Name    REG_SZ    \xff\xfe\x80 caf\xe9\r\n\r\n")
        << QByteArray() << 0;
    QTest::newRow("NUL bytes, shell syntax, no final newline")
        << QByteArray("a\0b $(id) `id` '\"\\n %s", 20) << QByteArray("warn\r\n") << 3;
    QTest::newRow("nothing at all") << QByteArray() << QByteArray() << 0;
    QTest::newRow("only stderr") << QByteArray() << QByteArray("ERROR: Access is denied.\r\n") << 1;
}

void TestSupportSelfTest::toolPrintsExactBytes()
{
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    FakeTools tools;
    tools.add(QStringLiteral("reg"), out, exitCode, err);
    const ProcessResult result =
        run(QStringLiteral("reg"), {QStringLiteral("query"), QStringLiteral("HKLM")});
    QVERIFY(result.finished);
    QCOMPARE(result.out, out);
    QCOMPARE(result.err, err);
    QCOMPARE(result.exitCode, exitCode);
}

void TestSupportSelfTest::toolRecordsExactArguments()
{
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "Ok.\r\n");
    QVERIFY(tools.invocations(QStringLiteral("netsh")).isEmpty());

    const QList<QStringList> runs{
        {QStringLiteral("advfirewall"), QStringLiteral("firewall"), QStringLiteral("add rule"),
         QStringLiteral("name=\"Kav Block\""), QStringLiteral("it's"), QStringLiteral("two\nlines\n"),
         QStringLiteral("$HOME `x` \\ * ?"), QStringLiteral("ünï ✓ 中文"), QString(),
         QStringLiteral("-%s\\0")},
        {},
        {QStringLiteral("show"), QStringLiteral(" padded ")},
    };
    for (const QStringList &args : runs) {
        const ProcessResult result = run(QStringLiteral("netsh"), args);
        QVERIFY(result.finished);
        QCOMPARE(result.out, QByteArray("Ok.\r\n"));
    }
    QCOMPARE(tools.invocations(QStringLiteral("netsh")), runs);
    QVERIFY(tools.invocations(QStringLiteral("reg")).isEmpty());
}

void TestSupportSelfTest::toolByArgumentsAndFromFileAndScript()
{
    FakeTools tools;
    tools.addByArguments(QStringLiteral("powershell"),
                         {{QStringLiteral("-NoProfile -Command Get-MpComputerStatus"), "Enabled: True\r\n"},
                          {QStringLiteral("-Command Get-Item 'C:\\a b'"), "\xff item\r\n"}},
                         "unknown\r\n");
    const QList<std::tuple<QStringList, QByteArray, int>> cases{
        {{QStringLiteral("-NoProfile"), QStringLiteral("-Command"), QStringLiteral("Get-MpComputerStatus")},
         "Enabled: True\r\n",
         0},
        // Joined with single spaces, so one argument holding the space matches too.
        {{QStringLiteral("-Command"), QStringLiteral("Get-Item 'C:\\a b'")}, "\xff item\r\n", 0},
        {{QStringLiteral("-Command")}, "unknown\r\n", 1},
        {{}, "unknown\r\n", 1},
    };
    for (const auto &[args, out, code] : cases) {
        const ProcessResult result = run(QStringLiteral("powershell"), args);
        QVERIFY(result.finished);
        QCOMPARE(result.out, out);
        QCOMPARE(result.exitCode, code);
    }
    QCOMPARE(tools.invocations(QStringLiteral("powershell")).size(), cases.size());

    // Full answers: each argument list has its own streams and exit code.
    tools.addAnswers(QStringLiteral("reg"),
                     {{QStringLiteral("query HKCU\\Gone /s"), {}, 1, "ERROR: not found.\r\n"},
                      {QStringLiteral("query HKCU\\Run"), "\r\nHKEY_CURRENT_USER\\Run\r\n"}});
    const ProcessResult gone = run(
        QStringLiteral("reg"), {QStringLiteral("query"), QStringLiteral("HKCU\\Gone"), QStringLiteral("/s")});
    QCOMPARE(gone.out, QByteArray());
    QCOMPARE(gone.err, QByteArray("ERROR: not found.\r\n"));
    QCOMPARE(gone.exitCode, 1);
    const ProcessResult present =
        run(QStringLiteral("reg"), {QStringLiteral("query"), QStringLiteral("HKCU\\Run")});
    QCOMPARE(present.out, QByteArray("\r\nHKEY_CURRENT_USER\\Run\r\n"));
    QCOMPARE(present.err, QByteArray());
    QCOMPARE(present.exitCode, 0);

    QTemporaryFile recorded;
    QVERIFY(recorded.open());
    const QByteArray recordedBytes("line 1\r\n\x00\xfe line 2", 17);
    recorded.write(recordedBytes);
    recorded.close();
    tools.addFromFile(QStringLiteral("sc"), recorded.fileName(), 2);
    ProcessResult result = run(QStringLiteral("sc"), {QStringLiteral("query")});
    QCOMPARE(result.out, recordedBytes);
    QCOMPARE(result.exitCode, 2);

    tools.addScript(QStringLiteral("wmic"), "printf '%s|' \"$@\"\necho \"$2\" >&2\nexit 7");
    result = run(QStringLiteral("wmic"), {QStringLiteral("a b"), QStringLiteral("c")});
    QCOMPARE(result.out, QByteArray("a b|c|"));
    QCOMPARE(result.err, QByteArray("c\n"));
    QCOMPARE(result.exitCode, 7);
    QCOMPARE(tools.invocations(QStringLiteral("wmic")),
             (QList<QStringList>{{QStringLiteral("a b"), QStringLiteral("c")}}));

    // Replacing a tool changes its behaviour; the log keeps every run.
    tools.add(QStringLiteral("wmic"), "new");
    QCOMPARE(run(QStringLiteral("wmic"), {QStringLiteral("x")}).out, QByteArray("new"));
    QCOMPARE(tools.invocations(QStringLiteral("wmic")),
             (QList<QStringList>{{QStringLiteral("a b"), QStringLiteral("c")}, {QStringLiteral("x")}}));
}

void TestSupportSelfTest::toolsRestorePath()
{
    const QByteArray before = qgetenv("PATH");
    QVERIFY(QStandardPaths::findExecutable(QStringLiteral("reg")).isEmpty());
    QString outerDir;
    {
        FakeTools outer;
        outerDir = outer.dir();
        outer.add(QStringLiteral("reg"), "outer");
        QVERIFY(qgetenv("PATH").startsWith(QFile::encodeName(outer.dir()) + ':'));
        QVERIFY(qgetenv("PATH").endsWith(before));
        {
            FakeTools inner;
            inner.add(QStringLiteral("reg"), "inner");
            QCOMPARE(run(QStringLiteral("reg"), {}).out, QByteArray("inner"));
        }
        QCOMPARE(run(QStringLiteral("reg"), {}).out, QByteArray("outer"));
        QCOMPARE(QStandardPaths::findExecutable(QStringLiteral("reg")), outerDir + QStringLiteral("/reg"));
    }
    QCOMPARE(qgetenv("PATH"), before);
    QVERIFY(QStandardPaths::findExecutable(QStringLiteral("reg")).isEmpty());
    QVERIFY(!QFileInfo::exists(outerDir));
}

} // namespace kav::test

QTEST_GUILESS_MAIN(kav::test::TestSupportSelfTest)
#include "tst_test_support.moc"
