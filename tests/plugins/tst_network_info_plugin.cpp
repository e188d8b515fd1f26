// The Linux network plug-in against a fake NetworkManager and systemd-resolved (python-dbusmock) on a
// private bus standing in for the system bus, and against fixture files; driven through the
// module's own clients over a real messenger.
#include "core/platform_messenger.h"
#include "network_info/linux_net_text.h"
#include "network_info/network_info_plugin.h"
#include "platform/network_reroute.h"
#include "platform/wifi_channel.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <kavengine/messenger.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using namespace kav;
using app::WifiChannel;
using app::WifiChannelError;
using app::WifiFailure;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");

QString sourcePath(const QString &relative)
{
    return qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + u'/' + relative;
}

QString fixture(const QString &name)
{
    return sourcePath(QStringLiteral("tests/data/linux_net/") + name);
}

// A private D-Bus daemon and the fake services on it. Everything it started ends with it.
class PrivateSystemBus {
public:
    ~PrivateSystemBus()
    {
        stopServices();
        QDBusConnection::disconnectFromBus(kConnectionName);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(1000);
    }

    // Empty when it runs; else why the tests cannot run here.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        if (QProcess::execute(kPython, {QStringLiteral("-c"), QStringLiteral("import dbusmock")}) != 0)
            return QStringLiteral("python3-dbusmock is not installed");
        m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return QStringLiteral("dbus-daemon did not start");
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (m_address.isEmpty())
            return QStringLiteral("dbus-daemon printed no address");
        if (!connection().isConnected())
            return QStringLiteral("cannot connect to the private bus");
        return {};
    }

    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, kConnectionName); }

    // Starts a dbusmock template (a file under tests/support/) with its JSON parameters and waits
    // until `busName` is on the bus.
    bool startService(const QString &templateFile, const QJsonObject &parameters, const QString &busName)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(kPython,
                       {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                        sourcePath(QStringLiteral("tests/support/") + templateFile), QStringLiteral("-p"),
                        QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact))});
        if (!process->waitForStarted(5000))
            return false;
        QProcess *started = process.get();
        m_services.push_back(std::move(process));
        const QDBusConnection bus = connection();
        (void)QTest::qWaitFor(
            [&] {
                return started->state() != QProcess::Running ||
                       bus.interface()->isServiceRegistered(busName).value();
            },
            10000);
        return started->state() == QProcess::Running && bus.interface()->isServiceRegistered(busName).value();
    }

    void stopServices()
    {
        for (const auto &process : m_services) {
            process->terminate();
            if (!process->waitForFinished(3000))
                process->kill();
            process->waitForFinished(1000);
        }
        m_services.clear();
    }

private:
    static inline const QString kConnectionName = QStringLiteral("kav-test-system-bus");
    QProcess m_daemon;
    QString m_address;
    std::vector<std::unique_ptr<QProcess>> m_services;
};

QJsonObject accessPoint(const QString &name, const QString &ssid, const QString &bssid, int frequency,
                        int strength, int flags, int wpaFlags, int rsnFlags)
{
    return {{"name", name},         {"ssid", ssid},   {"bssid", bssid},       {"frequency", frequency},
            {"strength", strength}, {"flags", flags}, {"wpaFlags", wpaFlags}, {"rsnFlags", rsnFlags}};
}

} // namespace

class TestNetworkInfoPlugin : public QObject {
    Q_OBJECT
    std::unique_ptr<PrivateSystemBus> m_bus;
    QString m_skip;
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<plugins::NetworkInfoPlugin> m_plugin;

    // The plug-in on the private bus (or on `bus`), with the fixture files.
    void usePlugin(plugins::NetworkInfoSources sources)
    {
        m_plugin.reset();
        m_plugin = std::make_unique<plugins::NetworkInfoPlugin>(&m_messenger, std::move(sources));
    }
    plugins::NetworkInfoSources onPrivateBus() const
    {
        plugins::NetworkInfoSources sources;
        sources.systemBus = m_bus->connection();
        sources.resolvConf = fixture(QStringLiteral("resolv.conf"));
        sources.interfacesFolder = fixture(QStringLiteral("sys_class_net"));
        sources.kioslaverc = fixture(QStringLiteral("kioslaverc_none"));
        return sources;
    }
    bool startNetworkManager(const QJsonObject &parameters)
    {
        return m_bus->startService(QStringLiteral("dbusmock_network.py"), parameters,
                                   QStringLiteral("org.freedesktop.NetworkManager"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::setPlatformMessenger(&m_messenger);
        m_bus = std::make_unique<PrivateSystemBus>();
        m_skip = m_bus->start();
    }
    void cleanupTestCase()
    {
        m_plugin.reset();
        m_bus.reset();
        app::setPlatformMessenger(nullptr);
    }
    void init()
    {
        if (!m_skip.isEmpty() && QByteArray(QTest::currentTestFunction()).startsWith("bus_"))
            QSKIP(qPrintable(QStringLiteral("needs a private D-Bus with python3-dbusmock: ") + m_skip));
    }
    void cleanup()
    {
        m_plugin.reset();
        if (m_bus)
            m_bus->stopServices();
    }

    // --- Readers of text and numbers -------------------------------------------------------------

    void securityNames_data()
    {
        QTest::addColumn<uint>("flags");
        QTest::addColumn<uint>("wpa");
        QTest::addColumn<uint>("rsn");
        QTest::addColumn<QString>("name");
        QTest::newRow("open") << 0u << 0u << 0u << "Open";
        QTest::newRow("privacy alone is WEP") << 1u << 0u << 0u << "WEP";
        QTest::newRow("WPA personal") << 1u << 0x100u << 0u << "WPA-PSK";
        QTest::newRow("WPA enterprise") << 1u << 0x200u << 0u << "WPA-Enterprise";
        QTest::newRow("WPA2 personal") << 1u << 0u << 0x100u << "WPA2-PSK";
        QTest::newRow("WPA/WPA2 mixed reads as WPA2") << 1u << 0x100u << 0x100u << "WPA2-PSK";
        QTest::newRow("WPA2 enterprise") << 1u << 0u << 0x200u << "WPA2-Enterprise";
        QTest::newRow("WPA3 personal (SAE)") << 1u << 0u << 0x400u << "WPA3";
        QTest::newRow("WPA2/WPA3 transition reads as WPA3") << 1u << 0u << 0x500u << "WPA3";
        QTest::newRow("WPA3 enterprise 192-bit") << 1u << 0u << 0x2000u << "WPA3";
        QTest::newRow("enhanced open (OWE)") << 1u << 0u << 0x800u << "OWE";
    }
    void securityNames()
    {
        QFETCH(uint, flags);
        QFETCH(uint, wpa);
        QFETCH(uint, rsn);
        QFETCH(QString, name);
        QCOMPARE(plugins::linux_net::securityName(flags, wpa, rsn), name);
    }

    void percentToDbm_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("dbm");
        QTest::newRow("best") << 100 << -40;
        QTest::newRow("worst") << 0 << -100;
        QTest::newRow("half") << 50 << -70;
        QTest::newRow("rounded") << 67 << -60;
        QTest::newRow("above range clamps") << 255 << -40;
        QTest::newRow("below range clamps") << -5 << -100;
    }
    void percentToDbm()
    {
        QFETCH(int, percent);
        QFETCH(int, dbm);
        QCOMPARE(plugins::linux_net::percentToDbm(percent), dbm);
    }

    void readsResolvConf()
    {
        QFile file(fixture(QStringLiteral("resolv.conf")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(plugins::linux_net::parseResolvConf(QString::fromUtf8(file.readAll())),
                 (QStringList{"192.0.2.1", "2001:db8::1", "fe80::1%wlan0"}));
        QCOMPARE(plugins::linux_net::parseResolvConf(QString()), QStringList());
    }

    void readsKdeProxy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("proxy"); // empty: none
        QTest::newRow("manual, https first, [$e] suffix")
            << "[Proxy Settings]\nProxyType=1\nhttpProxy=http://a.example 3128\nhttpsProxy[$e]=b.example "
               "8443\n"
            << "b.example:8443";
        QTest::newRow("manual, http only") << "[Proxy Settings]\nProxyType=1\nhttpProxy=a.example:3128\n"
                                           << "a.example:3128";
        QTest::newRow("manual, socks only")
            << "[Proxy Settings]\nProxyType=1\nsocksProxy=socks://s.example 1080\n"
            << "s.example:1080";
        QTest::newRow("manual without any proxy") << "[Proxy Settings]\nProxyType=1\n"
                                                  << "";
        QTest::newRow("configuration script")
            << "[Proxy Settings]\nProxyType=2\nProxy Config Script=http://wpad.example/proxy.pac\n"
            << "http://wpad.example/proxy.pac";
        QTest::newRow("automatic detection") << "[Proxy Settings]\nProxyType=3\n"
                                             << "automatic";
        QTest::newRow("environment (the module reads it)") << "[Proxy Settings]\nProxyType=4\n"
                                                           << "";
        QTest::newRow("none, a proxy left behind") << "[Proxy Settings]\nProxyType=0\nhttpProxy=a 1\n"
                                                   << "";
        QTest::newRow("other group") << "[General]\nProxyType=1\nhttpProxy=a.example 1\n"
                                     << "";
        QTest::newRow("last value wins") << "[Proxy Settings]\nProxyType=1\nProxyType=0\nhttpProxy=a 1\n"
                                         << "";
    }
    void readsKdeProxy()
    {
        QFETCH(QString, text);
        QFETCH(QString, proxy);
        const auto settings = plugins::linux_net::parseKioslaverc(text);
        QCOMPARE(plugins::linux_net::kdeProxy(settings).value_or(QString()), proxy);
        QCOMPARE(plugins::linux_net::parseKioslaverc(plugins::linux_net::kioslavercText(settings)), settings);
    }

    void recognisesTunnelNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("tunnel");
        for (const char *name : {"tun0", "tap1", "wg0", "wg-mullvad", "ppp0", "ipsec0"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        for (const char *name : {"eth0", "wlan0", "lo", "docker0", "virbr0", "enp3s0tun"})
            QTest::newRow(name) << QString::fromLatin1(name) << false;
    }
    void recognisesTunnelNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, tunnel);
        QCOMPARE(plugins::linux_net::isTunnelInterface(name), tunnel);
    }

    // --- NetworkManager, resolved and the files, through the module's clients --------------------

    void bus_readsTheJoinedNetwork_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("wpa");
        QTest::addColumn<int>("rsn");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QString>("security");
        QTest::addColumn<int>("dbm");
        QTest::newRow("WPA2 personal, strong") << 1 << 0 << 0x100 << 90 << "WPA2-PSK" << -46;
        QTest::newRow("WPA3, weak") << 1 << 0 << 0x400 << 20 << "WPA3" << -88;
        QTest::newRow("WEP") << 1 << 0 << 0 << 50 << "WEP" << -70;
        QTest::newRow("open") << 0 << 0 << 0 << 100 << "Open" << -40;
        QTest::newRow("enterprise") << 1 << 0 << 0x200 << 0 << "WPA2-Enterprise" << -100;
    }
    void bus_readsTheJoinedNetwork()
    {
        QFETCH(int, flags);
        QFETCH(int, wpa);
        QFETCH(int, rsn);
        QFETCH(int, strength);
        QFETCH(QString, security);
        QFETCH(int, dbm);
        QVERIFY(startNetworkManager(
            {{"accessPoints",
              QJsonArray{accessPoint("home", QStringLiteral("Home Net"), "AA:BB:CC:00:00:01", 5180, strength,
                                     flags, wpa, rsn),
                         accessPoint("other", "Other", "AA:BB:CC:00:00:02", 2412, 10, 0, 0, 0)}},
             {"active", "home"}}));
        usePlugin(onPrivateBus());
        const std::optional<QVariantMap> current = test::await(WifiChannel::getCurrentNetwork());
        QVERIFY(current);
        QCOMPARE(current->value("ssid").toString(), QStringLiteral("Home Net"));
        QCOMPARE(current->value("bssid").toString(), QStringLiteral("aa:bb:cc:00:00:01"));
        QCOMPARE(current->value("security").toString(), security);
        QCOMPARE(current->value("signal_strength").toInt(), dbm);
        QCOMPARE(current->value("frequency").toInt(), 5180);
        QCOMPARE(current->value("is_connected").toBool(), true);
    }

    void bus_listsNearbyAccessPoints()
    {
        QVERIFY(startNetworkManager(
            {{"accessPoints",
              QJsonArray{accessPoint("a", "Cafe", "00:11:22:33:44:01", 2437, 60, 0, 0, 0),
                         accessPoint("b", "Office", "00:11:22:33:44:02", 5500, 80, 1, 0, 0x200),
                         accessPoint("c", "", "00:11:22:33:44:03", 2412, 30, 1, 0, 0x100)}},
             {"active", "b"}}));
        usePlugin(onPrivateBus());
        for (const auto &scan : {&WifiChannel::scanNetworks, &WifiChannel::scanWifiNetworks}) {
            const std::optional<QList<QVariantMap>> found = test::await(scan());
            QVERIFY(found);
            QCOMPARE(found->size(), 3);
            QStringList seen;
            for (const QVariantMap &ap : *found)
                seen << QStringLiteral("%1|%2|%3|%4|%5")
                            .arg(ap.value("ssid").toString(), ap.value("security").toString(),
                                 ap.value("signal_strength").toString(), ap.value("is_connected").toString(),
                                 ap.value("is_hidden").toString());
            seen.sort();
            QCOMPARE(seen, (QStringList{"Cafe|Open|-64|false|false", "Office|WPA2-Enterprise|-52|true|false",
                                        "|WPA2-PSK|-82|false|true"}));
        }
    }

    void bus_notJoinedAnswersNoNetwork()
    {
        QVERIFY(startNetworkManager(
            {{"accessPoints", QJsonArray{accessPoint("a", "Cafe", "00:11", 2437, 60, 0, 0, 0)}}}));
        usePlugin(onPrivateBus());
        QCOMPARE(test::await(WifiChannel::getCurrentNetwork()), std::nullopt);
    }

    // Without NetworkManager the Wi-Fi methods are unanswered, as when nothing serves the channel.
    void bus_withoutNetworkManagerTheWifiMethodsAreMissing_data()
    {
        QTest::addColumn<bool>("busConnected");
        QTest::addColumn<bool>("managerWithoutWifi");
        QTest::newRow("bus without NetworkManager") << true << false;
        QTest::newRow("NetworkManager without a Wi-Fi device") << true << true;
        QTest::newRow("no system bus") << false << false;
    }
    void bus_withoutNetworkManagerTheWifiMethodsAreMissing()
    {
        QFETCH(bool, busConnected);
        QFETCH(bool, managerWithoutWifi);
        if (managerWithoutWifi)
            QVERIFY(startNetworkManager({{"noWifi", true}}));
        plugins::NetworkInfoSources sources = onPrivateBus();
        if (!busConnected)
            sources.systemBus = QDBusConnection(QStringLiteral("kav-test-no-bus"));
        usePlugin(sources);
        const auto missing = [](auto task) {
            try {
                test::await(std::move(task));
            } catch (const WifiChannelError &error) {
                return error.failure() == WifiFailure::missingHandler;
            }
            return false;
        };
        QVERIFY(missing(WifiChannel::getCurrentNetwork()));
        QVERIFY(missing(WifiChannel::scanNetworks()));
        QVERIFY(missing(WifiChannel::scanWifiNetworks()));
        // The DNS servers still come from the file.
        QCOMPARE(test::await(WifiChannel::getDnsServers()),
                 std::optional<QStringList>({"192.0.2.1", "2001:db8::1", "fe80::1%wlan0"}));
    }

    void bus_dnsServersFromResolvedElseTheFile_data()
    {
        QTest::addColumn<bool>("resolvedRuns");
        QTest::addColumn<QJsonArray>("resolvedDns");
        QTest::addColumn<QString>("resolvConf");
        QTest::addColumn<QStringList>("servers"); // empty: no answer
        const QJsonArray dns{QJsonArray{3, "198.51.100.7"}, QJsonArray{0, "192.0.2.53"},
                             QJsonArray{0, "2001:db8::53"}, QJsonArray{2, "192.0.2.53"}};
        QTest::newRow("resolved: global first, each once")
            << true << dns << "resolv.conf" << QStringList{"192.0.2.53", "2001:db8::53", "198.51.100.7"};
        QTest::newRow("resolved without servers: the file")
            << true << QJsonArray() << "resolv.conf"
            << QStringList{"192.0.2.1", "2001:db8::1", "fe80::1%wlan0"};
        QTest::newRow("no resolved: the file") << false << QJsonArray() << "resolv.conf"
                                               << QStringList{"192.0.2.1", "2001:db8::1", "fe80::1%wlan0"};
        QTest::newRow("neither") << false << QJsonArray() << "missing.conf" << QStringList();
    }
    void bus_dnsServersFromResolvedElseTheFile()
    {
        QFETCH(bool, resolvedRuns);
        QFETCH(QJsonArray, resolvedDns);
        QFETCH(QString, resolvConf);
        QFETCH(QStringList, servers);
        if (resolvedRuns)
            QVERIFY(m_bus->startService(QStringLiteral("dbusmock_resolved.py"), {{"dns", resolvedDns}},
                                        QStringLiteral("org.freedesktop.resolve1")));
        plugins::NetworkInfoSources sources = onPrivateBus();
        sources.resolvConf = fixture(resolvConf);
        usePlugin(sources);
        const std::optional<QStringList> answer = test::await(WifiChannel::getDnsServers());
        QCOMPARE(answer.value_or(QStringList()), servers);
        QCOMPARE(answer.has_value(), !servers.isEmpty());
    }

    void bus_reportsTunnelsAndVpnConnections()
    {
        QVERIFY(startNetworkManager(
            {{"activeConnections",
              QJsonArray{QJsonObject{{"name", "1"}, {"id", "Office VPN"}, {"type", "vpn"}, {"vpn", true}},
                         QJsonObject{{"name", "2"}, {"id", "Home Wi-Fi"}, {"type", "802-11-wireless"}},
                         QJsonObject{{"name", "3"}, {"id", "wg-home"}, {"type", "wireguard"}}}}}));
        test::FakeTools tools;
        tools.add(QStringLiteral("gsettings"), "'none'\n");
        usePlugin(onPrivateBus());
        const app::NetworkReroute reroute = test::await(app::NetworkRerouteChannel::getReroute());
        // Each prefix once; wg9 is down; the rest are not tunnels.
        QCOMPARE(reroute.tunnels, (QStringList{"ipsec0", "ppp0", "tap1", "tun0", "wg0"}));
        QCOMPARE(reroute.vpnConnections, std::optional<QStringList>({"Office VPN", "wg-home"}));
        QVERIFY(reroute.proxies.isEmpty());

        m_bus->stopServices();
        QCOMPARE(test::await(app::NetworkRerouteChannel::getReroute()).vpnConnections, std::nullopt);
    }

    void bus_reportsDesktopProxies_data()
    {
        QTest::addColumn<QList<test::FakeTools::Answer>>("gsettings");
        QTest::addColumn<QString>("kioslaverc");
        QTest::addColumn<QStringList>("proxies"); // "source value"
        const QString gnome = QStringLiteral("get org.gnome.system.proxy");
        using A = test::FakeTools::Answer;
        QTest::newRow("GNOME manual, https unset")
            << QList<A>{{gnome + " mode", "'manual'\n"},
                        {gnome + ".https host", "''\n"},
                        {gnome + ".http host", "'proxy.example'\n"},
                        {gnome + ".http port", "3128\n"}}
            << "kioslaverc_none" << QStringList{"GNOME proxy.example:3128"};
        QTest::newRow("GNOME automatic")
            << QList<A>{{gnome + " mode", "'auto'\n"},
                        {gnome + " autoconfig-url", "'http://wpad.example/p.pac'\n"}}
            << "kioslaverc_none" << QStringList{"GNOME http://wpad.example/p.pac"};
        QTest::newRow("KDE manual") << QList<A>{{gnome + " mode", "'none'\n"}} << "kioslaverc_manual"
                                    << QStringList{"KDE secure.corp.example:8443"};
        QTest::newRow("gsettings fails, no KDE file")
            << QList<A>{{gnome + " mode", "", 1}} << "missing" << QStringList();
    }
    void bus_reportsDesktopProxies()
    {
        QFETCH(QList<test::FakeTools::Answer>, gsettings);
        QFETCH(QString, kioslaverc);
        QFETCH(QStringList, proxies);
        test::FakeTools tools;
        tools.addAnswers(QStringLiteral("gsettings"), gsettings);
        plugins::NetworkInfoSources sources = onPrivateBus();
        sources.kioslaverc = fixture(kioslaverc);
        usePlugin(sources);
        QStringList seen;
        for (const app::DesktopProxySetting &proxy :
             test::await(app::NetworkRerouteChannel::getReroute()).proxies)
            seen << proxy.source + u' ' + proxy.value;
        QCOMPARE(seen, proxies);
        for (const QStringList &arguments : tools.invocations(QStringLiteral("gsettings")))
            QCOMPARE(arguments.value(0), QStringLiteral("get")); // read only, never set
    }
};

QTEST_GUILESS_MAIN(TestNetworkInfoPlugin)
#include "tst_network_info_plugin.moc"
