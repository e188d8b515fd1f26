// The account service client against a fake account service: which requests carry the token, how
// every failure is mapped to one showable exception, and the 401 refresh-and-replay.
#include "account_fixture.h"
#include "services/tallix/auth_api.h"

#include <QJsonArray>
#include <QTcpServer>
#include <QTest>

using namespace kav::app;
using kav::test::AccountFixture;
using kav::test::await;
using kav::test::FakeResponse;

namespace {

// The failure's class name and text.
QPair<QString, QString> described(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException &e) {
        return {QStringLiteral("NetworkException"), e.message()};
    } catch (const AuthenticationException &e) {
        return {QStringLiteral("AuthenticationException"), e.message()};
    } catch (const AuthorizationException &e) {
        return {QStringLiteral("AuthorizationException"), e.message()};
    } catch (const NotFoundException &e) {
        return {QStringLiteral("NotFoundException"), e.message()};
    } catch (const ValidationException &e) {
        return {QStringLiteral("ValidationException"), e.message()};
    } catch (const ServerException &e) {
        return {QStringLiteral("ServerException"), e.message()};
    } catch (const ApiException &e) {
        return {QStringLiteral("ApiException"), e.message()};
    } catch (const std::exception &e) {
        return {QStringLiteral("other"), QString::fromUtf8(e.what())};
    }
    return {};
}

std::exception_ptr failureOf(QCoro::Task<std::optional<QJsonObject>> task)
{
    try {
        await(task);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

class TestTallixApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failureMapping_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");

        const QByteArray json = "application/json";
        QTest::newRow("409 detail") << 409 << QByteArray(R"({"detail":"x"})") << json << "ApiException"
                                    << "x";
        QTest::newRow("502 html") << 502 << QByteArray("<html><body>Bad gateway</body></html>")
                                  << QByteArray("text/html") << "ServerException"
                                  << "Request failed";
        QTest::newRow("400 message") << 400 << QByteArray(R"({"message":"m"})") << json << "ApiException"
                                     << "m";
        QTest::newRow("401") << 401 << QByteArray(R"({"detail":"Invalid credentials"})") << json
                             << "AuthenticationException"
                             << "Invalid credentials";
        QTest::newRow("403 title") << 403 << QByteArray(R"({"detail":null,"title":"No"})") << json
                                   << "AuthorizationException"
                                   << "No";
        QTest::newRow("404 error") << 404 << QByteArray(R"({"error":"gone"})") << json << "NotFoundException"
                                   << "gone";
        QTest::newRow("422 list") << 422 << QByteArray(R"({"detail":[{"loc":["email"],"msg":"bad email"}]})")
                                  << json << "ValidationException"
                                  << "bad email";
        QTest::newRow("500 no text") << 500 << QByteArray(R"({"code":1})") << json << "ServerException"
                                     << "Request failed";
        QTest::newRow("418 array body") << 418 << QByteArray("[1]") << json << "ApiException"
                                        << "Request failed";
    }
    void failureMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        AccountFixture env;
        FakeResponse answer = FakeResponse::text(body, status);
        answer.contentType = contentType;
        env.backend().on("POST", AccountFixture::path("/auth/login"), answer);
        AuthApi api(env.client());
        const auto got = described(failureOf(api.login(QStringLiteral("a@b.c"), QStringLiteral("pw"), {})));
        QCOMPARE(got.first, kind);
        QCOMPARE(got.second, text);
    }

    void noConnectionIsANetworkFailure()
    {
        AccountFixture env;
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        AccountServiceConfig::baseUrl = QStringLiteral("http://127.0.0.1:%1/api/v1").arg(port);
        AuthApi api(env.client());
        const auto got = described(failureOf(api.listPasskeys()));
        QCOMPARE(got.first, QStringLiteral("NetworkException"));
        QCOMPARE(got.second, QStringLiteral("Connection error. Please check your network."));
    }

    void emptyAnswerIsSuccess()
    {
        AccountFixture env;
        env.backend().on("DELETE", AccountFixture::path("/users/me/account"), FakeResponse::empty(204));
        AuthApi api(env.client());
        QCOMPARE(await(api.deleteAccount()), std::optional<QJsonObject>());
    }

    void tokenOnlyWhereNeeded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("skipAuth");
        QTest::addColumn<bool>("carries");

        QTest::newRow("login") << QByteArray("POST") << "/auth/login" << false << false;
        QTest::newRow("magic request") << QByteArray("POST") << "/auth/magic-link/request" << false << false;
        QTest::newRow("magic verify") << QByteArray("POST") << "/auth/magic-link/verify" << false << false;
        QTest::newRow("oauth") << QByteArray("POST") << "/auth/oauth/login" << false << false;
        QTest::newRow("refresh") << QByteArray("POST") << "/auth/refresh" << false << false;
        QTest::newRow("health") << QByteArray("GET") << "/health" << false << false;
        QTest::newRow("logout") << QByteArray("POST") << "/auth/logout" << false << true;
        QTest::newRow("passkeys") << QByteArray("GET") << "/security/passkeys" << false << true;
        QTest::newRow("account") << QByteArray("DELETE") << "/users/me/account" << false << true;
        QTest::newRow("passkey begin, skipped")
            << QByteArray("POST") << "/auth/passkey/authenticate/begin" << true << false;
        QTest::newRow("passkey begin, not skipped")
            << QByteArray("POST") << "/auth/passkey/authenticate/begin" << false << true;
    }
    void tokenOnlyWhereNeeded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, skipAuth);
        QFETCH(bool, carries);
        AccountFixture env;
        env.secure().values.insert(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
        env.backend().setFallback([](const auto &) { return FakeResponse::json(QJsonObject{}); });
        if (method == "GET")
            await(env.client().get(path));
        else if (method == "DELETE")
            await(env.client().del(path));
        else
            await(env.client().post(path, {}, skipAuth));
        const auto requests = env.backend().requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().header("Authorization"),
                 carries ? QByteArray("Bearer tok-1") : QByteArray());
        QCOMPARE(requests.first().header("User-Agent"), QByteArray("Kavandor-Mobile-App"));
    }

    void emptyStoredTokenSendsNoHeader()
    {
        AccountFixture env;
        env.secure().values.insert(QStringLiteral("auth_token"), QString());
        env.backend().on("GET", AccountFixture::path("/security/passkeys"),
                         FakeResponse::json(QJsonObject{}));
        await(env.client().get(QStringLiteral("/security/passkeys")));
        QVERIFY(!env.backend().requests().first().headers.contains("authorization"));
    }

    // A 401 outside /auth/: the refresher's outcome decides between a replay, an ended session and a
    // connection error.
    void unauthorizedAnswer_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refresh"); // "ok", "rejected", "offline", "none"
        QTest::addColumn<int>("replayStatus");
        QTest::addColumn<QString>("kind"); // "" for success
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("refreshes");
        QTest::addColumn<int>("expiries");
        QTest::addColumn<int>("sent");

        QTest::newRow("refreshed and replayed") << "/security/passkeys"
                                                << "ok" << 200 << ""
                                                << "" << 1 << 0 << 2;
        QTest::newRow("replay answered 401") << "/security/passkeys"
                                             << "ok" << 401 << "AuthenticationException"
                                             << "expired" << 1 << 1 << 2;
        QTest::newRow("replay answered 500") << "/security/passkeys"
                                             << "ok" << 500 << "ServerException"
                                             << "down" << 1 << 0 << 2;
        QTest::newRow("refresh rejected") << "/security/passkeys"
                                          << "rejected" << 0 << "AuthenticationException"
                                          << "expired" << 1 << 1 << 1;
        QTest::newRow("refresh offline") << "/security/passkeys"
                                         << "offline" << 0 << "NetworkException"
                                         << "Connection error. Please check your network." << 1 << 0 << 1;
        QTest::newRow("no refresher") << "/security/passkeys"
                                      << "none" << 0 << "NetworkException"
                                      << "Connection error. Please check your network." << 0 << 0 << 1;
        QTest::newRow("auth path not refreshed") << "/auth/logout"
                                                 << "ok" << 0 << "AuthenticationException"
                                                 << "expired" << 0 << 0 << 1;
    }
    void unauthorizedAnswer()
    {
        QFETCH(QString, path);
        QFETCH(QString, refresh);
        QFETCH(int, replayStatus);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, refreshes);
        QFETCH(int, expiries);
        QFETCH(int, sent);
        AccountFixture env;
        env.secure().values.insert(QStringLiteral("auth_token"), QStringLiteral("old"));
        const QString wire = QStringLiteral("/api/v1") + path;
        env.backend().on("GET", wire, [replayStatus](const kav::test::RecordedRequest &request) {
            if (request.header("Authorization") == "Bearer new") {
                if (replayStatus == 200)
                    return FakeResponse::json(QJsonObject{{QStringLiteral("passkeys"), QJsonArray{}}});
                return FakeResponse::json(
                    QJsonObject{{QStringLiteral("detail"), replayStatus == 401 ? "again" : "down"}},
                    replayStatus);
            }
            return FakeResponse::json(QJsonObject{{QStringLiteral("detail"), "expired"}}, 401);
        });
        int refreshCalls = 0;
        int expiryCalls = 0;
        if (refresh != QLatin1String("none"))
            env.client().tokenRefresher = [&]() -> QCoro::Task<bool> {
                ++refreshCalls;
                co_return refresh == QLatin1String("ok");
            };
        env.client().cachedTokenReader = [] { return std::optional<QString>(QStringLiteral("new")); };
        env.client().isRefreshRejected = [&] { return refresh == QLatin1String("rejected"); };
        env.client().onSessionExpired = [&]() -> QCoro::Task<> {
            ++expiryCalls;
            co_return;
        };

        const std::exception_ptr failure = failureOf(env.client().get(path));
        QCOMPARE(failure ? described(failure).first : QString(), kind);
        if (failure)
            QCOMPARE(described(failure).second, text);
        QCOMPARE(refreshCalls, refreshes);
        QCOMPARE(expiryCalls, expiries);
        QCOMPARE(env.backend().requests().size(), sent);
    }
};

QTEST_GUILESS_MAIN(TestTallixApiClient)
#include "tst_tallix_api_client.moc"
