// The auth repository, the token service and the account records against a fake account service:
// what a sign-in stores, the single-flight refresh and its outcomes, the refresh times on the manual
// clock, the passkey requests built from the service's options.
#include "account_fixture.h"
#include "models/account/account_models.h"
#include "models/api/json_reader.h"
#include "services/tallix/auth_repository.h"
#include "services/tallix/token_service.h"

#include <QJsonArray>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::AccountFixture;
using kav::test::await;
using kav::test::FakeResponse;

namespace {

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

template<typename T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    try {
        await(task);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// A passkey service over a scripted authenticator that records the request it was given.
struct ScriptedAuthenticator {
    QJsonObject lastRequest;
    PasskeyWebAuthnService service()
    {
        PasskeyWebAuthnService::Authenticator authenticator;
        authenticator.isAvailable = []() -> QCoro::Task<bool> { co_return true; };
        authenticator.authenticate = [this](QJsonObject request) -> QCoro::Task<QJsonObject> {
            lastRequest = request;
            co_return parse(R"({"id":"cred","rawId":"cred","type":"public-key",
                "response":{"clientDataJSON":"cd","authenticatorData":"ad","signature":"sig","userHandle":""}})");
        };
        authenticator.registerCredential = [this](QJsonObject request) -> QCoro::Task<QJsonObject> {
            lastRequest = request;
            co_return parse(R"({"id":"new","rawId":"new","type":"public-key",
                "response":{"clientDataJSON":"cd","attestationObject":"ao","transports":[]}})");
        };
        return PasskeyWebAuthnService(authenticator, QStringLiteral("nexwal.example"));
    }
};

} // namespace

class TestAuthRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- records

    void userRecord_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected"); // "<unreadable>" when the record cannot be read

        QTest::newRow("numeric id") << R"({"id":42,"email":"a@b.c"})"
                                    << "id"
                                    << "42";
        QTest::newRow("absent id") << R"({"email":"a@b.c"})"
                                   << "id"
                                   << "null";
        QTest::newRow("enabled false") << R"({"email":"a@b.c","enabled":false})"
                                       << "active"
                                       << "false";
        QTest::newRow("neither flag") << R"({"email":"a@b.c"})"
                                      << "active"
                                      << "true";
        QTest::newRow("profile wins") << R"({"email":"a@b.c","country":"FR","profile":{"country":"DE"}})"
                                      << "country"
                                      << "DE";
        QTest::newRow("camel date") << R"({"email":"a@b.c","createdAt":"2025-03-04T05:06:07Z"})"
                                    << "createdAt"
                                    << "2025-03-04T05:06:07Z";
        QTest::newRow("no date") << R"({"email":"a@b.c","created_at":"soon"})"
                                 << "createdAt"
                                 << "";
        QTest::newRow("no email") << R"({"id":1})"
                                  << "email"
                                  << "<unreadable>";
        QTest::newRow("flag of text") << R"({"email":"a@b.c","active":"yes"})"
                                      << "active"
                                      << "<unreadable>";
        QTest::newRow("profile of text") << R"({"email":"a@b.c","profile":"x"})"
                                         << "country"
                                         << "<unreadable>";
    }
    void userRecord()
    {
        QFETCH(QString, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        User user;
        try {
            user = User::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        } catch (const std::exception &) {
            QCOMPARE(QStringLiteral("<unreadable>"), expected);
            return;
        }
        QString got;
        if (field == QLatin1String("id"))
            got = user.id;
        else if (field == QLatin1String("active"))
            got = user.active ? QStringLiteral("true") : QStringLiteral("false");
        else if (field == QLatin1String("country"))
            got = user.country.value_or(QString());
        else if (field == QLatin1String("createdAt"))
            got = user.createdAt ? user.createdAt->toUTC().toString(Qt::ISODate) : QString();
        QCOMPARE(got, expected);
        // What is written reads back as the same record.
        QCOMPARE(User::fromJson(user.toJson()), user);
    }

    void passkeyRecord_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("blank name") << R"({"id":3,"name":"   "})" << qint64(3) << "Passkey";
        QTest::newRow("fraction id") << R"({"id":12.9,"name":" Key "})" << qint64(12) << "Key";
        QTest::newRow("nothing") << R"({})" << qint64(0) << "Passkey";
    }
    void passkeyRecord()
    {
        QFETCH(QString, json);
        QFETCH(qint64, id);
        QFETCH(QString, name);
        const PasskeyInfo info = PasskeyInfo::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
        QCOMPARE(info.id, id);
        QCOMPARE(info.name, name);
        QCOMPARE(PasskeyInfo::fromJson(info.toJson()), info);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PasskeyInfo::fromJson(parse(R"({"id":"7"})")));
    }

    // ---- sign-in

    void signInReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("outcome"); // "signed in", "two-factor", "unreadable"
        QTest::addColumn<bool>("refreshStored");

        QTest::newRow("two-factor in data") << R"({"data":{"requires_2fa":true}})"
                                            << "two-factor" << false;
        QTest::newRow("empty access token") << R"({"access_token":"","user":{"email":"a@b.c"}})"
                                            << "two-factor" << false;
        QTest::newRow("tokens on top, user in data")
            << R"({"access_token":"a-1","refresh_token":"r-9","data":{"user":{"email":"A@B.c"}}})"
            << "signed in" << true;
        QTest::newRow("no refresh token") << R"({"tokens":{"access_token":"a-1"},"user":{"email":"a@b.c"}})"
                                          << "signed in" << false;
        QTest::newRow("user not an object") << R"({"access_token":"a-1","user":"me"})"
                                            << "unreadable" << false;
    }
    void signInReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, outcome);
        QFETCH(bool, refreshStored);
        AccountFixture env;
        env.secure().values.insert(QStringLiteral("refresh_token"), QStringLiteral("earlier"));
        env.backend().on("POST", AccountFixture::path("/auth/magic-link/verify"),
                         FakeResponse::json(QJsonDocument::fromJson(reply.toUtf8()).object()));
        AuthRepository repo(env.client());
        std::exception_ptr failure = failureOf(repo.verifyMagicLogin(QStringLiteral("code")));
        if (outcome == QLatin1String("two-factor")) {
            QVERIFY_THROWS_EXCEPTION(TwoFactorRequiredException, std::rethrow_exception(failure));
            QVERIFY(!env.secure().values.contains(QStringLiteral("auth_token")));
            QVERIFY(!env.secure().values.contains(QStringLiteral("user_data")));
            return;
        }
        if (outcome == QLatin1String("unreadable")) {
            QVERIFY(failure);
            return;
        }
        QVERIFY(!failure);
        QCOMPARE(env.secure().values.value(QStringLiteral("auth_token")), QStringLiteral("a-1"));
        QCOMPARE(env.secure().values.value(QStringLiteral("refresh_token")),
                 refreshStored ? QStringLiteral("r-9") : QStringLiteral("earlier"));
        QCOMPARE(env.secure().values.value(QStringLiteral("last_logged_in_email")), QStringLiteral("a@b.c"));
        QCOMPARE(repo.getCachedToken(), std::optional<QString>(QStringLiteral("a-1")));
    }

    void passwordSignInSendsCodeOnlyWhenGiven()
    {
        AccountFixture env;
        env.backend().on("POST", AccountFixture::path("/auth/login"),
                         FakeResponse::json(AccountFixture::signInReply(QStringLiteral("a-1"))));
        AuthRepository repo(env.client());
        await(repo.login(QStringLiteral("  Ann@Example.COM "), QStringLiteral("pw"), QString()));
        await(repo.login(QStringLiteral("ann@example.com"), QStringLiteral("pw"), QStringLiteral("123456")));
        const auto sent = env.backend().requests();
        QCOMPARE(sent.size(), 2);
        const QJsonObject first = sent.at(0).json().toObject();
        QCOMPARE(first.value(QStringLiteral("email")).toString(), QStringLiteral("ann@example.com"));
        QVERIFY(!first.contains(QStringLiteral("totp_code")));
        QCOMPARE(first.value(QStringLiteral("client")).toString(), QStringLiteral("kavandor"));
        QCOMPARE(sent.at(1).json().toObject().value(QStringLiteral("totp_code")).toString(),
                 QStringLiteral("123456"));
    }

    // ---- refresh

    void refreshOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: no refresh token at all
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("refreshKept");

        QTest::newRow("success") << 200 << "TokenRefreshOutcome.success" << true;
        QTest::newRow("rejected 401") << 401 << "TokenRefreshOutcome.authRejected" << false;
        QTest::newRow("rejected 403") << 403 << "TokenRefreshOutcome.authRejected" << false;
        QTest::newRow("server down") << 503 << "TokenRefreshOutcome.unknown" << true;
        QTest::newRow("no refresh token") << 0 << "TokenRefreshOutcome.noToken" << false;
    }
    void refreshOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QString, outcome);
        QFETCH(bool, refreshKept);
        AccountFixture env;
        env.storeSession(QStringLiteral("a-old"), status == 0 ? QString() : QStringLiteral("r-old"));
        env.backend().on("POST", AccountFixture::path("/auth/refresh"),
                         status == 200 ? FakeResponse::json(parse(R"({"access_token":"a-new"})"))
                                       : FakeResponse::json(parse(R"({"detail":"no"})"), status));
        AuthRepository repo(env.client());
        QVERIFY(await(repo.loadUser()));
        const bool refreshed = await(repo.refreshToken());
        QCOMPARE(refreshed, status == 200);
        QCOMPARE(tokenRefreshOutcomeText(repo.lastRefreshOutcome()), outcome);
        QCOMPARE(env.secure().values.contains(QStringLiteral("refresh_token")), refreshKept);
        // The access token and the user record stay whatever the outcome.
        QCOMPARE(env.secure().values.value(QStringLiteral("auth_token")),
                 status == 200 ? QStringLiteral("a-new") : QStringLiteral("a-old"));
        QVERIFY(env.secure().values.contains(QStringLiteral("user_data")));
        QCOMPARE(env.backend().count("POST", AccountFixture::path("/auth/refresh")), status == 0 ? 0 : 1);
    }

    void refreshIsSingleFlight()
    {
        AccountFixture env;
        env.storeSession(QStringLiteral("a-old"));
        env.backend().on("POST", AccountFixture::path("/auth/refresh"),
                         FakeResponse::json(parse(R"({"access_token":"a-new"})")).after(50ms));
        AuthRepository repo(env.client());
        await(repo.loadUser());
        auto first = repo.refreshToken();
        auto second = repo.refreshToken();
        QVERIFY(await(first));
        QVERIFY(await(second));
        QCOMPARE(env.backend().count("POST", AccountFixture::path("/auth/refresh")), 1);
    }

    void lateRefreshAfterSignOutWritesNothing()
    {
        AccountFixture env;
        env.storeSession(QStringLiteral("a-old"));
        env.backend().on("POST", AccountFixture::path("/auth/refresh"),
                         FakeResponse::json(parse(R"({"access_token":"a-new","refresh_token":"r-new",
                             "user":{"email":"a@b.c"}})"))
                             .after(100ms));
        env.backend().on("POST", AccountFixture::path("/auth/logout"), FakeResponse::json(QJsonObject{}));
        AuthRepository repo(env.client());
        await(repo.loadUser());
        auto refresh = repo.refreshToken();
        QVERIFY(env.backend().waitForRequests(1));
        await(repo.logout());
        QVERIFY(!await(refresh));
        QVERIFY(env.secure().values.isEmpty());
        QCOMPARE(repo.getCachedToken(), std::optional<QString>());
    }

    void logoutOfflineStillClears()
    {
        AccountFixture env;
        env.storeSession(QStringLiteral("a-old"));
        env.secure().values.insert(QStringLiteral("last_logged_in_email"), QStringLiteral("ann@example.com"));
        env.backend().on("POST", AccountFixture::path("/auth/logout"), FakeResponse::drop());
        AuthRepository repo(env.client());
        await(repo.loadUser());
        await(repo.logout());
        QCOMPARE(env.secure().values.keys(), QStringList{QStringLiteral("last_logged_in_email")});
    }

    // ---- passkeys

    void passkeyRequests()
    {
        ScriptedAuthenticator scripted;
        const PasskeyWebAuthnService service = scripted.service();
        const QJsonObject creation =
            service.buildRegisterRequest(parse(R"({"challenge":"Y2g","user":{"id":"dQ","name":"ann"},
            "pubKeyCredParams":[{"alg":-7},{"alg":"x"},{"type":"public-key","alg":1.5}],
            "excludeCredentials":[{"id":"aWQ","transports":["usb",3]},{"id":5},"x"]})"));
        QCOMPARE(creation.value(QStringLiteral("rp")).toObject(),
                 parse(R"({"id":"nexwal.example","name":"Kavandor"})"));
        QCOMPARE(
            creation.value(QStringLiteral("user")).toObject().value(QStringLiteral("displayName")).toString(),
            QStringLiteral("ann"));
        QCOMPARE(creation.value(QStringLiteral("pubKeyCredParams")).toArray(),
                 QJsonDocument::fromJson(R"([{"type":"public-key","alg":-7}])").array());
        QCOMPARE(
            creation.value(QStringLiteral("excludeCredentials")).toArray(),
            QJsonDocument::fromJson(R"([{"type":"public-key","id":"aWQ","transports":["usb"]}])").array());
        QCOMPARE(
            creation.value(QStringLiteral("authenticatorSelection")).toObject(),
            parse(
                R"({"requireResidentKey":false,"residentKey":"preferred","userVerification":"preferred"})"));

        QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                                 service.buildRegisterRequest(parse(R"({"challenge":"Y2g","user":{}})")));
        QVERIFY_THROWS_EXCEPTION(
            JsonTypeError, service.buildRegisterRequest(parse(R"({"challenge":3,"user":{"id":"dQ"}})")));
        // Another site's relying party is refused before the authenticator is asked.
        QVERIFY_THROWS_EXCEPTION(
            JsonFormatError, service.buildRegisterRequest(parse(
                                 R"({"challenge":"Y2g","rp":{"id":"evil.example"},"user":{"id":"dQ"}})")));
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, service.buildAuthenticateRequest(
                                                      parse(R"({"challenge":"Y2g","rpId":"evil.example"})")));

        const QJsonObject assertion =
            service.buildAuthenticateRequest(parse(R"({"challenge":"Y2g","allowCredentials":[]})"));
        QVERIFY(!assertion.contains(QStringLiteral("allowCredentials")));
        QCOMPARE(assertion.value(QStringLiteral("userVerification")).toString(), QStringLiteral("preferred"));
    }

    void passkeySignInAndRegistration()
    {
        AccountFixture env;
        ScriptedAuthenticator scripted;
        env.backend().on(
            "POST", AccountFixture::path("/auth/passkey/authenticate/begin"),
            FakeResponse::json(parse(R"({"data":{"session_id":"s-1","options":{"challenge":"Y2g"}}})")));
        env.backend().on("POST", AccountFixture::path("/auth/passkey/authenticate/finish"),
                         FakeResponse::json(AccountFixture::signInReply(QStringLiteral("a-1"))));
        env.backend().on("POST", AccountFixture::path("/security/passkeys/register/begin"),
                         FakeResponse::json(parse(
                             R"({"session_id":"s-2","publicKey":{"challenge":"Y2g","user":{"id":"dQ"}}})")));
        env.backend().on("POST", AccountFixture::path("/security/passkeys/register/finish"),
                         FakeResponse::json(QJsonObject{}));
        AuthRepository repo(env.client(), scripted.service());
        await(repo.signInWithPasskey(QStringLiteral(" Ann@Example.com ")));
        const auto begin =
            env.backend().requests("POST", AccountFixture::path("/auth/passkey/authenticate/begin"));
        QCOMPARE(begin.first().query, QStringLiteral("email=Ann%40Example.com"));
        const QJsonObject finish =
            env.backend()
                .requests("POST", AccountFixture::path("/auth/passkey/authenticate/finish"))
                .first()
                .json()
                .toObject();
        QCOMPARE(finish.value(QStringLiteral("session_id")).toString(), QStringLiteral("s-1"));
        QVERIFY(!finish.value(QStringLiteral("response"))
                     .toObject()
                     .value(QStringLiteral("response"))
                     .toObject()
                     .contains(QStringLiteral("userHandle")));

        QVERIFY(await(repo.registerPasskey(QStringLiteral("   "))));
        const QJsonObject registration =
            env.backend()
                .requests("POST", AccountFixture::path("/security/passkeys/register/finish"))
                .first()
                .json()
                .toObject();
        QCOMPARE(registration.value(QStringLiteral("name")).toString(), QStringLiteral("Kavandor passkey"));
        QVERIFY(!registration.value(QStringLiteral("response"))
                     .toObject()
                     .value(QStringLiteral("response"))
                     .toObject()
                     .contains(QStringLiteral("transports")));
    }

    void passkeyListSkipsWhatIsNoPasskey()
    {
        AccountFixture env;
        env.backend().onSequence("GET", AccountFixture::path("/security/passkeys"),
                                 {FakeResponse::json(parse(R"({"passkeys":{"id":1}})")),
                                  FakeResponse::json(parse(R"({"passkeys":[{"id":1,"name":"A"},5]})"))});
        AuthRepository repo(env.client());
        QCOMPARE(await(repo.listPasskeys()).size(), 0);
        QCOMPARE(await(repo.listPasskeys()).size(), 1);
    }

    void googleFailsWithoutARequest()
    {
        AccountFixture env;
        AuthRepository repo(env.client());
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::exception_ptr failure = failureOf(repo.signInWithGoogle());
            try {
                std::rethrow_exception(failure);
            } catch (const ApiException &error) {
                QCOMPARE(error.message(),
                         QStringLiteral("Couldn't sign in with Google \u2014 try email instead."));
            }
        }
        QCOMPARE(env.backend().requests().size(), 0);
    }

    // ---- token service

    void tokenParsing_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("hasExpiry");
        const QString exp = AccountFixture::jwt({{QStringLiteral("exp"), 1900000000}});
        QTest::newRow("exp") << exp << true;
        QTest::newRow("exp as text") << AccountFixture::jwt({{QStringLiteral("exp"), "1900000000"}}) << false;
        QTest::newRow("exp with fraction")
            << AccountFixture::jwt({{QStringLiteral("exp"), 1900000000.5}}) << false;
        QTest::newRow("two parts") << exp.section(u'.', 0, 1) << false;
        QTest::newRow("payload not an object") << QStringLiteral("a.WzFd.c") << false;
        QTest::newRow("not base64") << QStringLiteral("a.*!*.c") << false;
        // {"exp":1900000000,"n":"?>"} with base64url "-" / "_" and no padding.
        QTest::newRow("url alphabet") << QString::fromLatin1("a." +
                                                             QByteArray(R"({"exp":1900000000,"n":"?>?"})")
                                                                 .toBase64(QByteArray::Base64UrlEncoding |
                                                                           QByteArray::OmitTrailingEquals) +
                                                             ".c")
                                      << true;
    }
    void tokenParsing()
    {
        QFETCH(QString, token);
        QFETCH(bool, hasExpiry);
        const std::optional<QDateTime> expiry = TokenService::getTokenExpiration(token);
        QCOMPARE(expiry.has_value(), hasExpiry);
        if (expiry)
            QCOMPARE(expiry->toSecsSinceEpoch(), qint64(1900000000));
    }

    void refreshTimes_data()
    {
        QTest::addColumn<qint64>("expiresIn"); // seconds; 0: no "exp"
        QTest::addColumn<qint64>("refreshAfter");
        QTest::newRow("one hour left") << qint64(3600) << qint64(57 * 60);
        QTest::newRow("expired yesterday") << qint64(-86400) << qint64(30);
        QTest::newRow("no expiry") << qint64(0) << qint64(3600);
        QTest::newRow("two minutes left") << qint64(120) << qint64(30);
    }
    void refreshTimes()
    {
        QFETCH(qint64, expiresIn);
        QFETCH(qint64, refreshAfter);
        AccountFixture env;
        env.storeSession(expiresIn == 0 ? AccountFixture::jwt({{QStringLiteral("sub"), "u"}})
                                        : env.tokenExpiringIn(expiresIn));
        env.backend().on("POST", AccountFixture::path("/auth/refresh"),
                         FakeResponse::json(parse(R"({"detail":"down"})"), 503));
        AuthRepository repo(env.client());
        await(repo.loadUser());
        TokenService tokens(repo);
        tokens.startProactiveRefresh();
        env.clock().advance(std::chrono::seconds(refreshAfter - 1));
        QTest::qWait(20);
        QCOMPARE(env.backend().requests().size(), 0);
        env.clock().advance(1s);
        QVERIFY(env.backend().waitForRequests(1));
    }

    // After a failed refresh: a retry after 60 s or 300 s by the time left, or the end of the session.
    void afterFailedRefresh_data()
    {
        QTest::addColumn<int>("status");       // the refresh's answer; 0: no refresh token
        QTest::addColumn<int>("minutesLeft");  // of the access token when the refresh fails
        QTest::addColumn<int>("retrySeconds"); // -1: the session ends, no timer

        QTest::newRow("offline, 8 min") << 503 << 8 << 60;
        QTest::newRow("offline, 20 min") << 503 << 20 << 300;
        QTest::newRow("offline, exactly 11 min") << 503 << 11 << 300;
        QTest::newRow("rejected") << 401 << 20 << -1;
        QTest::newRow("no refresh token, valid an hour") << 0 << 60 << 300;
        QTest::newRow("no refresh token, expired") << 0 << -5 << -1;
    }
    void afterFailedRefresh()
    {
        QFETCH(int, status);
        QFETCH(int, minutesLeft);
        QFETCH(int, retrySeconds);
        AccountFixture env;
        // The token expires in an hour; the refresh is due 57 minutes on. The wall clock is set back so
        // that `minutesLeft` remain when that refresh fails.
        env.storeSession(env.tokenExpiringIn(3600), status == 0 ? QString() : QStringLiteral("r-1"));
        env.backend().on("POST", AccountFixture::path("/auth/refresh"),
                         FakeResponse::json(parse(R"({"detail":"no"})"), status == 0 ? 500 : status));
        AuthRepository repo(env.client());
        await(repo.loadUser());
        TokenService tokens(repo);
        int expired = 0;
        tokens.onSessionExpired = [&expired] { ++expired; };
        tokens.startProactiveRefresh();
        env.clock().advance(30s);
        env.clock().setNow(env.clock().now().addSecs(-qint64(minutesLeft - 3) * 60));
        env.clock().advance(std::chrono::minutes(57) - 30s);
        QTRY_VERIFY(tokens.pendingDelay() || expired > 0);
        if (retrySeconds < 0) {
            QCOMPARE(expired, 1);
            QCOMPARE(tokens.pendingDelay(), std::optional<std::chrono::milliseconds>());
        } else {
            QCOMPARE(expired, 0);
            QCOMPARE(tokens.pendingDelay(),
                     std::optional<std::chrono::milliseconds>(std::chrono::seconds(retrySeconds)));
        }
    }
};

QTEST_GUILESS_MAIN(TestAuthRepository)
#include "tst_auth_repository.moc"
