// The desktop notification facility against a fake notification server on a private message bus.
#include "support/await.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "services/notifications/local_notification_facility.h"
#include "services/notifications/notification_service.h"

#include <kavengine/codec.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::failureOf;

namespace {

const QString kClient = QStringLiteral("kav-test-client");
const QString kServer = QStringLiteral("kav-test-server");

// The parts of org.freedesktop.Notifications the application uses; remembers the last Notify.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout = 0;
    };
    QList<Call> calls;
    QStringList capabilities{QStringLiteral("body")};

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        return uint(calls.size());
    }
    QStringList GetCapabilities() { return capabilities; }
};

} // namespace

Q_DECLARE_METATYPE(std::optional<kav::app::NotificationChannel>)

class TestDBusNotificationFacility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A bus of our own that knows no activatable services: nothing answers unless a test registers.
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                       "<allow own=\"*\"/></policy></busconfig>\n")
                       .arg(m_dir.path())
                       .toUtf8());
        file.close();
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        QVERIFY2(m_daemon.waitForStarted(), "dbus-daemon is needed");
        while (!m_daemon.canReadLine())
            QVERIFY(m_daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        QVERIFY(QDBusConnection::connectToBus(address, kClient).isConnected());
        QDBusConnection server = QDBusConnection::connectToBus(address, kServer);
        QVERIFY(server.isConnected());
        QVERIFY(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
                                      QDBusConnection::ExportAllSlots));
    }

    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(kClient);
        QDBusConnection::disconnectFromBus(kServer);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void init()
    {
        m_store =
            std::make_unique<PreferenceStore>(m_dir.filePath(QStringLiteral("prefs-%1.json").arg(++m_run)));
        PreferenceStore::setInstance(m_store.get());
        Clock::setInstance(&m_clock); // noon: never quiet
        m_server.calls.clear();
        m_server.capabilities = QStringList{QStringLiteral("body")};
    }

    void cleanup()
    {
        QDBusConnection(kServer).unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        PreferenceStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }

    void notifyMessage_data()
    {
        QTest::addColumn<std::optional<NotificationChannel>>("channel");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<bool>("hideContent");
        QTest::addColumn<int>("urgency");
        QTest::newRow("high") << std::optional(NotificationChannel::high()) << true << false << 2;
        QTest::newRow("medium") << std::optional(NotificationChannel::medium()) << true << false << 1;
        QTest::newRow("no channel, silent") << std::optional<NotificationChannel>() << false << false << 1;
        QTest::newRow("hidden content") << std::optional(NotificationChannel::high()) << true << true << 2;
    }
    void notifyMessage()
    {
        QFETCH(std::optional<NotificationChannel>, channel);
        QFETCH(bool, sound);
        QFETCH(bool, hideContent);
        QFETCH(int, urgency);
        registerServer();
        NotificationService service(std::make_unique<DBusNotificationFacility>(QDBusConnection(kClient)));
        QCOMPARE(failureOf(service.setSoundEnabled(sound)), nullptr);
        QCOMPARE(failureOf(service.setHideContent(hideContent)), nullptr);

        QCOMPARE(failureOf(service.showNotification(QStringLiteral("Rogue access point detected"),
                                                    QStringLiteral("\"CafeWiFi\" imitates a known network"),
                                                    channel)),
                 nullptr);
        QCOMPARE(m_server.calls.size(), 1);
        const FakeNotificationServer::Call &call = m_server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Kavandor"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, QStringLiteral("Rogue access point detected"));
        QCOMPARE(call.body,
                 hideContent ? QString() : QStringLiteral("\"CafeWiFi\" imitates a known network"));
        QVERIFY(call.actions.isEmpty());
        QCOMPARE(call.expireTimeout, -1);
        const QVariant urgencyHint = call.hints.value(QStringLiteral("urgency"));
        QCOMPARE(urgencyHint.metaType(), QMetaType::fromType<uchar>()); // urgency travels as a byte
        QCOMPARE(urgencyHint.toInt(), urgency);
        QCOMPARE(call.hints.contains(QStringLiteral("suppress-sound")), !sound);
        QCOMPARE(service.notificationIdCounter(), 1);
    }

    // Text from outside (here a network name) must not become a link on a server that renders markup.
    void bodyShowsAsWritten_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("sentBody");
        const QString body =
            QStringLiteral("<a href=\"https://x.example\">Free & fast</a> imitates a network");
        QTest::newRow("plain-text server") << QStringList{QStringLiteral("body")} << body;
        QTest::newRow("server renders markup")
            << QStringList{QStringLiteral("body"), QStringLiteral("body-markup")}
            << QStringLiteral("&lt;a href=&quot;https://x.example&quot;&gt;Free &amp; fast&lt;/a&gt; "
                              "imitates a network");
    }
    void bodyShowsAsWritten()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, sentBody);
        registerServer();
        m_server.capabilities = capabilities;
        NotificationService service(std::make_unique<DBusNotificationFacility>(QDBusConnection(kClient)));
        QCOMPARE(failureOf(service.showNotification(
                     QStringLiteral("Rogue access point detected"),
                     QStringLiteral("<a href=\"https://x.example\">Free & fast</a> imitates a network"),
                     NotificationChannel::high())),
                 nullptr);
        QCOMPARE(m_server.calls.size(), 1);
        QCOMPARE(m_server.calls.first().body, sentBody);
    }

    void scanCompleteReachesTheServer()
    {
        registerServer();
        m_store->setBool(QStringLiteral("notif_scan"), true);
        NotificationService service(std::make_unique<DBusNotificationFacility>(QDBusConnection(kClient)));
        QCOMPARE(failureOf(service.showScanCompleteNotification(42, 0)), nullptr);
        QCOMPARE(m_server.calls.size(), 1);
        QCOMPARE(m_server.calls.first().body,
                 QStringLiteral("Automatic scan completed in 42s. No threats found."));
    }

    void permissionWhenAServerAnswers()
    {
        registerServer();
        NotificationService service(std::make_unique<DBusNotificationFacility>(QDBusConnection(kClient)));
        QCOMPARE(await(service.requestNotificationPermission()), true);
    }

    void noServerFailsThePostAndDeniesPermission_data()
    {
        QTest::addColumn<bool>("busConnected");
        QTest::newRow("bus without a notification server") << true;
        QTest::newRow("no bus at all") << false;
    }
    void noServerFailsThePostAndDeniesPermission()
    {
        QFETCH(bool, busConnected);
        const QDBusConnection connection(busConnected ? kClient : QStringLiteral("kav-test-nowhere"));
        QCOMPARE(connection.isConnected(), busConnected);
        NotificationService service(std::make_unique<DBusNotificationFacility>(connection));

        const std::exception_ptr failure = failureOf(
            service.showNotification(QStringLiteral("t"), QStringLiteral("b"), NotificationChannel::high()));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const kav::engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("unavailable"));
        } catch (...) {
            QFAIL("not a PlatformException");
        }
        QVERIFY(service.isInitialized());             // initialisation itself succeeds
        QCOMPARE(service.notificationIdCounter(), 1); // the id was taken
        QCOMPARE(await(service.requestNotificationPermission()), false);
        QVERIFY(m_server.calls.isEmpty());
    }

private:
    void registerServer()
    {
        QVERIFY(QDBusConnection(kServer).registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    QTemporaryDir m_dir;
    QProcess m_daemon;
    FakeNotificationServer m_server;
    std::unique_ptr<PreferenceStore> m_store;
    ManualClock m_clock;
    int m_run = 0;
};

QTEST_GUILESS_MAIN(TestDBusNotificationFacility)
#include "tst_dbus_notification_facility.moc"
