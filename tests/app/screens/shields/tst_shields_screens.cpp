// The Protect tab's shields and the hidden VPN & proxy screen: each available shield opens its page
// from the mouse and the keyboard, the standard hub opens this build's screens and disables the
// others, the desktop results with and without a proxy variable, the settings hint, the texts of a
// phone's results, and renders in both themes.
#include "core/platform_messenger.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/text_label.h"
#include "screens/shields/hidden_vpn_proxy_screen.h"
#include "screens/shields/secure_call_screen.h"
#include "screens/shields/shields_screen.h"
#include "support/screen_shots.h"

#include <kavengine/messenger.h>

#include <QLabel>
#include <QTest>

using namespace kav::app;
using Environment = QHash<QString, QString>;

namespace {

HiddenVpnProxyScreen *vpnScreen(QHash<QString, QString> environment)
{
    return new HiddenVpnProxyScreen(VpnProxyDetector(DetectorPlatform::windows, std::move(environment)));
}

QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<BrandTextLabel *>(name);
    return label ? label->plainText() : QString();
}

QStringList texts(QWidget *root)
{
    QStringList all;
    QList<QWidget *> widgets{root};
    widgets << root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (auto *label = qobject_cast<BrandTextLabel *>(widget))
            all << label->plainText();
        else if (auto *text = qobject_cast<TextLabel *>(widget))
            all << text->text();
        else if (auto *badge = qobject_cast<GlassBadge *>(widget))
            all << badge->text();
    }
    return all;
}

} // namespace

class TestShieldsScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<Navigator> m_navigator;
    kav::engine::BinaryMessenger m_messenger; // no handlers: the desktop

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        setPlatformMessenger(&m_messenger);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setPlatformMessenger(nullptr);
    }

    void hubOpensEachShield()
    {
        QStringList opened;
        QHash<QString, ScreenFactory> pages;
        for (const ShieldsScreen::Shield &shield : ShieldsScreen::shields()) {
            if (shield.id == QLatin1String("dark_web"))
                continue; // not part of this build: its card stays disabled
            const QString id = shield.id;
            pages.insert(id, [id, &opened] {
                opened << id;
                return new QWidget;
            });
        }
        auto *hub = new ShieldsScreen(pages);
        m_navigator->setHome(hub);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        QCOMPARE(ShieldsScreen::shields().size(), 6);
        for (const ShieldsScreen::Shield &shield : ShieldsScreen::shields()) {
            auto *card = hub->findChild<GlassCard *>(QStringLiteral("shield_") + shield.id);
            QVERIFY(card);
            if (!pages.contains(shield.id)) {
                QVERIFY(!card->isEnabled());
                continue;
            }
            // The keyboard opens it as the mouse does; the back key returns to the hub.
            card->setFocus(Qt::TabFocusReason);
            QTest::keyClick(card, Qt::Key_Return);
            QTRY_COMPARE(m_navigator->routeCount(), 2);
            QCOMPARE(m_navigator->topRouteName(), QStringLiteral("shield_") + shield.id);
            QTest::keyClick(m_navigator->topRouteWidget(), Qt::Key_Escape);
            QTRY_COMPARE(m_navigator->routeCount(), 1);
        }
        QCOMPARE(opened, QStringList({"forensics", "privacy", "scam", "hidden_vpn", "secure_call"}));
    }

    // The hub as the home shell builds it: the five screens of this build open from a click, the
    // one that is not part of it stays disabled.
    void standardPagesOpen()
    {
        const QHash<QString, QString> pageNames{{"forensics", "ForensicsScreen"},
                                                {"privacy", "PrivacyProtectionScreen"},
                                                {"scam", "scamDetectionScreen"},
                                                {"hidden_vpn", "hiddenVpnProxyScreen"},
                                                {"secure_call", "secureCallScreen"}};
        auto *hub = new ShieldsScreen;
        m_navigator->setHome(hub);
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        QStringList opened;
        for (const ShieldsScreen::Shield &shield : ShieldsScreen::shields()) {
            auto *card = hub->findChild<GlassCard *>(QStringLiteral("shield_") + shield.id);
            QVERIFY(card);
            QCOMPARE(card->isEnabled(), pageNames.contains(shield.id));
            QTest::mouseClick(card, Qt::LeftButton);
            if (!pageNames.contains(shield.id)) {
                QTest::qWait(50);
                QCOMPARE(m_navigator->routeCount(), 1);
                continue;
            }
            QTRY_COMPARE(m_navigator->routeCount(), 2);
            QCOMPARE(m_navigator->topRouteName(), QStringLiteral("shield_") + shield.id);
            QCOMPARE(m_navigator->topRouteWidget()->objectName(), pageNames.value(shield.id));
            opened << shield.id;
            QVERIFY(m_navigator->pop());
            QTRY_COMPARE(m_navigator->routeCount(), 1);
        }
        QCOMPARE(opened, QStringList({"forensics", "privacy", "scam", "hidden_vpn", "secure_call"}));
    }

    void desktopResults_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subline");
        QTest::addColumn<QString>("proxyPill");
        QTest::newRow("no proxy")
            << Environment{} << "No active VPN or proxy found"
            << "No active VPN or proxy was found, but some checks aren’t available on this pc "
               "— see below."
            << "Not detected";
        QTest::newRow("proxy") << Environment{{"HTTPS_PROXY", "http://u:p@proxy.test:3128"}}
                               << "A VPN or proxy is active"
                               << "Your internet traffic is going through a system proxy."
                               << "Active · proxy.test:3128";
    }
    void desktopResults()
    {
        QFETCH(Environment, environment);
        auto *screen = vpnScreen(environment);
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(!screen->isChecking());
        QTEST(labelText(screen, "verdictHeadline"), "headline");
        QTEST(labelText(screen, "verdictSubline"), "subline");
        QVERIFY(texts(screen->findChild<QWidget *>("tunnelPill")).contains("Can’t check here"));
        QFETCH(QString, proxyPill);
        QVERIFY(texts(screen->findChild<QWidget *>("proxyPill")).contains(proxyPill));
        QCOMPARE(labelText(screen, "limitationsHeading"), QStringLiteral("What we can’t check on this pc"));
        QVERIFY(!screen->findChild<QWidget *>("vpnAppsCard"));
        QVERIFY(!texts(screen).join('\n').contains("u:p"));

        // No settings here: the hint shows, and "Check again" runs the check anew.
        auto *open = screen->findChild<BrandButton *>("openVpnSettings");
        QVERIFY(open);
        QTest::mouseClick(open, Qt::LeftButton);
        QTRY_VERIFY(screen->showsHint());
        QTRY_VERIFY(screen->findChild<QWidget *>("settingsHintBox"));
        auto *again = screen->findChild<BrandButton *>("checkAgain");
        QTest::mouseClick(again, Qt::LeftButton);
        QTRY_VERIFY(!screen->isChecking());
        QVERIFY(screen->findChild<QWidget *>("settingsHintBox"));
    }

    // A check that could not run says so in the unavailable state with its reason, never as a
    // verdict or a signal's state.
    void unavailableCheck_data()
    {
        QTest::addColumn<int>("platform");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("error");
        QTest::newRow("other system")
            << int(DetectorPlatform::other) << "This check isn’t available on this device." << QString();
        QTest::newRow("phone without its scan engine")
            << int(DetectorPlatform::android) << "This check isn’t available on this phone."
            << "The on-device scan engine is not part of this build";
    }
    void unavailableCheck()
    {
        QFETCH(int, platform);
        auto *screen = new HiddenVpnProxyScreen(VpnProxyDetector(DetectorPlatform(platform), {}));
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(!screen->isChecking());
        auto *state = screen->findChild<QWidget *>("verdictState");
        QVERIFY(state);
        QCOMPARE(state->property("viewState").toString(), QStringLiteral("unavailable"));
        QTEST(state->property("viewMessage").toString(), "reason");
        QVERIFY(!screen->findChild<QWidget *>("verdictHeadline"));
        QVERIFY(!screen->findChild<QWidget *>("signalsCard"));
        QVERIFY(screen->findChild<QWidget *>("limitationsCard"));
        QFETCH(QString, error);
        if (!error.isEmpty())
            QVERIFY(texts(screen).join('\n').contains(error));
    }

    void phoneSublines()
    {
        VpnProxyStatus status;
        status.verdict = RerouteVerdict::active;
        status.tunnel = TriState::yes;
        status.proxy = TriState::unknown;
        status.deviceLabel = "This phone";
        status.installedVpnApps = {{"com.nexwal.vpn", "Nexwal", true}};
        QCOMPARE(
            HiddenVpnProxyScreen::subline(status),
            QStringLiteral(
                "Your internet traffic is going through a VPN tunnel. This is most likely your Nexwal."));
        status.installedVpnApps << InstalledVpnApp{"com.wireguard.android", "WireGuard", false};
        QVERIFY(HiddenVpnProxyScreen::subline(status).endsWith(" It’s likely one of your VPN apps."));
        status.verdict = RerouteVerdict::clear;
        status.deviceLabel = "This iPhone";
        QCOMPARE(HiddenVpnProxyScreen::subline(status),
                 QStringLiteral("Nothing is sitting between this iphone and the internet right now."));
    }

    void secureCallOnTheDesktop()
    {
        auto *screen = new SecureCallScreen(SecureCallCheck(DetectorPlatform::windows));
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(!screen->isRunning());
        // Nothing could run here: the unavailable state with its reason, never a clean verdict.
        auto *state = screen->findChild<QWidget *>("postureState");
        QVERIFY(state);
        QCOMPARE(state->property("viewState").toString(), QStringLiteral("unavailable"));
        QCOMPARE(state->property("viewMessage").toString(),
                 QStringLiteral("Kavandor runs the device posture check on a phone, not on this platform."));
        QVERIFY(texts(state).contains(QStringLiteral("These checks need iPhone or Android")));
        QVERIFY(!screen->findChild<QWidget *>("postureHeadline"));
        QStringList titles;
        for (TextLabel *title : screen->findChildren<TextLabel *>("checkTitle"))
            titles << title->text();
        QCOMPARE(titles.size(), 7);
        QCOMPARE(titles.first(), QStringLiteral("Screen recording or mirroring"));
        QCOMPARE(titles.last(), QStringLiteral("Apps that can use the microphone"));
    }

    void secureCallOrderAndTexts()
    {
        using S = CallCheckStatus;
        const auto item = [](CallCheckId id, S status, std::optional<QString> severity = std::nullopt) {
            return SecureCallCheckItem{id, callCheckTitle(id), status, {}, {}, severity};
        };
        SecureCallPosture posture;
        posture.items = {item(CallCheckId::screenCapture, S::unavailable),
                         item(CallCheckId::accessibilityServices, S::clear),
                         item(CallCheckId::trafficProxy, S::warning, "medium"),
                         item(CallCheckId::hostileCerts, S::info),
                         item(CallCheckId::jailbreakRoot, S::error),
                         item(CallCheckId::appTampering, S::warning, "high")};
        QList<CallCheckId> order;
        for (const SecureCallCheckItem &sorted : SecureCallScreen::sorted(posture))
            order << sorted.id;
        QCOMPARE(order, QList<CallCheckId>({CallCheckId::appTampering, CallCheckId::trafficProxy,
                                            CallCheckId::jailbreakRoot, CallCheckId::hostileCerts,
                                            CallCheckId::accessibilityServices, CallCheckId::screenCapture}));
        QVERIFY(SecureCallScreen::subline(posture).startsWith("2 conditions below"));
        posture.items.removeLast();
        QVERIFY(SecureCallScreen::subline(posture).startsWith("1 condition below"));
        QCOMPARE(SecureCallScreen::findingsText({"a", "b", "c"}), QStringLiteral("a   ·   b   ·   c"));
        QCOMPARE(SecureCallScreen::findingsText({"a", "b", "c", "d", "e"}),
                 QStringLiteral("a   ·   b   ·   c   ·   +2 more"));
    }

    void renders()
    {
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            kav::test::renderScreenShots("shields", brightness, [] { return new ShieldsScreen; },
                                         {{"Your protection", "Spyware & Pegasus", "Secure call"}});
            kav::test::renderScreenShots(
                "hidden-vpn-proxy", brightness,
                [] {
                    return vpnScreen({{"ALL_PROXY", "socks5://10.0.0.2:1080"}});
                },
                {{"A VPN or proxy is active", "System proxy", "Manage or turn this off"}}, {}, 500);
            kav::test::renderScreenShots(
                "secure-call", brightness,
                [] { return new SecureCallScreen(SecureCallCheck(DetectorPlatform::windows)); },
                {{"These checks need iPhone or Android", "WHAT WE CHECKED ON THIS DEVICE"}, "unavailable"},
                {}, 500);
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }
};

QTEST_MAIN(TestShieldsScreens)
#include "tst_shields_screens.moc"
