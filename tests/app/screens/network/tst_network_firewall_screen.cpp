// The network firewall screen on a host without the native engine: the unavailable state with its
// reason, the shield that says why it cannot switch, rules kept but not enforced, the quick block of a domain
// from the keyboard, switching and removing a rule, the time and byte texts, and renders of every tab in both
// themes.
#include "core/clock.h"
#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "platform/firewall_channel.h"
#include "platform/missing_channel.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/text_label.h"
#include "providers/network_firewall_provider.h"
#include "screens/network/network_firewall_screen.h"
#include "services/security/network_firewall_service.h"
#include "support/screen_shots.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/channels.h>
#include <kavengine/messenger.h>

#include <QLineEdit>

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace kav::app;

namespace {

QString shown(QWidget *root, const QString &name)
{
    auto *label = root->findChild<TextLabel *>(name);
    return label ? label->text() : QString();
}

bool visible(QWidget *root, const char *name)
{
    const QList<QWidget *> found = root->findChildren<QWidget *>(QLatin1String(name));
    return std::any_of(found.cbegin(), found.cend(), [root](QWidget *w) { return w->isVisibleTo(root); });
}

// The states and messages of the state views `root` shows now, without repeats.
QStringList visibleStates(QWidget *root, const char *property = "viewState")
{
    QStringList states;
    for (QWidget *view : root->findChildren<QWidget *>()) {
        const QVariant state = view->property(property);
        if (state.isValid() && view->isVisibleTo(root) && !states.contains(state.toString()))
            states << state.toString();
    }
    return states;
}

QStringList visibleMessages(QWidget *root)
{
    return visibleStates(root, "viewMessage");
}

} // namespace

class TestNetworkFirewallScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<Navigator> m_navigator;
    kav::engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<PreferenceStore>(m_dir->filePath("prefs.json"));
        m_clock = std::make_unique<ManualClock>();
        PreferenceStore::setInstance(m_prefs.get());
        Clock::setInstance(m_clock.get());
        setPlatformMessenger(&m_messenger);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setPlatformMessenger(nullptr);
        Clock::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_clock.reset();
        m_dir.reset();
    }

    void texts()
    {
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
        const QList<QPair<qint64, QString>> ages{{-30, "Just now"},    {59, "Just now"},
                                                 {61 * 60, "1h ago"},  {90, "1m ago"},
                                                 {59 * 60, "59m ago"}, {(23 * 60 + 59) * 60, "23h ago"},
                                                 {24 * 3600, "1d ago"}};
        for (const auto &[seconds, text] : ages)
            QCOMPARE(NetworkFirewallScreen::formatTime(now.addSecs(-seconds), now), text);
        const QList<QPair<qint64, QString>> sizes{{1023, "1023 B"},
                                                  {1024, "1.0 KB"},
                                                  {1048575, "1024.0 KB"},
                                                  {1048576, "1.0 MB"},
                                                  {1073741824, "1.0 GB"}};
        for (const auto &[bytes, text] : sizes)
            QCOMPARE(NetworkFirewallScreen::formatBytes(bytes), text);
    }

    // No engine here: the screen says so instead of showing a switchable firewall, the shield says why
    // it cannot switch, and rules are kept but marked as not enforced.
    void worksWithoutEngine()
    {
        NetworkFirewallProvider provider;
        auto *screen = new NetworkFirewallScreen(provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        // The user reads what does not run and why; the channel's name stays in the debug log.
        const QString reason = missingChannelReason(FirewallChannel::kName);
        QTRY_VERIFY(provider.engineState().isUnavailable());
        QTRY_COMPARE(visibleStates(screen), QStringList{"unavailable"});
        QCOMPARE(visibleMessages(screen), QStringList{reason});
        QVERIFY(!reason.contains(QLatin1String(FirewallChannel::kName)));
        QVERIFY(!visible(screen, "firewallSwitch"));
        QVERIFY(!visible(screen, "count_Blocked"));

        // The shield does not pretend: it says why, and the firewall stays off.
        auto *shield = screen->tabPage()->findChild<Pressable *>("firewallToggleAction");
        QVERIFY(shield);
        QTest::mouseClick(shield, Qt::LeftButton);
        QTRY_COMPARE(m_navigator->snackBars()->currentText(), reason);
        QVERIFY(!provider.isEnabled());

        // Rules: block a domain from the keyboard; an empty field adds nothing.
        screen->tabPage()->animateToTab(2);
        auto *quick = screen->findChild<GlassCard *>("blockDomainButton");
        QVERIFY(quick);
        quick->setFocus(Qt::TabFocusReason);
        QTest::keyClick(quick, Qt::Key_Space);
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QLineEdit *field = nullptr;
        QTRY_VERIFY((field = m_navigator->findChild<QLineEdit *>("blockField")));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(m_navigator->routeCount(), 2);
        QVERIFY(provider.rules().isEmpty());
        QTest::keyClicks(field, "corp.test");
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
        QCOMPARE(provider.rules().size(), 1);
        QCOMPARE(provider.rules().first().name, QStringLiteral("Block corp.test"));
        QCOMPARE(provider.rules().first().type, RuleType::domain);
        // Kept, but not active: nothing enforces it.
        QTRY_VERIFY(visible(screen, "ruleNotEnforced"));
        QCOMPARE(provider.stats().activeRules, 0);
        QCOMPARE(provider.unenforcedRules(), 1);
        QVERIFY(!kav::app::textWithin(screen).contains("Active", Qt::CaseInsensitive));

        // Switch the rule off, then remove it.
        auto *ruleSwitch = screen->findChild<SettingsSwitch *>("ruleSwitch");
        QVERIFY(ruleSwitch);
        QTest::mouseClick(ruleSwitch, Qt::LeftButton);
        QTRY_VERIFY(!provider.rules().first().isEnabled);
        QCOMPARE(provider.unenforcedRules(), 0);
        auto *remove = screen->findChild<Pressable *>("removeRule");
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(provider.rules().isEmpty());
        // The stored rules follow every change.
        QCOMPARE(m_prefs->getString("firewall_rules"), QStringLiteral("[]"));
    }

    // With an engine: connections fill the lists, and "Allow" on an alert unblocks its domain only.
    void withEngine()
    {
        using namespace kav::engine;
        m_prefs->setStringList("firewall_user_blocked_domains", {"bad.test"});
        MethodChannel(&m_messenger, "com.nexwal.kavandor/firewall")
            .setMethodCallHandler([](const MethodCall &, MethodResult result) { result.success(); });
        std::shared_ptr<EventSink> sink;
        StreamHandler events;
        events.onListen = [&sink](const QVariant &, std::shared_ptr<EventSink> s) {
            sink = std::move(s);
            return std::optional<PlatformException>();
        };
        events.onCancel = [](const QVariant &) { return std::optional<PlatformException>(); };
        EventChannel(&m_messenger, "com.nexwal.kavandor/firewall_events").setStreamHandler(events);

        NetworkFirewallProvider provider;
        auto *screen = new NetworkFirewallScreen(provider);
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY(!provider.isLoading() && !shown(screen, "firewallStatusTitle").isEmpty());
        QTest::mouseClick(screen->findChild<SettingsSwitch *>("firewallSwitch"), Qt::LeftButton);
        QTRY_COMPARE(shown(screen, "firewallStatusTitle"), QStringLiteral("Firewall Active"));
        QCOMPARE(provider.engineState(), (FirewallEngineState{FirewallEngineStatus::available, {}}));
        // With an engine a rule is active and carries no "not enforced" mark.
        provider.addRule("Block x.test", "x.test", RuleType::domain);
        QTRY_COMPARE(shown(screen, "count_Rules"), QStringLiteral("1"));
        QVERIFY(!screen->findChild<QWidget *>("ruleNotEnforced"));
        QTRY_VERIFY(sink);
        sink->success(
            QVariantMap{{"app_id", "org.app"}, {"remote_domain", "cdn.bad.test"}, {"remote_port", 443}});
        sink->success(
            QVariantMap{{"app_id", "org.app"}, {"remote_address", "192.0.2.7"}, {"bytes_in", 2048}});
        QTRY_COMPARE(shown(screen, "count_Blocked"), QStringLiteral("1"));
        QCOMPARE(shown(screen, "count_Allowed"), QStringLiteral("1"));
        screen->tabPage()->animateToTab(1);
        auto *allow = screen->findChild<BrandButton *>("allowButton");
        QVERIFY(allow);
        QTest::mouseClick(allow, Qt::LeftButton);
        QTRY_VERIFY(!provider.service().ruleBook().isDomainBlocked("cdn.bad.test"));
        QCOMPARE(provider.alerts().size(), 1); // the alert stays
        provider.blockApp("org.app");
        QVERIFY(!provider.appProfiles().first().isAllowed);
        screen->tabPage()->animateToTab(3);
        QTRY_VERIFY(screen->findChild<QWidget *>("appMenu_org.app"));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                "network-firewall-alerts", brightness,
                [&provider] { return new NetworkFirewallScreen(provider); },
                [](QWidget *screen) {
                    QTest::qWait(100);
                    static_cast<NetworkFirewallScreen *>(screen)->tabPage()->animateToTab(1);
                },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
        MethodChannel(&m_messenger, "com.nexwal.kavandor/firewall").setMethodCallHandler({});
        EventChannel(&m_messenger, "com.nexwal.kavandor/firewall_events").setStreamHandler(std::nullopt);
    }

    void renders()
    {
        NetworkFirewallProvider provider;
        provider.addRule("Block ads.example", "ads.example", RuleType::domain);
        provider.addRule("Block 10.0.0.9", "10.0.0.9", RuleType::ip);
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            for (int tab = 0; tab < 4; ++tab) {
                kav::test::renderScreenShots(
                    QStringLiteral("network-firewall-tab%1").arg(tab), brightness,
                    [&provider] { return new NetworkFirewallScreen(provider); },
                    {tab == 2
                         ? QStringList{"Block ads.example", "Not enforced", "Rules are kept but not enforced"}
                         : QStringList{"Not available on this system", "has no firewall engine"},
                     "unavailable"},
                    [tab, &provider](QWidget *screen) {
                        QTRY_VERIFY(provider.engineState().isUnavailable() && !provider.isLoading());
                        static_cast<NetworkFirewallScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
            }
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }
};

QTEST_MAIN(TestNetworkFirewallScreen)
#include "tst_network_firewall_screen.moc"
