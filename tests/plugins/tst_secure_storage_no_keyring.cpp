// Without a reachable Secret Service every operation fails with the keyring's message; nothing is
// kept anywhere else.
#include "core/platform_messenger.h"
#include "platform/channel_secure_storage.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/await.h"

#include <QTest>

using namespace kav;

class TestSecureStorageNoKeyring : public QObject {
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

    // Refused as arguments, before any keyring is asked (which here would fail differently).
    void malformedArgumentsAreRefusedFirst_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::newRow("read, no arguments") << "read" << QVariant();
        QTest::newRow("read, empty key") << "read" << QVariant(QVariantMap{{"key", QString()}});
        QTest::newRow("read, numeric key") << "read" << QVariant(QVariantMap{{"key", 5}});
        QTest::newRow("containsKey, byte key")
            << "containsKey" << QVariant(QVariantMap{{"key", QByteArray("k")}});
        QTest::newRow("delete, list as arguments") << "delete" << QVariant(QVariantList{QStringLiteral("k")});
        QTest::newRow("write, numeric value")
            << "write" << QVariant(QVariantMap{{"key", QStringLiteral("k")}, {"value", 1}});
        QTest::newRow("write, no value") << "write" << QVariant(QVariantMap{{"key", QStringLiteral("k")}});
    }
    void malformedArgumentsAreRefusedFirst()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        engine::BinaryMessenger messenger;
        plugins::SecureStoragePlugin plugin(&messenger, QStringLiteral("kavandor-test-unavailable"));
        engine::MethodChannel channel(&messenger, QStringLiteral("kavandor/secure_storage"));
        try {
            test::await(channel.invokeMethod(method, arguments));
            QFAIL("accepted");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("INVALID_ARGUMENT"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSecureStorageNoKeyring)
#include "tst_secure_storage_no_keyring.moc"
