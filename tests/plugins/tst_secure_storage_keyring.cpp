// Against the real keyring (run inside a throw-away D-Bus session with an unlocked gnome-keyring).
#include "core/platform_messenger.h"
#include "platform/channel_secure_storage.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/await.h"

#include <QTest>
#include <QUuid>

using namespace kav;

class TestSecureStorageKeyring : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<plugins::SecureStoragePlugin> m_plugin;
    app::ChannelSecureStorage m_storage;

    template<typename T> T wait(QCoro::Task<T> task) { return kav::test::await(std::move(task)); }

private Q_SLOTS:
    void initTestCase()
    {
        app::setPlatformMessenger(&m_messenger);
        // A service of its own, so a developer's real entries are never touched.
        m_plugin = std::make_unique<plugins::SecureStoragePlugin>(
            &m_messenger,
            QStringLiteral("kavandor-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        wait(m_storage.deleteAll());
    }
    void cleanupTestCase() { wait(m_storage.deleteAll()); }

    void roundTripsValuesThroughTheKeyring()
    {
        const QString unicode = QStringLiteral("pässwörd ✓ 密码 🔐");
        QString big(64 * 1024, QChar(u'x'));
        big[0] = QChar(u'ü');
        wait(m_storage.write(QStringLiteral("auth_token"), unicode));
        wait(m_storage.write(QStringLiteral("schlüssel ✓"), big));
        QCOMPARE(wait(m_storage.read(QStringLiteral("auth_token"))), std::optional<QString>(unicode));
        QCOMPARE(wait(m_storage.read(QStringLiteral("schlüssel ✓"))), std::optional<QString>(big));

        wait(m_storage.write(QStringLiteral("auth_token"), QStringLiteral("second")));
        QCOMPARE(wait(m_storage.read(QStringLiteral("auth_token"))),
                 std::optional<QString>(QStringLiteral("second")));
        QVERIFY(wait(m_storage.containsKey(QStringLiteral("auth_token"))));

        wait(m_storage.remove(QStringLiteral("auth_token")));
        QCOMPARE(wait(m_storage.read(QStringLiteral("auth_token"))), std::nullopt);
        QVERIFY(!wait(m_storage.containsKey(QStringLiteral("auth_token"))));
        wait(m_storage.remove(QStringLiteral("never-written"))); // deleting nothing is fine
    }

    void readAllAndDeleteAllCoverEveryStoredKey()
    {
        wait(m_storage.deleteAll());
        wait(m_storage.write(QStringLiteral("refresh_token"), QStringLiteral("r")));
        wait(m_storage.write(QStringLiteral("user_data"), QStringLiteral("{\"id\":1}")));
        wait(m_storage.write(QStringLiteral("empty"), QString()));
        const QMap<QString, QString> expected{{QStringLiteral("refresh_token"), QStringLiteral("r")},
                                              {QStringLiteral("user_data"), QStringLiteral("{\"id\":1}")},
                                              {QStringLiteral("empty"), QString()}};
        QCOMPARE(wait(m_storage.readAll()), expected);

        wait(m_storage.deleteAll());
        QVERIFY(wait(m_storage.readAll()).isEmpty());
        QCOMPARE(wait(m_storage.read(QStringLiteral("user_data"))), std::nullopt);
    }

    void concurrentWritesKeepEveryKeyListed()
    {
        wait(m_storage.deleteAll());
        std::vector<QCoro::Task<>> writes;
        for (int i = 0; i < 5; ++i)
            writes.push_back(m_storage.write(QStringLiteral("k%1").arg(i), QString::number(i)));
        for (auto &w : writes)
            kav::test::await(std::move(w));
        QCOMPARE(wait(m_storage.readAll()).size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSecureStorageKeyring)
#include "tst_secure_storage_keyring.moc"
