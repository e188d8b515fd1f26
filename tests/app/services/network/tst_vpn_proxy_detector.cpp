// The hidden VPN and proxy check: the proxy's display address, the environment's order, the verdict
// table, the installed-app classification, the desktop and phone paths without a native engine, and
// the Linux path over the network plug-in's answers.
#include "core/platform_messenger.h"
#include "platform/network_reroute.h"
#include "services/security/vpn_proxy_detector.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <kavengine/messenger.h>

#include <QTest>

using namespace kav::app;
using kav::test::await;

using Environment = QHash<QString, QString>;
Q_DECLARE_METATYPE(Environment)

class TestVpnProxyDetector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void displaysProxy_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no scheme") << "10.0.0.2:3128"
                                   << "10.0.0.2:3128";
        QTest::newRow("default http port") << "http://10.0.0.2:80"
                                           << "10.0.0.2";
        QTest::newRow("default https port") << "https://proxy.test:443/"
                                            << "proxy.test";
        QTest::newRow("socks keeps its port") << "socks5://10.0.0.2:1080"
                                              << "10.0.0.2:1080";
        QTest::newRow("credentials dropped") << "http://u:p@h:3128"
                                             << "h:3128";
        QTest::newRow("path and query dropped") << "http://h:8080/x?y=1"
                                                << "h:8080";
        QTest::newRow("unparsable, credentials dropped") << "http://u:p@h:99999999"
                                                         << "http://h:99999999";
        QTest::newRow("unparsable, no scheme") << "user:secret@bad host"
                                               << "bad host";
        QTest::newRow("unparsable, plain") << "%%%"
                                           << "%%%";
    }
    void displaysProxy()
    {
        QFETCH(QString, value);
        QTEST(VpnProxyDetector::prettyProxyHost(value), "shown");
    }

    void readsEnvironment_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<bool>("ignoreCase");
        QTest::addColumn<QString>("shown"); // empty: no proxy
        QTest::newRow("none") << Environment{} << false << QString();
        QTest::newRow("blank first is skipped")
            << Environment{{"HTTPS_PROXY", "  "}, {"http_proxy", "http://a.test:8080"}} << false
            << "a.test:8080";
        QTest::newRow("order") << Environment{{"http_proxy", "http://late.test"},
                                              {"ALL_PROXY", "socks5://s.test:9050"}}
                               << false << "s.test:9050";
        QTest::newRow("names ignore case on Windows")
            << Environment{{"Https_Proxy", "h.test:3128"}} << true << "h.test:3128";
        QTest::newRow("names keep case elsewhere")
            << Environment{{"Https_Proxy", "h.test:3128"}} << false << QString();
    }
    void readsEnvironment()
    {
        QFETCH(Environment, environment);
        QFETCH(bool, ignoreCase);
        QFETCH(QString, shown);
        const auto [host, proxy] = VpnProxyDetector::proxyFromEnvironment(environment, ignoreCase);
        QCOMPARE(proxy, shown.isEmpty() ? TriState::no : TriState::yes);
        QCOMPARE(host.value_or(QString()), shown);
    }

    void verdicts()
    {
        const struct {
            TriState tunnel, proxy;
            RerouteVerdict verdict;
        } rows[] = {
            {TriState::yes, TriState::unknown, RerouteVerdict::active},
            {TriState::no, TriState::yes, RerouteVerdict::active},
            {TriState::unknown, TriState::unknown, RerouteVerdict::unavailable},
            {TriState::unknown, TriState::no, RerouteVerdict::inconclusive},
            {TriState::no, TriState::no, RerouteVerdict::clear},
        };
        for (const auto &row : rows)
            QCOMPARE(VpnProxyDetector::verdictFor(row.tunnel, row.proxy), row.verdict);
    }

    void classifiesApps()
    {
        const QList<QVariantMap> apps{
            {{"packageName", "com.wireguard.android"}, {"appName", "WireGuard"}},
            {{"packageName", "com.wireguard.android"}, {"appName", "Second copy"}},
            {{"packageName", "org.example.tools"}, {"appName", "Secure VPN Tools"}},
            {{"packageName", "com.nexwal.app"}, {"appName", "Zulu"}},
            {{"packageName", "com.example.notes"}, {"appName", "Notes"}},
            {{"appName", "No package vpn"}},
        };
        const QList<InstalledVpnApp> expected{{"com.nexwal.app", "Zulu", true},
                                              {"org.example.tools", "Secure VPN Tools", false},
                                              {"com.wireguard.android", "WireGuard", false}};
        QCOMPARE(VpnProxyDetector::classifyInstalledVpnApps(apps), expected);
        const QList<QVariantMap> findings{
            {{"type", "Network"}, {"path", "vpn"}},
            {{"type", "network"}, {"id", "net_proxy_1"}},
        };
        QCOMPARE(VpnProxyDetector::tunnelFromThreats(findings), TriState::yes);
        QCOMPARE(VpnProxyDetector::proxyFromThreats(findings), ProxySignal(std::nullopt, TriState::yes));
        QCOMPARE(VpnProxyDetector::tunnelFromThreats({}), TriState::no);
    }

    void detectsOnTheDesktopAndWithoutEngine()
    {
        kav::engine::BinaryMessenger messenger; // no handlers
        setPlatformMessenger(&messenger);
        const VpnProxyStatus desktop = await(VpnProxyDetector(DetectorPlatform::windows, {}).detect());
        QCOMPARE(desktop.verdict, RerouteVerdict::inconclusive);
        QCOMPARE(desktop.proxy, TriState::no);
        QCOMPARE(desktop.tunnel, TriState::unknown);
        QCOMPARE(desktop.deviceLabel, QStringLiteral("This PC"));
        QCOMPARE(desktop.limitations.size(), 2);
        QVERIFY(!await(VpnProxyDetector(DetectorPlatform::windows, {}).openSystemVpnSettings()));

        const VpnProxyStatus phone = await(VpnProxyDetector(DetectorPlatform::android, {}).detect());
        QCOMPARE(phone.verdict, RerouteVerdict::unavailable);
        QCOMPARE(phone.deviceLabel, QStringLiteral("This phone"));
        QCOMPARE(phone.error.value_or(QString()),
                 QStringLiteral("The on-device scan engine is not part of this build (native channel "
                                "\"com.kav.andor/system\" is not registered)."));
        setPlatformMessenger(nullptr);
    }

    void detectsOnLinuxFromTheNetworkPlugin_data()
    {
        QTest::addColumn<QVariant>("answer"); // invalid: no plug-in; "fail": a platform error
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<TriState>("tunnel");
        QTest::addColumn<QStringList>("tunnelNames");
        QTest::addColumn<QString>("proxy"); // "source host", empty: none
        QTest::addColumn<RerouteVerdict>("verdict");
        QTest::addColumn<int>("limitations");
        const auto answer = [](QStringList tunnels, std::optional<QStringList> vpns, QVariantList proxies) {
            QVariantMap map{{"tunnels", tunnels}, {"proxies", proxies}};
            if (vpns)
                map.insert("vpnConnections", *vpns);
            return QVariant(map);
        };
        const QVariantList kde{QVariantMap{{"source", "KDE"}, {"value", "user:secret@p.example:3128"}}};
        const QVariantList gnome{QVariantMap{{"source", "GNOME"}, {"value", "g.example:8080"}}};
        // Without the plug-in (or with a broken one) the desktop's environment check, as before.
        QTest::newRow("no plug-in") << QVariant() << Environment() << TriState::unknown << QStringList() << ""
                                    << RerouteVerdict::inconclusive << 2;
        QTest::newRow("plug-in fails") << QVariant("fail") << Environment() << TriState::unknown
                                       << QStringList() << "" << RerouteVerdict::inconclusive << 2;
        QTest::newRow("malformed answer") << QVariant("text") << Environment() << TriState::unknown
                                          << QStringList() << "" << RerouteVerdict::inconclusive << 2;
        QTest::newRow("nothing rerouted") << answer({}, QStringList(), {}) << Environment() << TriState::no
                                          << QStringList() << "" << RerouteVerdict::clear << 1;
        QTest::newRow("tunnel interface")
            << answer({"wg0"}, QStringList(), {}) << Environment() << TriState::yes << QStringList{"wg0"}
            << "" << RerouteVerdict::active << 1;
        QTest::newRow("NetworkManager VPN")
            << answer({"tun0"}, QStringList{"Office"}, {}) << Environment() << TriState::yes
            << QStringList{"tun0", "Office"} << "" << RerouteVerdict::active << 1;
        QTest::newRow("no NetworkManager: one more limitation")
            << answer({}, std::nullopt, {}) << Environment() << TriState::no << QStringList() << ""
            << RerouteVerdict::clear << 2;
        QTest::newRow("KDE proxy, credentials dropped")
            << answer({}, QStringList(), kde) << Environment() << TriState::no << QStringList()
            << "KDE p.example:3128" << RerouteVerdict::active << 1;
        QTest::newRow("GNOME proxy") << answer({}, QStringList(), gnome + kde) << Environment()
                                     << TriState::no << QStringList() << "GNOME g.example:8080"
                                     << RerouteVerdict::active << 1;
        QTest::newRow("environment first")
            << answer({}, QStringList(), gnome) << Environment{{"https_proxy", "http://e.example:8443"}}
            << TriState::no << QStringList() << "environment e.example:8443" << RerouteVerdict::active << 1;
    }
    void detectsOnLinuxFromTheNetworkPlugin()
    {
        QFETCH(QVariant, answer);
        QFETCH(Environment, environment);
        QFETCH(TriState, tunnel);
        QFETCH(QStringList, tunnelNames);
        QFETCH(QString, proxy);
        QFETCH(RerouteVerdict, verdict);
        QFETCH(int, limitations);
        kav::engine::BinaryMessenger messenger;
        setPlatformMessenger(&messenger);
        kav::test::FakeHandler plugin(&messenger, QString::fromLatin1(NetworkRerouteChannel::kName));
        if (answer == QVariant("fail"))
            plugin.fail("getReroute", "ERROR", "D-Bus went away");
        else if (answer.isValid())
            plugin.answer("getReroute", answer);

        const VpnProxyStatus status =
            await(VpnProxyDetector(DetectorPlatform::gnuLinux, environment).detect());
        QCOMPARE(status.tunnel, tunnel);
        QCOMPARE(status.tunnelNames, tunnelNames);
        QCOMPARE(status.proxySource.value_or(QString()) + u' ' + status.proxyHost.value_or(QString()),
                 proxy.isEmpty() ? QStringLiteral(" ") : proxy);
        QCOMPARE(status.proxy, proxy.isEmpty() ? TriState::no : TriState::yes);
        QCOMPARE(status.verdict, verdict);
        QCOMPARE(status.limitations.size(), limitations);
        QCOMPARE(status.deviceLabel, QStringLiteral("This PC"));
        setPlatformMessenger(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestVpnProxyDetector)
#include "tst_vpn_proxy_detector.moc"
