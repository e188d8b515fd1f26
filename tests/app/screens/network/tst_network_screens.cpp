// The network security page: the WiFi tab's honest state without a native Wi-Fi component, the search
// over nearby networks, the DNS check run from its button end to end, the VPN server list's states,
// the recommendations, the copy buttons, the network cards, and renders of every tab.
#include "core/platform_messenger.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/text_label.h"
#include "providers/network_provider.h"
#include "providers/provider_registry.h"
#include "root/app_providers.h"
#include "screens/network/network_security_screen.h"
#include "widgets/network/network_widgets.h"
#include "widgets/registry_bound_page.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/network_fakes.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QToolButton>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResolver;
using kav::test::FakeResponse;
using kav::test::FakeWifiNative;

namespace {

QStringList textsIn(const QWidget *widget)
{
    QStringList texts;
    if (!widget)
        return texts;
    for (const BrandTextLabel *label : widget->findChildren<BrandTextLabel *>())
        texts << label->plainText();
    for (const TextLabel *label : widget->findChildren<TextLabel *>())
        texts << label->text();
    return texts;
}

QVariantMap ap(const QString &ssid, const QString &bssid, const QString &security, int signal,
               int frequency = 2437)
{
    return {{"ssid", ssid},
            {"bssid", bssid},
            {"security", security},
            {"signal_strength", signal},
            {"frequency", frequency}};
}

void click(QWidget *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

QCoro::Task<QJsonArray> servers(QJsonArray list)
{
    co_return list;
}

} // namespace

class TestNetworkScreens : public QObject {
    Q_OBJECT

    EndpointFixture f{EndpointFixture::deferred};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<FakeResolver> m_resolver;

    // A populated native side: a joined WEP network, an evil twin pair and a hidden network.
    void fillNative(FakeWifiNative &native)
    {
        native.answers.insert("getCurrentNetwork", QVariantMap{{"ssid", "Home <b>Net</b>"},
                                                               {"bssid", "c0:ff:ee:00:11:22"},
                                                               {"security", "WEP"},
                                                               {"signal_strength", -55},
                                                               {"frequency", 5180}});
        native.answers.insert("scanNetworks",
                              QVariantList{QVariantMap{{"ssid", "Home <b>Net</b>"},
                                                       {"bssid", "c0:ff:ee:00:11:22"},
                                                       {"security", "WEP"},
                                                       {"is_connected", true}},
                                           ap("Library", "aa:00:00:00:00:01", "Open", -65),
                                           ap("Library", "aa:00:00:00:00:02", "WPA2-PSK", -48, 5240),
                                           ap("", "bb:00:00:00:00:03", "WPA3-SAE", -78),
                                           QVariantMap{{"ssid", "Office"},
                                                       {"bssid", "cc:01"},
                                                       {"security", "WPA2 Enterprise"},
                                                       {"signal_strength", -90},
                                                       {"is_hidden", true}}});
        native.answers.insert("getDnsServers", QVariantList{"192.168.1.1"});
    }

    void serveBackend()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/network/wifi/audit"),
                       FakeResponse::json(QJsonObject{
                           {"risk_level", "high"},
                           {"risk_score", 70},
                           {"audited_at", "2026-03-01T10:15:30Z"},
                           {"security_issues", QJsonArray{QJsonObject{{"type", "foo_bar"},
                                                                      {"severity", "medium"},
                                                                      {"description", "Odd beacons"}}}}}));
        f.backend().on("GET", NetworkProvider::DnsLeakConfigPath,
                       FakeResponse::json(QJsonObject{{"leak_check_available", false}}));
        f.backend().on("POST", NetworkProvider::DnsCheckPath,
                       FakeResponse::json(QJsonObject{
                           {"hijack_check_status", "performed"},
                           {"leak_check_status", "unavailable: no leak zone"},
                           {"provider", QJsonObject{{"name", "<i>Resolver</i>"}}},
                           {"hijack_details", QJsonObject{{"confidence", 0.876}}},
                           {"security_issues",
                            QJsonArray{QJsonObject{{"title", "Plain"}, {"description", "Unencrypted"}}}}}));
    }

    static NetworkProvider::VpnServerFetch sampleServers()
    {
        return [] {
            return servers(
                QJsonArray{QJsonObject{{"name", "Frankfurt"}, {"location", "Germany"}, {"status", "ONLINE"}},
                           QJsonObject{{"name", "Paris"}, {"region", "EU West"}, {"status", "maintenance"}},
                           QJsonObject{{"status", ""}}});
        };
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        f.setUp();
        setPlatformMessenger(&m_messenger);
        m_resolver = std::make_unique<FakeResolver>();
        m_resolver->table.insert("one.one.one.one", FakeResolver::answered({"1.1.1.1"}));
        m_resolver->table.insert("dns.google", FakeResolver::timedOut());
        HostResolver::setInstance(m_resolver.get());
    }
    void cleanup()
    {
        HostResolver::setInstance(nullptr);
        m_resolver.reset();
        setPlatformMessenger(nullptr);
        f.tearDown();
    }

    void wifiTabWithoutNativeComponent()
    {
        NetworkProvider provider;
        provider.setVpnServerFetch(sampleServers());
        NetworkSecurityScreen screen(provider);
        QTRY_VERIFY(provider.isWifiUnavailable());
        QTRY_VERIFY(screen.wifiTab()->findChild<QWidget *>("wifiUnavailableNote"));
        const QWidget *note = screen.wifiTab()->findChild<QWidget *>("wifiUnavailableNote");
        QCOMPARE(note->property("viewState").toString(), QStringLiteral("unavailable"));
        QVERIFY(note->property("viewMessage").toString().contains("were not checked"));
        const QStringList texts = textsIn(screen.wifiTab());
        // Nothing is known about the connection, so the card does not claim there is none.
        QVERIFY(texts.contains("Wi-Fi status unknown"));
        QVERIFY(!texts.contains("Not Connected"));
        QVERIFY(!texts.contains("Tap scan to search for nearby networks"));
        // Nothing was scanned: no empty result and no count of networks found.
        QVERIFY(!texts.contains("No networks found"));
        QVERIFY(!texts.join('\n').contains(" found"));
        QVERIFY(!screen.wifiTab()->findChild<QWidget *>("networkCount"));
        QVERIFY(!textsIn(screen.vpnTab()).contains("VPN Recommended"));
        const QStringList stats = textsIn(screen.statsTab());
        QVERIFY(stats.contains("Connect to secured networks only"));
        // No network was looked at, so no recommendation is ticked off.
        QVERIFY(screen.statsTab()->findChildren<QWidget *>("recommendationDone").isEmpty());
        QCOMPARE(screen.statsTab()->findChildren<QWidget *>("recommendationOpen").size(), 3);
    }

    void searchAndCards()
    {
        FakeWifiNative native(&m_messenger);
        fillNative(native);
        serveBackend();
        NetworkProvider provider;
        provider.setVpnServerFetch(sampleServers());
        NetworkSecurityScreen screen(provider);
        await(provider.refreshNetworkInfo());
        await(provider.scanNetworks());
        QTRY_VERIFY(!provider.isScanning());

        auto count = [&screen] {
            return screen.wifiTab()->findChild<BrandTextLabel *>("networkCount")->plainText();
        };
        QCOMPARE(count(), QStringLiteral("4 found")); // the joined network has its own card
        QVERIFY(textsIn(screen.wifiTab()).contains("(Hidden Network)"));
        QVERIFY(textsIn(screen.wifiTab()).contains("Active Threats (3)"));
        QVERIFY(textsIn(screen.wifiTab()).contains("Network Threat: FOO BAR"));
        // The joined network's name is shown as it came, never as markup.
        QCOMPARE(screen.wifiTab()->findChild<BrandTextLabel *>("currentNetworkName")->plainText(),
                 QStringLiteral("Home <b>Net</b>"));
        const BrandTextLabel *name = screen.wifiTab()->findChild<BrandTextLabel *>("currentNetworkName");
        QVERIFY(name->textFormat() == Qt::PlainText || name->text().contains("Home &lt;b&gt;Net&lt;/b&gt;"));

        screen.onSearchChanged("LIBR");
        QCOMPARE(count(), QStringLiteral("2 found"));
        QVERIFY(textsIn(screen.wifiTab()).contains("Search Results"));
        screen.onSearchChanged("home");
        QCOMPARE(count(), QStringLiteral("0 found"));
        QVERIFY(textsIn(screen.wifiTab()).contains("No matching networks"));
        QCOMPARE(screen.wifiTab()->findChild<BrandTextLabel *>("currentNetworkName")->plainText(),
                 QStringLiteral("Home <b>Net</b>"));

        QVERIFY(textsIn(screen.vpnTab()).contains("VPN Recommended"));
        QCOMPARE(provider.threats().size(), 3);
        QWidget *dismiss = screen.wifiTab()->findChild<NetworkThreatCard *>()->dismissButton();
        click(dismiss);
        QTRY_COMPARE(provider.threats().size(), 2);
        QTRY_VERIFY(textsIn(screen.wifiTab()).contains("Active Threats (2)")); // rendered a turn later
    }

    void detailsSheet()
    {
        WifiNetwork hidden;
        hidden.ssid = QString();
        hidden.securityLevel = WifiSecurityLevel::wpa3;
        hidden.frequency = 5000;
        hidden.bssid = "aa:bb:cc:dd:ee:ff";
        std::unique_ptr<QWidget> sheet(NetworkSecurityScreen::buildNetworkDetails(hidden));
        QStringList texts = textsIn(sheet.get());
        for (const char *shown : {"(Hidden Network)", "WPA3", "-100 dBm", "2.4 GHz", "aa:bb:cc:dd:ee:ff"})
            QVERIFY2(texts.contains(shown), shown);
        QVERIFY(!sheet->findChild<QWidget *>("insecureWarning"));
        hidden.securityLevel = WifiSecurityLevel::wep;
        sheet.reset(NetworkSecurityScreen::buildNetworkDetails(hidden));
        QVERIFY(sheet->findChild<QWidget *>("insecureWarning"));

        // The details open from a tap on a nearby network, in a sheet of the page's navigator.
        FakeWifiNative native(&m_messenger);
        fillNative(native);
        NetworkProvider provider;
        Navigator navigator;
        navigator.resize(420, 860);
        provider.setVpnServerFetch(sampleServers());
        auto *screen = new NetworkSecurityScreen(provider);
        navigator.setHome(screen);
        navigator.show();
        await(provider.scanNetworks());
        auto *card = screen->wifiTab()->findChild<WifiNetworkCard *>();
        card->container()->setFocus();
        QTest::keyClick(card->container(), Qt::Key_Space);
        QTRY_COMPARE(navigator.routeCount(), 2);
    }

    void dnsCheckFromItsButton()
    {
        serveBackend();
        NetworkProvider provider;
        provider.setVpnServerFetch(sampleServers());
        NetworkSecurityScreen screen(provider);
        screen.resize(420, 860);
        screen.show();
        screen.tabPage()->animateToTab(2);
        // The tab is rebuilt on every change of the provider: look the button up each time.
        auto button = [&screen] { return screen.dnsTab()->findChild<BrandButton *>("dnsCheckButton"); };
        QTRY_VERIFY(button() && button()->isVisible() &&
                    !button()->size().isEmpty()); // laid out, as when seen
        QCOMPARE(button()->label(), QStringLiteral("Run DNS Hijack Check"));
        m_resolver->hold();
        click(button());
        QTRY_VERIFY(provider.isCheckingDns());
        QTRY_VERIFY(button() && button()->label() == QStringLiteral("Checking DNS..."));
        QVERIFY(button()->isLoading());
        // Enter on the busy button starts nothing more.
        button()->setFocus();
        QTest::keyClick(button(), Qt::Key_Return);
        QCOMPARE(m_resolver->asked.size(), 1);
        m_resolver->release();
        QTRY_VERIFY(provider.dnsCheckResult());
        // The tab renders the result on the next turn.
        QTRY_VERIFY(screen.dnsTab()->findChild<QWidget *>("dnsResultCard"));
        QTRY_VERIFY(button() && !button()->isLoading());

        const QStringList texts = textsIn(screen.dnsTab()->findChild<QWidget *>("dnsResultCard"));
        for (const QString &shown :
             {QStringLiteral("No DNS hijacking detected"), QStringLiteral("performed"),
              QStringLiteral("We are 87% sure of this result"),
              QStringLiteral("Resolver provider: <i>Resolver</i>"), QStringLiteral("Plain: Unencrypted"),
              QStringLiteral("DNS leak check unavailable: no leak zone"),
              QStringLiteral("one.one.one.one \u2192 1.1.1.1"),
              QStringLiteral("dns.google \u2192 lookup failed (lookup timed out)")})
            QVERIFY2(texts.contains(shown), qPrintable(shown + " in " + texts.join(" | ")));
        QVERIFY(!texts.join("").contains("Resolver: "));

        // A failed check, started from the keyboard, shows its error beside the kept result.
        f.backend().on("POST", NetworkProvider::DnsCheckPath,
                       FakeResponse::json(QJsonObject{{"is_secure", "yes"}}));
        button()->setFocus();
        QTest::keyClick(button(), Qt::Key_Space);
        QTRY_VERIFY(provider.dnsError());
        QTRY_VERIFY(screen.dnsTab()->findChild<BrandTextLabel *>("dnsError"));
        QVERIFY(screen.dnsTab()
                    ->findChild<BrandTextLabel *>("dnsError")
                    ->plainText()
                    .startsWith("DNS check failed: "));
        // The error can be long (one reason per canary); it wraps rather than being cut off.
        QVERIFY(screen.dnsTab()->findChild<BrandTextLabel *>("dnsError")->wordWrap());
        QVERIFY(screen.dnsTab()->findChild<QWidget *>("dnsResultCard"));

        auto *copy = screen.dnsTab()->findChild<QAbstractButton *>("copy:dns.quad9.net");
        QVERIFY(copy);
        click(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("dns.quad9.net"));
    }

    void vpnServerList()
    {
        NetworkProvider provider;
        int calls = 0;
        NetworkProvider::VpnServerFetch failing = [&calls]() -> QCoro::Task<QJsonArray> {
            ++calls;
            if (calls == 1)
                throw std::runtime_error("offline");
            co_return QJsonArray{
                QJsonObject{{"name", "Frankfurt"}, {"location", "Germany"}, {"status", "ONLINE"}},
                QJsonObject{{"name", "Paris"}, {"region", "EU West"}, {"status", "maintenance"}},
                QJsonObject{{"status", ""}}};
        };
        provider.setVpnServerFetch(failing);
        NetworkSecurityScreen screen(provider);
        QTRY_VERIFY(textsIn(screen.vpnTab()).contains("Failed to load server list: offline"));
        QCOMPARE(screen.vpnTab()->findChild<QWidget *>("vpnServerState")->property("viewState").toString(),
                 QStringLiteral("error"));
        auto *retry = screen.vpnTab()->findChild<BrandButton *>("stateRetry");
        QVERIFY(retry);
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_VERIFY(textsIn(screen.vpnTab()).contains("Frankfurt"));
        const QStringList texts = textsIn(screen.vpnTab());
        for (const char *shown : {"Germany", "EU West", "Unknown server", "ONLINE", "maintenance"})
            QVERIFY2(texts.contains(shown), shown);
        const auto statuses = screen.vpnTab()->findChildren<BrandTextLabel *>("serverStatus");
        QCOMPARE(statuses.size(), 2);
        QCOMPARE(statuses.at(0)->textStyle().color, AppColors::accentInk());
        QCOMPARE(statuses.at(1)->textStyle().color, mutedInk());

        provider.setVpnServerFetch([] { return servers({}); });
        NetworkSecurityScreen empty(provider);
        QTRY_VERIFY(textsIn(empty.vpnTab()).contains("No VPN servers are currently published."));
    }

    // The drawer's entry builds the page over the root's one network provider.
    void drawerPage()
    {
        QWidget root;
        ProviderRegistry registry;
        registerAppProviders(registry);
        registry.attachTo(&root);
        std::unique_ptr<QWidget> page(NetworkSecurityScreen::createPage());
        page->setParent(&root);
        auto *bound = qobject_cast<RegistryBoundPage *>(page.get());
        QVERIFY(bound && qobject_cast<NetworkSecurityScreen *>(bound->content()));
        QVERIFY(registry.find<NetworkProvider>());
        page.reset();
    }

    void renders_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }
    void renders()
    {
        QFETCH(Brightness, brightness);
        auto native = std::make_unique<FakeWifiNative>(&m_messenger);
        fillNative(*native);
        serveBackend();
        NetworkProvider provider;
        await(provider.refreshNetworkInfo());
        await(provider.scanNetworks());
        await(provider.runDnsCheck());
        provider.setVpnServerFetch(sampleServers());
        const char *const tabs[] = {"wifi", "vpn", "dns", "stats"};
        for (int tab = 0; tab < 4; ++tab) {
            kav::test::renderScreenShots(
                QStringLiteral("network-%1").arg(QLatin1String(tabs[tab])), brightness,
                [&provider] {
                    auto *navigator = new Navigator;
                    navigator->setHome(new NetworkSecurityScreen(provider));
                    return navigator;
                },
                [tab](QWidget *widget) {
                    auto *screen = widget->findChild<NetworkSecurityScreen *>();
                    screen->tabPage()->animateToTab(tab);
                    QTest::qWait(450);
                },
                100);
        }
        // The honest empty state without a native Wi-Fi component.
        native.reset();
        NetworkProvider bare;
        bare.setVpnServerFetch(sampleServers());
        kav::test::renderScreenShots(
            QStringLiteral("network-unavailable"), brightness,
            [&bare] {
                auto *navigator = new Navigator;
                navigator->setHome(new NetworkSecurityScreen(bare));
                return navigator;
            },
            {{"Wi-Fi status unknown", "were not checked"}, "unavailable"},
            [&bare](QWidget *) { QTRY_VERIFY(bare.isWifiUnavailable()); });
    }
};

QTEST_MAIN(TestNetworkScreens)
#include "tst_network_screens.moc"
