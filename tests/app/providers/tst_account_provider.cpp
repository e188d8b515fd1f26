// The account provider against a fake account service: the texts of failed sign-ins, the two-factor
// request, the busy flag, sign-out and deletion, links this device did or did not ask for, and the
// device claim that follows a sign-in.
#include "../services/tallix/account_fixture.h"
#include "providers/account_provider.h"
#include "services/api/api_config.h"
#include "services/device_agent/device_claim_service.h"
#include "services/tallix/auth_repository.h"
#include "services/tallix/token_service.h"

#include <kavengine/codec.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace kav;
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

// A provider over the fixture's client whose sign-ins are counted instead of claiming the device.
struct Account {
    explicit Account(AccountFixture &env) : provider(std::make_unique<AuthRepository>(env.client()))
    {
        provider.onSignedIn = [this] { ++claims; };
    }
    AccountProvider provider;
    int claims = 0;
};

} // namespace

class TestAccountProvider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedSignIns_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status"); // 0: the service cannot be reached
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");

        QTest::newRow("wrong password")
            << "login" << 401 << QByteArray(R"({"detail":"Invalid"})") << "Incorrect email or password.";
        QTest::newRow("code answered 401") << "verify" << 401 << QByteArray(R"({"detail":"Invalid"})")
                                           << "Your session has expired. Please sign in again.";
        QTest::newRow("offline") << "login" << 0 << QByteArray()
                                 << "Network error. Check your connection and try again.";
        QTest::newRow("address rejected")
            << "link" << 400 << QByteArray(R"({"detail":"That address cannot sign in"})")
            << "That address cannot sign in";
        QTest::newRow("server 500") << "verify" << 500 << QByteArray(R"({"detail":"Database down"})")
                                    << "Database down";
        QTest::newRow("google") << "google" << 200 << QByteArray("{}")
                                << "Couldn't sign in with Google \u2014 try email instead.";
    }
    void failedSignIns()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        AccountFixture env;
        if (status == 0) {
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            AccountServiceConfig::baseUrl =
                QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closed.serverPort());
        }
        env.backend().setFallback(
            [&](const auto &) { return FakeResponse::json(QJsonDocument::fromJson(body).object(), status); });
        Account account(env);
        QSignalSpy changes(&account.provider, &AccountProvider::changed);
        bool ok = true;
        if (operation == QLatin1String("login"))
            ok = await(account.provider.login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        else if (operation == QLatin1String("verify"))
            ok = await(account.provider.verifyMagicCode(QStringLiteral("c")));
        else if (operation == QLatin1String("link"))
            ok = await(account.provider.loginWithMagicLink(QStringLiteral("a@b.c")));
        else
            ok = await(account.provider.loginWithGoogle());
        QVERIFY(!ok);
        QCOMPARE(account.provider.error().value_or(QString()), error);
        QVERIFY(!account.provider.isBusy());
        QVERIFY(!account.provider.isSignedIn());
        QCOMPARE(account.claims, 0);
        QCOMPARE(changes.count(), 2); // busy, then the outcome
    }

    void twoFactorRequest()
    {
        AccountFixture env;
        env.backend().on("POST", AccountFixture::path("/auth/login"),
                         FakeResponse::json(parse(R"({"data":{"requires_2fa":true}})")));
        Account account(env);
        QVERIFY(!await(account.provider.login(QStringLiteral("a@b.c"), QStringLiteral("pw"))));
        QVERIFY(account.provider.requiresTwoFactor());
        QCOMPARE(account.provider.error(), std::optional<QString>(AccountProvider::kTwoFactorPrompt));
        QVERIFY(!account.provider.isSignedIn());
        QVERIFY(env.secure().values.isEmpty());

        // The code goes with the next attempt, which signs in and starts the device claim once.
        env.backend().on("POST", AccountFixture::path("/auth/login"),
                         FakeResponse::json(AccountFixture::signInReply(env.tokenExpiringIn(3600))));
        QVERIFY(await(
            account.provider.login(QStringLiteral("a@b.c"), QStringLiteral("pw"), QStringLiteral("123456"))));
        QVERIFY(!account.provider.requiresTwoFactor());
        QVERIFY(!account.provider.error());
        QCOMPARE(account.provider.user()->email, QStringLiteral("Ann@Example.com"));
        QCOMPARE(account.claims, 1);
        QVERIFY(env.secure().values.contains(QStringLiteral("auth_token")));
        QVERIFY(account.provider.tokenService().pendingDelay());
    }

    void busyRefusesASecondSignIn()
    {
        AccountFixture env;
        env.backend().on("POST", AccountFixture::path("/auth/login"),
                         FakeResponse::json(AccountFixture::signInReply(QStringLiteral("a-1"))).after(100ms));
        Account account(env);
        auto first = account.provider.login(QStringLiteral("a@b.c"), QStringLiteral("pw"));
        QVERIFY(account.provider.isBusy());
        QSignalSpy changes(&account.provider, &AccountProvider::changed);
        QVERIFY(!await(account.provider.verifyMagicCode(QStringLiteral("c"))));
        QCOMPARE(changes.count(), 0);
        QVERIFY(await(first));
        QCOMPARE(env.backend().requests().size(), 1);
    }

    void restoresOnceAndSignsOutOffline()
    {
        AccountFixture env;
        env.storeSession(env.tokenExpiringIn(3600));
        env.secure().values.insert(QStringLiteral("last_logged_in_email"), QStringLiteral("ann@example.com"));
        env.backend().on("POST", AccountFixture::path("/auth/logout"), FakeResponse::drop());
        Account account(env);
        await(account.provider.init());
        await(account.provider.init());
        QVERIFY(account.provider.initialized());
        QCOMPARE(account.provider.user()->email, QStringLiteral("ann@example.com"));
        QCOMPARE(account.claims, 0);

        QSignalSpy changes(&account.provider, &AccountProvider::changed);
        await(account.provider.logout());
        QCOMPARE(changes.count(), 1);
        QVERIFY(!account.provider.isSignedIn());
        QCOMPARE(env.secure().values.keys(), QStringList{QStringLiteral("last_logged_in_email")});
        QCOMPARE(account.provider.tokenService().pendingDelay(), std::optional<std::chrono::milliseconds>());
    }

    void deletion()
    {
        AccountFixture env;
        Account account(env);
        QVERIFY(!await(account.provider.deleteAccount()));
        QCOMPARE(account.provider.error(), std::optional<QString>(AccountProvider::kSessionExpired));

        env.storeSession(env.tokenExpiringIn(3600));
        env.backend().on("DELETE", AccountFixture::path("/users/me/account"), FakeResponse::empty(204));
        Account signedIn(env);
        await(signedIn.provider.init());
        QVERIFY(await(signedIn.provider.deleteAccount()));
        QVERIFY(!signedIn.provider.isSignedIn());
        QVERIFY(env.secure().values.isEmpty());
    }

    void passkeyAlreadyOnThisDevice()
    {
        const auto refused = std::make_exception_ptr(
            std::runtime_error("CREDENTIAL_EXCLUDED: a credential of the exclude list is on the key"));
        QCOMPARE(AccountProvider::friendlyError(refused), AccountProvider::kPasskeyExists);
        QCOMPARE(AccountProvider::friendlyError(std::make_exception_ptr(std::runtime_error("boom"))),
                 AccountProvider::kSomethingWrong);
        // Without a security key the ceremony fails in the plug-in's own words.
        QCOMPARE(AccountProvider::friendlyError(std::make_exception_ptr(engine::PlatformException(
                     QStringLiteral("NO_AUTHENTICATOR"), QStringLiteral("No security key is connected.")))),
                 QStringLiteral("No security key is connected."));
    }

    // A link this device did not ask for is verified but held until the user confirms its account.
    void linksNotAskedForWaitForConfirmation_data()
    {
        QTest::addColumn<bool>("requested");
        QTest::addColumn<QString>("answer"); // "confirm", "decline"
        QTest::newRow("requested here") << true << "";
        QTest::newRow("not requested, confirmed") << false << "confirm";
        QTest::newRow("not requested, declined") << false << "decline";
    }
    void linksNotAskedForWaitForConfirmation()
    {
        QFETCH(bool, requested);
        QFETCH(QString, answer);
        AccountFixture env;
        env.backend().on("POST", AccountFixture::path("/auth/magic-link/request"),
                         FakeResponse::json(QJsonObject{}));
        env.backend().on(
            "POST", AccountFixture::path("/auth/magic-link/verify"),
            FakeResponse::json(AccountFixture::signInReply(QStringLiteral("a-1"), QStringLiteral("r-7"))));
        env.backend().on("POST", AccountFixture::path("/auth/logout"), FakeResponse::json(QJsonObject{}));
        Account account(env);
        if (requested)
            QVERIFY(await(account.provider.loginWithMagicLink(QStringLiteral("ann@example.com"))));
        const bool signedIn = await(account.provider.signInFromLink(QStringLiteral("code-1")));
        QCOMPARE(signedIn, requested);
        if (requested) {
            QVERIFY(account.provider.isSignedIn());
            // The request is used up: the next link asks again.
            QVERIFY(!account.provider.linkRequestedHere());
            return;
        }
        QVERIFY(!account.provider.isSignedIn());
        QCOMPARE(account.provider.pendingLinkEmail(),
                 std::optional<QString>(QStringLiteral("Ann@Example.com")));
        QVERIFY(env.secure().values.isEmpty());
        if (answer == QLatin1String("confirm")) {
            QVERIFY(await(account.provider.confirmPendingLink()));
            QVERIFY(account.provider.isSignedIn());
            QCOMPARE(env.secure().values.value(QStringLiteral("refresh_token")), QStringLiteral("r-7"));
            QCOMPARE(account.claims, 1);
        } else {
            await(account.provider.declinePendingLink());
            QVERIFY(!account.provider.isSignedIn());
            QVERIFY(env.secure().values.isEmpty());
            const auto logouts = env.backend().requests("POST", AccountFixture::path("/auth/logout"));
            QCOMPARE(logouts.size(), 1);
            QCOMPARE(logouts.first().json().toObject().value(QStringLiteral("refresh_token")).toString(),
                     QStringLiteral("r-7"));
        }
        QVERIFY(!account.provider.pendingLinkEmail());
    }

    void linkRequestExpiresAfterAnHour()
    {
        AccountFixture env;
        env.backend().on("POST", AccountFixture::path("/auth/magic-link/request"),
                         FakeResponse::json(QJsonObject{}));
        Account account(env);
        QVERIFY(await(account.provider.loginWithMagicLink(QStringLiteral("ann@example.com"))));
        QVERIFY(account.provider.linkRequestedHere());
        env.clock().advance(61min);
        QVERIFY(!account.provider.linkRequestedHere());
    }

    // ---- device claim

    void deviceClaim_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<bool>("deviceId");
        QTest::addColumn<bool>("customServer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("claimed");
        QTest::addColumn<int>("sent");

        QTest::newRow("linked") << true << true << false << 200 << true << 1;
        QTest::newRow("another account") << true << true << false << 409 << false << 1;
        QTest::newRow("server error") << true << true << false << 500 << false << 1;
        QTest::newRow("no token") << false << true << false << 200 << false << 0;
        QTest::newRow("no device id") << true << false << false << 200 << false << 0;
        QTest::newRow("custom server") << true << true << true << 200 << false << 0;
    }
    void deviceClaim()
    {
        QFETCH(bool, token);
        QFETCH(bool, deviceId);
        QFETCH(bool, customServer);
        QFETCH(int, status);
        QFETCH(bool, claimed);
        QFETCH(int, sent);
        AccountFixture env;
        kav::test::FakeBackend backend;
        backend.on("POST", QStringLiteral("/api/v1/device/dev-1/claim"),
                   FakeResponse::json(QJsonObject{}, status));
        if (token)
            env.secure().values.insert(QStringLiteral("auth_token"), QStringLiteral("acct-1"));
        if (deviceId)
            env.prefs().setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        const QString saved = ApiConfig::baseUrl;
        ApiConfig::baseUrl = backend.baseUrl().toString();
        // The user's own server is never the trusted one.
        DeviceClaimService claim(customServer ? QStringLiteral("https://api.kavandor.example")
                                              : ApiConfig::baseUrl);
        const bool result = await(claim.claimIfReady());
        ApiConfig::baseUrl = saved;
        QCOMPARE(result, claimed);
        const auto requests = backend.requests();
        QCOMPARE(requests.size(), sent);
        if (sent)
            QCOMPARE(requests.first().header("Authorization"), QByteArray("Bearer acct-1"));
    }
};

QTEST_GUILESS_MAIN(TestAccountProvider)
#include "tst_account_provider.moc"
