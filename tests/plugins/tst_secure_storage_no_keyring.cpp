// Without a reachable Secret Service every operation fails with the keyring's message; nothing is
// kept anywhere else.
#include "support/await.h"
#include "core/platform_messenger.h"
#include "platform/channel_secure_storage.h"
#include "secure_storage/secure_storage_plugin.h"

#include <QTest>

using namespace kav;

class TstSecureStorageNoKeyring : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Before anything opens the session bus: point it at nothing.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kavandor-test-bus");
    }

    void everyOperationFailsWithTheKeyringsMessage()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::SecureStoragePlugin plugin(&messenger, QStringLiteral("kavandor-test-unavailable"));
        app::ChannelSecureStorage storage;
        try {
            test::await(storage.write(QStringLiteral("auth_token"), QStringLiteral("secret-value")));
            QFAIL("a write succeeded without a keyring");
        } catch (const engine::PlatformException &e) {
            QVERIFY(!e.message().isEmpty());
            QVERIFY(!e.message().contains(QStringLiteral("secret-value")));
        }
        QVERIFY_THROWS_EXCEPTION(engine::PlatformException,
                                 test::await(storage.read(QStringLiteral("auth_token"))));
        QVERIFY_THROWS_EXCEPTION(engine::PlatformException, test::await(storage.readAll()));
    }
};

QTEST_GUILESS_MAIN(TstSecureStorageNoKeyring)
#include "tst_secure_storage_no_keyring.moc"
