// The account's tokens in the real keyring (a throw-away D-Bus session with an unlocked
// gnome-keyring): a password sign-in against a fake account service stores them there, a new start
// restores the sign-in from them, and signing out removes them while the last e-mail stays.
#include "../app/services/tallix/account_fixture.h"
#include "core/platform_messenger.h"
#include "platform/channel_secure_storage.h"
#include "providers/account_provider.h"
#include "secure_storage/secure_storage_plugin.h"
#include "services/tallix/auth_repository.h"

#include <QTest>
#include <QUuid>

using namespace kav;
using kav::test::AccountFixture;
using kav::test::await;
using kav::test::FakeResponse;

class TestAccountKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokensLiveInTheKeyring()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        // A service of its own, so a developer's real entries are never touched.
        plugins::SecureStoragePlugin plugin(&messenger,
                                            QStringLiteral("kavandor-test-") +
                                                QUuid::createUuid().toString(QUuid::WithoutBraces));
        app::ChannelSecureStorage keyring;
        AccountFixture env;
        app::SecureStorage::setInstance(&keyring);
        await(keyring.deleteAll());
        env.backend().on(
            "POST", AccountFixture::path("/auth/login"),
            FakeResponse::json(AccountFixture::signInReply(env.tokenExpiringIn(3600), "r-keyring")));
        env.backend().on("POST", AccountFixture::path("/auth/logout"), FakeResponse::json(QJsonObject{}));

        {
            app::AccountProvider account(std::make_unique<app::AuthRepository>(env.client()));
            account.onSignedIn = [] {};
            QVERIFY(await(account.login(QStringLiteral("ann@example.com"), QStringLiteral("pw"))));
        }
        QCOMPARE(await(keyring.read(QStringLiteral("refresh_token"))), std::optional<QString>("r-keyring"));
        QVERIFY(await(keyring.read(QStringLiteral("auth_token"))).has_value());

        app::AccountProvider restarted(std::make_unique<app::AuthRepository>(env.client()));
        await(restarted.init());
        QVERIFY(restarted.isSignedIn());
        QCOMPARE(restarted.user()->email, QStringLiteral("Ann@Example.com"));

        await(restarted.logout());
        QCOMPARE(await(keyring.read(QStringLiteral("auth_token"))), std::nullopt);
        QCOMPARE(await(keyring.read(QStringLiteral("refresh_token"))), std::nullopt);
        QCOMPARE(await(keyring.read(QStringLiteral("user_data"))), std::nullopt);
        QCOMPARE(await(keyring.read(QStringLiteral("last_logged_in_email"))),
                 std::optional<QString>("ann@example.com"));
        await(keyring.deleteAll());
        app::SecureStorage::setInstance(nullptr);
        app::setPlatformMessenger(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestAccountKeyring)
#include "tst_account_keyring.moc"
