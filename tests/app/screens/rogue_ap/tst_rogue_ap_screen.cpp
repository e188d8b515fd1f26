// The rogue access-point screen: its derived texts, the tabs over a classified scan (hidden names,
// search by name or hardware address, trusted marks), the settings sheet's switches, the tabs and
// counters when no Wi-Fi scan is possible, and renders in both themes.
#include "core/platform_messenger.h"
#include "platform/wifi_channel.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "providers/rogue_ap_provider.h"
#include "screens/rogue_ap/rogue_ap_screen.h"
#include "support/endpoint_fixture.h"
#include "support/network_fakes.h"
#include "support/screen_shots.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/channels.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace kav::app;
using kav::test::FakeResponse;

namespace {

QStringList textsIn(QWidget *root)
{
    QStringList all;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<BrandTextLabel *>(widget))
            all << label->plainText();
        else if (auto *text = qobject_cast<TextLabel *>(widget))
            all << text->text();
    }
    return all;
}

} // namespace

class TestRogueApScreen : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::Deferred{}};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<Navigator> m_navigator;

    void serveScan()
    {
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(WifiChannel::kName))
            .setMethodCallHandler([](const kav::engine::MethodCall &, kav::engine::MethodResult result) {
                result.success(QVariantList{});
            });
        m_fixture.backend().on(
            "GET", QStringLiteral("/api/v1/network/rogue-ap/trusted"),
            FakeResponse::json(
                QJsonObject{{"trusted_aps", QJsonArray{QJsonObject{{"id", "t-1"},
                                                                   {"ssid", "Twin"},
                                                                   {"bssid", "AA:BB:CC:00:00:02"},
                                                                   {"added_at", "2026-01-01T00:00:00"}}}}}));
        const QJsonArray points{
            QJsonObject{{"ssid", ""},
                        {"bssid", "AA:BB:CC:00:00:01"},
                        {"threat_level", "high"},
                        {"signal_strength", -40},
                        {"threats", QJsonArray{"evil_twin", "ssl_stripping", "mac_spoofing"}},
                        {"security", "open"}},
            QJsonObject{{"ssid", "Twin"},
                        {"bssid", "AA:BB:CC:00:00:02"},
                        {"threat_level", "dangerous"},
                        {"signal_strength", -70}},
            QJsonObject{{"ssid", "Home"},
                        {"bssid", "11:22:33:44:55:66"},
                        {"threat_level", "safe"},
                        {"signal_strength", -55},
                        {"security", "WPA3"},
                        {"is_connected", true},
                        {"channel", 6}}};
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", points}}));
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_fixture.setUp();
        setPlatformMessenger(&m_messenger);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(WifiChannel::kName))
            .setMethodCallHandler({});
        setPlatformMessenger(nullptr);
        m_fixture.tearDown();
    }

    void derivedTexts()
    {
        const QList<QPair<int, QString>> qualities{{-50, "Excellent"}, {-51, "Good"}, {-60, "Good"},
                                                   {-61, "Fair"},      {-80, "Weak"}, {-81, "Very Weak"}};
        for (const auto &[dbm, text] : qualities)
            QCOMPARE(RogueAPScreen::signalQuality(dbm), text);
        const QDateTime now(QDate(2025, 3, 13), QTime(12, 0));
        QCOMPARE(RogueAPScreen::relativeDate(now.addSecs(-3600), now), QStringLiteral("Today"));
        QCOMPARE(RogueAPScreen::relativeDate(now.addSecs(-36 * 3600), now), QStringLiteral("Yesterday"));
        QCOMPARE(RogueAPScreen::relativeDate(now.addDays(-6), now), QStringLiteral("6 days ago"));
        QCOMPARE(RogueAPScreen::relativeDate(QDateTime(QDate(2025, 3, 5), QTime(12, 0)), now),
                 QStringLiteral("5/3/2025"));
        QVERIFY(RogueAPScreen::matches("cc:00", "Cafe", "AA:BB:CC:00:00:01"));
        QVERIFY(!RogueAPScreen::matches("lobby", "Cafe", "AA:BB"));
    }

    void showsAScan()
    {
        serveScan();
        RogueAPProvider provider;
        auto *screen = new RogueAPScreen(provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        QTRY_COMPARE(provider.stats().totalAPs, 3);
        QTRY_VERIFY(!provider.isLoading());
        QTRY_VERIFY(textsIn(screen).contains("<Hidden Network>")); // rendered a turn after the provider
        QVERIFY(textsIn(screen).contains("Connected to: Home"));
        QVERIFY(screen->findChild<QWidget *>("trustedMark"));
        // The nearby card shows two of three threats; the details sheet all of them.
        QVERIFY(textsIn(screen).contains("SSL Stripping"));
        screen->showDetails(provider.accessPoints().first());
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QTRY_VERIFY(textsIn(m_navigator->topRouteWidget()).contains("MAC Spoofing"));
        QVERIFY(textsIn(m_navigator->topRouteWidget()).contains("-40 dBm (Excellent)"));
        m_navigator->pop();
        QTRY_COMPARE(m_navigator->routeCount(), 1);

        // Search by hardware address, in any case, on every tab.
        screen->tabPage()->toggleSearch();
        QLineEdit *field = screen->tabPage()->searchField();
        QTest::keyClicks(field, "BB:cc:00:00:02");
        QTRY_VERIFY(!textsIn(screen).contains("<Hidden Network>"));
        QVERIFY(textsIn(screen).contains("Twin"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "nothing-here");
        QTRY_VERIFY(textsIn(screen).contains("No Matching Networks"));
        QVERIFY(textsIn(screen).contains("No Matching Threats"));
        screen->tabPage()->toggleSearch();
        QTRY_VERIFY(textsIn(screen).contains("<Hidden Network>"));

        // The settings sheet writes a switch at once.
        screen->showSettings();
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        SettingsSwitch *rogueAlerts = nullptr;
        QTRY_VERIFY((rogueAlerts = m_navigator->topRouteWidget()->findChild<SettingsSwitch *>("setting_1")));
        QVERIFY(rogueAlerts->isChecked());
        QTest::mouseClick(rogueAlerts, Qt::LeftButton);
        QTRY_VERIFY(!provider.alertOnRogue());
        QCOMPARE(m_fixture.prefs().getBool(RogueAPProvider::AlertOnRogueKey), false);
    }

    // Without a Wi-Fi handler nothing was scanned: the tabs say so instead of "appears safe", the
    // counters show no numbers and the scan has ended. A component that finds nothing is a clean result.
    void withoutWifiScan()
    {
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", QJsonArray{}}}));
        RogueAPProvider provider;
        auto *screen = new RogueAPScreen(provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(provider.isWifiUnavailable() && !provider.isLoading());
        QVERIFY(!provider.isScanning());
        QCOMPARE(provider.progress(), 1.0);
        QVERIFY(!screen->findChild<QWidget *>("scanProgressCard"));
        QVERIFY(!screen->findChild<Spinner *>());
        QStringList texts = textsIn(screen);
        QVERIFY(texts.contains("Threats Not Checked"));
        QVERIFY(texts.contains("Nearby Networks Not Checked"));
        QVERIFY(!texts.contains("No Threats Detected"));
        QVERIFY(!texts.contains("Your WiFi environment appears safe"));
        QCOMPARE(screen->findChild<TextLabel *>("count_Safe")->text(), QStringLiteral("\u2013"));
        QCOMPARE(m_fixture.backend().count("POST", QStringLiteral("/api/v1/network/rogue-ap/scan")), 0);

        kav::test::FakeWifiNative native(&m_messenger);
        native.answers.insert("scanWifiNetworks", QVariantList{});
        auto *refresh = screen->findChild<QAbstractButton *>("refreshAction");
        QVERIFY(refresh);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTRY_VERIFY(textsIn(screen).contains("No Threats Detected"));
        QTRY_VERIFY(!provider.isScanning());
        texts = textsIn(screen);
        QVERIFY(texts.contains("Your WiFi environment appears safe"));
        QVERIFY(texts.contains("No Access Points Found"));
        QVERIFY(!texts.contains("Threats Not Checked"));
        QCOMPARE(screen->findChild<TextLabel *>("count_Safe")->text(), QStringLiteral("0"));
        QCOMPARE(native.calls, QStringList{"scanWifiNetworks"});
    }

    // A Wi-Fi scan that failed looked at nothing: the tabs show the failure with a retry, never
    // "appears safe", and the counters show no numbers.
    void failedWifiScan()
    {
        kav::test::FakeWifiNative native(&m_messenger);
        native.failures.insert("scanWifiNetworks", QStringLiteral("the radio is off"));
        RogueAPProvider provider;
        auto *screen = new RogueAPScreen(provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(provider.scanError() && !provider.isLoading() && !provider.isScanning());
        QTRY_VERIFY(textsIn(screen).contains("Wi-Fi scan failed: the radio is off"));
        const QStringList texts = textsIn(screen);
        QVERIFY(!texts.contains("No Threats Detected"));
        QVERIFY(!texts.contains("Your WiFi environment appears safe"));
        QVERIFY(!texts.contains("No Access Points Found"));
        QCOMPARE(screen->findChildren<StateView *>("scanFailedState").size(), 2);
        QCOMPARE(screen->findChild<TextLabel *>("count_Safe")->text(), QStringLiteral("\u2013"));
        QCOMPARE(m_fixture.backend().count("POST", QStringLiteral("/api/v1/network/rogue-ap/scan")), 0);

        // Retry scans again; a scan that completes shows its clean result.
        native.failures.clear();
        native.answers.insert("scanWifiNetworks", QVariantList{});
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", QJsonArray{}}}));
        // The shown tab's retry (the other tab's state view is hidden); the window may still be
        // coming up on a loaded machine.
        const auto shownRetry = [screen]() -> BrandButton * {
            for (auto *button : screen->findChildren<BrandButton *>("stateRetry"))
                if (button->isVisible())
                    return button;
            return nullptr;
        };
        QTRY_VERIFY(shownRetry());
        BrandButton *retry = shownRetry();
        retry->setFocus();
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_VERIFY(textsIn(screen).contains("Your WiFi environment appears safe"));
        QCOMPARE(native.calls, (QStringList{"scanWifiNetworks", "scanWifiNetworks"}));
    }

    void renders()
    {
        serveScan();
        RogueAPProvider provider;
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (int tab = 0; tab < 3; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("rogue-ap-tab%1").arg(tab), brightness,
                    [&provider] { return new RogueAPScreen(provider); },
                    [&provider, tab](QWidget *screen) {
                        QTRY_VERIFY(!provider.isLoading() && provider.stats().totalAPs == 3);
                        static_cast<RogueAPScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }

    // The state after a failed Wi-Fi scan, on the tabs that speak of it.
    void rendersFailedWifiScan()
    {
        kav::test::FakeWifiNative native(&m_messenger);
        native.failures.insert("scanWifiNetworks", QStringLiteral("the radio is off"));
        RogueAPProvider failed;
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (int tab = 0; tab < 2; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("rogue-ap-failed-tab%1").arg(tab), brightness,
                    [&failed] { return new RogueAPScreen(failed); },
                    {{"Wi-Fi scan failed: the radio is off", "\u2013"}, "error"},
                    [&failed, tab](QWidget *screen) {
                        QTRY_VERIFY(failed.scanError() && !failed.isLoading() && !failed.isScanning());
                        static_cast<RogueAPScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }

    // The state without a Wi-Fi scan, on the tabs that speak of it.
    void rendersWithoutWifiScan()
    {
        RogueAPProvider unscanned;
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (int tab = 0; tab < 2; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("rogue-ap-unscanned-tab%1").arg(tab), brightness,
                    [&unscanned] { return new RogueAPScreen(unscanned); },
                    {{tab == 0 ? "Nearby Networks Not Checked" : "Threats Not Checked", "\u2013"},
                     "unavailable"},
                    [&unscanned, tab](QWidget *screen) {
                        QTRY_VERIFY(unscanned.isWifiUnavailable() && !unscanned.isLoading());
                        static_cast<RogueAPScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }
};

QTEST_MAIN(TestRogueApScreen)
#include "tst_rogue_ap_screen.moc"
