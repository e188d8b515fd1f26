// The module's plug-in clients against fake channel handlers: what they send, how they read the
// answers, and that a missing plug-in and a platform error stay two different failures.
#include "core/platform_messenger.h"
#include "platform/browser_channel.h"
#include "platform/channel_secure_storage.h"
#include "platform/connectivity.h"
#include "platform/firewall_channel.h"
#include "platform/missing_channel.h"
#include "platform/permissions.h"
#include "platform/system_channel.h"
#include "platform/url_launcher.h"
#include "platform/wifi_channel.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <kavengine/channels.h>

#include <QTest>

using namespace kav;

namespace {
template<typename T> T wait(QCoro::Task<T> task)
{
    return kav::test::await(std::move(task));
}

using kav::test::FakeHandler;
} // namespace

class TestPlatformClients : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void init() { app::setPlatformMessenger(&m_messenger); }

    void secureStorageSpeaksTheChannel()
    {
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/secure_storage"));
        fake.answer(QStringLiteral("read"), QStringLiteral("tok"));
        fake.answer(QStringLiteral("write"), QVariant());
        fake.answer(QStringLiteral("containsKey"), true);
        fake.answer(QStringLiteral("readAll"), QVariantMap{{QStringLiteral("a"), QStringLiteral("1")}});
        app::ChannelSecureStorage storage;
        QCOMPARE(wait(storage.read(QStringLiteral("auth_token"))),
                 std::optional<QString>(QStringLiteral("tok")));
        wait(storage.write(QStringLiteral("auth_token"), QStringLiteral("v")));
        QVERIFY(wait(storage.containsKey(QStringLiteral("auth_token"))));
        QCOMPARE(wait(storage.readAll()),
                 (QMap<QString, QString>{{QStringLiteral("a"), QStringLiteral("1")}}));
        QCOMPARE(fake.calls.at(1).method, QStringLiteral("write"));
        QCOMPARE(fake.calls.at(1).arguments.toMap(),
                 (QVariantMap{{QStringLiteral("key"), QStringLiteral("auth_token")},
                              {QStringLiteral("value"), QStringLiteral("v")}}));

        fake.answer(QStringLiteral("read"), QVariant());
        QCOMPARE(wait(storage.read(QStringLiteral("auth_token"))), std::nullopt);
    }

    void secureStorageKeepsTheThreeFailuresApart()
    {
        app::ChannelSecureStorage storage;
        // No plug-in.
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, wait(storage.read(QStringLiteral("k"))));
        // The keyring's own error, passed on with its code and message.
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/secure_storage"));
        fake.fail(QStringLiteral("read"), QStringLiteral("UNAVAILABLE"),
                  QStringLiteral("org.freedesktop.secrets was not provided"));
        try {
            wait(storage.read(QStringLiteral("k")));
            QFAIL("no error");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("UNAVAILABLE"));
            QCOMPARE(e.message(), QStringLiteral("org.freedesktop.secrets was not provided"));
        }
        // An answer of the wrong type.
        fake.answer(QStringLiteral("containsKey"), QStringLiteral("yes"));
        try {
            wait(storage.containsKey(QStringLiteral("k")));
            QFAIL("no error");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("malformed-reply"));
        }
    }

    void processWideStorageIsTheKeyringClient()
    {
        app::SecureStorage::setInstance(nullptr);
        // No plug-in here: the default storage must fail, never fall back to memory.
        QVERIFY_THROWS_EXCEPTION(
            engine::MissingPluginException,
            wait(app::SecureStorage::instance().write(QStringLiteral("k"), QStringLiteral("v"))));
    }

    void permissionStatusesAreParsed_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<int>("status");
        QTest::newRow("granted") << "granted" << int(app::PermissionStatus::granted);
        QTest::newRow("denied") << "denied" << int(app::PermissionStatus::denied);
        QTest::newRow("permanently denied")
            << "permanentlyDenied" << int(app::PermissionStatus::permanentlyDenied);
        QTest::newRow("restricted") << "restricted" << int(app::PermissionStatus::restricted);
        QTest::newRow("limited") << "limited" << int(app::PermissionStatus::limited);
    }
    void permissionStatusesAreParsed()
    {
        QFETCH(QString, wire);
        QFETCH(int, status);
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/permissions"));
        fake.answer(QStringLiteral("checkPermissionStatus"), wire);
        QCOMPARE(int(wait(app::Permissions::status(app::Permission::location))), status);
        QCOMPARE(fake.calls.at(0).arguments.toMap().value(QStringLiteral("permission")).toString(),
                 QStringLiteral("location"));
    }

    void requestAnswerMustCoverEveryPermission()
    {
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/permissions"));
        fake.answer(QStringLiteral("requestPermissions"),
                    QVariantMap{{QStringLiteral("sms"), QStringLiteral("granted")}});
        try {
            wait(app::Permissions::request(
                QList<app::Permission>{app::Permission::sms, app::Permission::phone}));
            QFAIL("incomplete answer accepted");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("malformed-reply"));
        }
    }

    void connectivityNamesAreMapped()
    {
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/connectivity"));
        fake.answer(QStringLiteral("check"),
                    QVariantList{QStringLiteral("wifi"), QStringLiteral("none"), QStringLiteral("?")});
        app::PlatformConnectivity client;
        QCOMPARE(wait(client.checkConnectivity()),
                 (app::ConnectivityResults{app::ConnectivityType::wifi, app::ConnectivityType::none,
                                           app::ConnectivityType::other}));
    }

    void urlLauncherSendsTheEncodedUrl()
    {
        FakeHandler fake(&m_messenger, QStringLiteral("kavandor/url_launcher"));
        fake.answer(QStringLiteral("launch"), false);
        QCOMPARE(wait(app::UrlLauncher::launch(QUrl(QStringLiteral("https://x.example/a b")),
                                               app::LaunchMode::externalApplication)),
                 false);
        const QVariantMap args = fake.calls.at(0).arguments.toMap();
        QCOMPARE(args.value(QStringLiteral("url")).toString(), QStringLiteral("https://x.example/a%20b"));
        QCOMPARE(args.value(QStringLiteral("mode")).toString(), QStringLiteral("externalApplication"));
    }

    // A channel nothing serves is told to the user as one plain sentence of its own: what does not
    // run, and why, without the channel's name or any other developer wording.
    void missingChannelsAreToldInPlainWords_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("firewall") << QString::fromLatin1(app::FirewallChannel::kName) << "firewall";
        QTest::newRow("content filter")
            << QString::fromLatin1(app::FirewallChannel::kContentFilter) << "Content filtering";
        QTest::newRow("system") << QString::fromLatin1(app::SystemChannel::kName) << "scan";
        QTest::newRow("wifi") << QString::fromLatin1(app::WifiChannel::kName) << "Wi-Fi";
        QTest::newRow("browser") << QString::fromLatin1(app::BrowserChannel::kName) << "Browser";
        QTest::newRow("unknown") << "kavandor/nothing"
                                 << "does not run here";
    }

    void missingChannelsAreToldInPlainWords()
    {
        QFETCH(QString, channel);
        QFETCH(QString, mentions);
        const QString reason = app::missingChannelReason(channel.toLatin1().constData());
        QVERIFY2(reason.contains(mentions), qPrintable(reason));
        QVERIFY(reason.endsWith(u'.'));
        QCOMPARE(reason.count(u'.'), 1); // one sentence
        for (const char *developerWord : {"channel", "/", "native", "registered", "handler", "plug-in", "\""})
            QVERIFY2(!reason.contains(QLatin1String(developerWord), Qt::CaseInsensitive), qPrintable(reason));
        QVERIFY(!reason.contains(QStringLiteral("com.")));
    }
};

QTEST_GUILESS_MAIN(TestPlatformClients)
#include "tst_platform_clients.moc"
