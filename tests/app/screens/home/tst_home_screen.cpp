#include "support/await.h"

#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "platform/system_channel.h"
#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tabs.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "services/tallix/magic_link_deep_link.h"
#include "widgets/home/feature_drawer.h"
#include "widgets/home/home_header.h"

#include <kavengine/channels.h>

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kav::app;
using kav::engine::EventChannel;
using kav::engine::EventSink;
using kav::engine::MethodCall;
using kav::engine::MethodChannel;
using kav::engine::MethodResult;
using kav::engine::StreamHandler;

namespace {

QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The platform side of one test: the permission plug-in (statuses by name, "granted" unless set), the
// deep-link plug-in (initial link and a stream the test pushes links into) and, when asked for, a
// handler of the system channel.
class FakePlatform {
public:
    explicit FakePlatform(kav::engine::BinaryMessenger &messenger) : m_messenger(messenger)
    {
        MethodChannel(&messenger, QStringLiteral("kavandor/permissions"))
            .setMethodCallHandler([this](const MethodCall &call, MethodResult result) {
                if (call.method == QLatin1String("checkPermissionStatus")) {
                    const QString name =
                        call.arguments.toMap().value(QStringLiteral("permission")).toString();
                    ++statusQuestions;
                    result.success(statuses.value(name, QStringLiteral("granted")));
                } else if (call.method == QLatin1String("requestPermissions")) {
                    QVariantMap answer;
                    for (const QVariant &name :
                         call.arguments.toMap().value(QStringLiteral("permissions")).toList()) {
                        requested << name.toString();
                        answer.insert(name.toString(), QStringLiteral("granted"));
                    }
                    result.success(answer);
                } else {
                    result.notImplemented();
                }
            });
        MethodChannel(&messenger, QStringLiteral("kavandor/deep_links"))
            .setMethodCallHandler([this](const MethodCall &, MethodResult result) {
                result.success(initialLink.isEmpty() ? QVariant() : QVariant(initialLink));
            });
        StreamHandler links;
        links.onListen = [this](const QVariant &, std::shared_ptr<EventSink> sink) {
            linkSink = std::move(sink);
            return std::optional<kav::engine::PlatformException>();
        };
        links.onCancel = [this](const QVariant &) {
            linkSink.reset();
            return std::optional<kav::engine::PlatformException>();
        };
        EventChannel(&messenger, QStringLiteral("kavandor/deep_links/events")).setStreamHandler(links);
    }

    // Answers "checkRootAccess" with `reply` (a map or anything else), or with an error when
    // `fail` is set.
    void handleSystemChannel(const QVariant &reply, bool fail = false)
    {
        MethodChannel(&m_messenger, QString::fromLatin1(SystemChannel::kName))
            .setMethodCallHandler([reply, fail](const MethodCall &, MethodResult result) {
                if (fail)
                    result.error(QStringLiteral("ROOT_CHECK_FAILED"), QStringLiteral("probe failed"));
                else
                    result.success(reply);
            });
    }

    // Serves the location plug-in: a position source is there (location exists) or not.
    void handleGeolocation(bool enabled)
    {
        MethodChannel(&m_messenger, QStringLiteral("kavandor/geolocation"))
            .setMethodCallHandler([enabled](const MethodCall &call, MethodResult result) {
                if (call.method == QLatin1String("isLocationServiceEnabled"))
                    result.success(enabled);
                else
                    result.notImplemented();
            });
    }

    QHash<QString, QString> statuses;
    int statusQuestions = 0;
    QStringList requested;
    QString initialLink;
    std::shared_ptr<EventSink> linkSink;

private:
    kav::engine::BinaryMessenger &m_messenger;
};

// Everything a home screen needs, installed for one test. Members go in reverse order: the navigator
// (and the home screen in it) before the holders it reads, the messenger last.
struct Fixture {
    Fixture() : store(dir.filePath(QStringLiteral("prefs.json"))), platform(messenger)
    {
        PreferenceStore::setInstance(&store);
        setPlatformMessenger(&messenger);
        registry.add<SettingsProvider>(ProviderRegistry::construct<SettingsProvider>());
        registry.add<ProtectionStreakController>(
            ProviderRegistry::constructThenStart<ProtectionStreakController>(
                &ProtectionStreakController::load, "ProtectionStreakController.load"));
        registry.add<LastScanVerdictController>(
            ProviderRegistry::constructThenStart<LastScanVerdictController>(
                &LastScanVerdictController::load, "LastScanVerdictController.load"));
        navigator = std::make_unique<Navigator>();
        navigator->resize(800, 800);
    }
    ~Fixture()
    {
        navigator.reset();
        setPlatformMessenger(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    SettingsProvider &settings() { return registry.get<SettingsProvider>(); }

    void setMode(AppMode mode) { kav::test::await(settings().setAppMode(mode)); }

    // A home screen as the first page, shown; waits for its start-up checks.
    HomeScreen *makeHome(HomeHooks hooks = {})
    {
        home = new HomeScreen(registry, std::move(hooks));
        navigator->setHome(home);
        navigator->show();
        if (!home->startupChecksDone()) {
            QSignalSpy done(home, &HomeScreen::startupChecksFinished);
            done.wait(5000);
        }
        return home;
    }

    QStringList navLabels() const
    {
        QStringList labels;
        for (const NavItem &item : home->navBar()->items())
            labels << item.label;
        return labels;
    }

    void tapNav(int index)
    {
        QTest::mouseClick(home->navBar(), Qt::LeftButton, {}, home->navBar()->itemRect(index).center());
    }

    QTemporaryDir dir;
    PreferenceStore store;
    kav::engine::BinaryMessenger messenger;
    FakePlatform platform;
    ProviderRegistry registry;
    std::unique_ptr<Navigator> navigator;
    HomeScreen *home = nullptr;
};

// Every drawer entry with a screen, so that the drawer shows the whole table.
QList<DrawerEntry> allEntriesAvailable()
{
    QList<DrawerEntry> entries = featureDrawerEntries();
    for (DrawerEntry &entry : entries) {
        const QString title = entry.title;
        entry.screen = [title] {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("page:") + title);
            return page;
        };
    }
    return entries;
}

} // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { g_previousHandler = qInstallMessageHandler(captureLog); }
    void cleanupTestCase() { qInstallMessageHandler(g_previousHandler); }
    void init() { g_log.clear(); }

    void tabsByMode_data()
    {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("content");

        const QStringList guard{"Home", "Protect", "Scan", "Settings"};
        const QStringList pro{"Home", "Scan", "Intel", "Settings"};
        QTest::newRow("guard start") << AppMode::guard << HomeTabId::home << guard << HomeTabId::home
                                     << "emptyTab_home";
        QTest::newRow("pro start") << AppMode::pro << HomeTabId::home << pro << HomeTabId::home
                                   << "emptyTab_home";
        QTest::newRow("guard protect")
            << AppMode::guard << HomeTabId::protect << guard << HomeTabId::protect << "emptyTab_protect";
        QTest::newRow("guard lacks intel")
            << AppMode::guard << HomeTabId::intel << guard << HomeTabId::home << "emptyTab_home";
        QTest::newRow("pro lacks protect")
            << AppMode::pro << HomeTabId::protect << pro << HomeTabId::home << "emptyTab_home";
        QTest::newRow("pro scan") << AppMode::pro << HomeTabId::scan << pro << HomeTabId::scan
                                  << "emptyTab_scan";
        QTest::newRow("unknown id") << AppMode::pro << 9 << pro << HomeTabId::home << "emptyTab_home";
    }
    void tabsByMode()
    {
        QFETCH(AppMode, mode);
        QFETCH(int, selected);
        QFETCH(QStringList, labels);
        QFETCH(int, shown);
        QFETCH(QString, content);

        Fixture f;
        f.setMode(mode);
        HomeScreen *home = f.makeHome();
        home->selectTab(selected);

        QCOMPARE(f.navLabels(), labels);
        QCOMPARE(home->currentTab(), selected); // the selection itself is kept
        QCOMPARE(home->shownTab(), shown);
        QCOMPARE(home->navBar()->currentIndex(), homeTabIds(mode).indexOf(shown));
        QCOMPARE(home->tabContent()->objectName(), content);
        QVERIFY(home->header()->isVisible());
        QVERIFY(home->navBar()->isVisible());
    }

    // Content scrolled up passes under the floating header: above and beside the header only the
    // page shows, and below it the content fades in.
    void scrolledContentStaysBelowTheHeader()
    {
        Fixture f;
        HomeHooks hooks;
        hooks.guardHomePanel = [](HomeScreen &) -> QWidget * {
            // A long list of solid red rows, top padding under the header as the real panel has.
            auto *rows = new QWidget;
            auto *column = new QVBoxLayout(rows);
            column->setContentsMargins(20, 82, 20, 72);
            for (int i = 0; i < 20; ++i) {
                auto *row = new QWidget;
                row->setFixedHeight(80);
                row->setAutoFillBackground(true);
                QPalette palette = row->palette();
                palette.setColor(QPalette::Window, Qt::red);
                row->setPalette(palette);
                column->addWidget(row);
            }
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            scroll->setWidget(rows);
            return scroll;
        };
        HomeScreen *home = f.makeHome(std::move(hooks));
        auto *scroll = qobject_cast<QScrollArea *>(home->tabContent());
        if (!scroll)
            scroll = home->tabContent()->findChild<QScrollArea *>();
        QVERIFY(scroll);
        QScrollBar *bar = scroll->verticalScrollBar();
        QVERIFY(bar->maximum() > 200);
        bar->setValue(200);

        HeaderScrim *scrim = home->headerScrim();
        QVERIFY(scrim->isVisible());
        const QRect header = home->header()->geometry();
        QCOMPARE(scrim->geometry().top(), 0);
        QCOMPARE(scrim->geometry().bottom(), header.bottom() + HeaderScrim::kFade);
        QCOMPARE(scrim->geometry().left(), home->tabContent()->geometry().left());
        QCOMPARE(scrim->geometry().width(), home->tabContent()->geometry().width());
        const QObjectList &stack = home->children();
        QVERIFY(stack.indexOf(home->tabContent()) < stack.indexOf(scrim));
        QVERIFY(stack.indexOf(scrim) < stack.indexOf(home->header()));

        const QImage shot = home->grab().toImage();
        const QColor page = scrim->pageColor();
        for (const QPoint at :
             {QPoint(header.center().x(), 3), QPoint(header.left() - 6, header.center().y()),
              QPoint(header.right() + 6, header.bottom() - 2)}) {
            // The page, at most darkened a little by the header's shadow; none of the red rows.
            const QColor seen = shot.pixelColor(at * shot.devicePixelRatio());
            QVERIFY2(std::abs(seen.red() - page.red()) <= 10 && std::abs(seen.green() - page.green()) <= 10 &&
                         std::abs(seen.blue() - page.blue()) <= 10,
                     qPrintable(seen.name()));
        }
    }

    void tappingTheBarSelectsTabs()
    {
        Fixture f;
        HomeScreen *home = f.makeHome();
        QSignalSpy shown(home, &HomeScreen::shownTabChanged);

        const QStringList expected{"emptyTab_home", "emptyTab_protect", "emptyTab_scan", "emptyTab_settings"};
        for (int index : {1, 2, 3, 0}) {
            f.tapNav(index);
            QCOMPARE(home->navBar()->currentIndex(), index);
            QCOMPARE(home->tabContent()->objectName(), expected.at(index));
        }
        QCOMPARE(shown.count(), 4);
    }

    void switchingModeRebuildsTabs()
    {
        Fixture f;
        HomeScreen *home = f.makeHome();
        f.tapNav(1); // Protect
        QCOMPARE(home->tabContent()->objectName(), QStringLiteral("emptyTab_protect"));

        f.setMode(AppMode::pro);
        QCOMPARE(f.navLabels(), (QStringList{"Home", "Scan", "Intel", "Settings"}));
        QCOMPARE(home->shownTab(), HomeTabId::home);
        QCOMPARE(home->navBar()->currentIndex(), 0);
        QCOMPARE(home->tabContent()->objectName(), QStringLiteral("emptyTab_home"));

        // Intel takes the whole page; its home button brings the shell back.
        f.tapNav(2);
        QVERIFY(home->isIntelFullPage());
        QCOMPARE(home->tabContent()->objectName(), QStringLiteral("emptyTab_intel"));
        QVERIFY(!home->header()->isVisible());
        QVERIFY(!home->navBar()->isVisible());
        QCOMPARE(home->tabContent()->geometry(), home->rect());
        auto *intel = qobject_cast<GlassPage *>(home->tabContent());
        QVERIFY(intel && intel->backButton());
        QCOMPARE(intel->backButton()->iconName(), QStringLiteral("home"));
        QTest::mouseClick(intel->backButton(), Qt::LeftButton);
        QCOMPARE(home->shownTab(), HomeTabId::home);
        QVERIFY(home->header()->isVisible());
        QVERIFY(home->navBar()->isVisible());

        // Back to guard while Intel is selected: Home shows, highlighted.
        f.tapNav(2);
        QVERIFY(home->isIntelFullPage());
        f.setMode(AppMode::guard);
        QCOMPARE(f.navLabels(), (QStringList{"Home", "Protect", "Scan", "Settings"}));
        QCOMPARE(home->currentTab(), HomeTabId::intel);
        QCOMPARE(home->shownTab(), HomeTabId::home);
        QCOMPARE(home->navBar()->currentIndex(), 0);
        QVERIFY(home->navBar()->isVisible());
        QCOMPARE(home->tabContent()->objectName(), QStringLiteral("emptyTab_home"));
    }

    // Only the Home tab shows another screen in the other mode; a tab both modes offer keeps its page
    // across the switch.
    void modeSwitchRenewsOnlyTheHomeTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("renewed");
        QTest::addColumn<QString>("after");
        QTest::newRow("home") << HomeTabId::home << true << "securityCenter";
        QTest::newRow("scan") << HomeTabId::scan << false << "desktopSecurity";
        QTest::newRow("settings") << HomeTabId::settings << false << "settingsTab";
    }
    void modeSwitchRenewsOnlyTheHomeTab()
    {
        QFETCH(int, tab);
        QFETCH(bool, renewed);
        QFETCH(QString, after);

        auto named = [](const char *name) {
            return [name](HomeScreen &) -> QWidget * {
                auto *page = new QWidget;
                page->setObjectName(QString::fromLatin1(name));
                return page;
            };
        };
        Fixture f;
        HomeHooks hooks;
        hooks.guardHomePanel = named("guardHomePanel");
        hooks.securityCenter = named("securityCenter");
        hooks.desktopSecurity = named("desktopSecurity");
        hooks.settingsTab = named("settingsTab");
        HomeScreen *home = f.makeHome(hooks);
        home->selectTab(tab);
        QPointer<QWidget> before = home->tabContent();

        f.setMode(AppMode::pro);
        QCOMPARE(home->shownTab(), tab);
        QCOMPARE(home->navBar()->currentIndex(), homeTabIds(AppMode::pro).indexOf(tab));
        QCOMPARE(home->tabContent() != before.data(), renewed);
        QCOMPARE(home->tabContent()->objectName(), after);
        QVERIFY(home->tabContent()->isVisible());
        if (renewed) {
            QVERIFY(before && !before->isVisible()); // gone once the event loop turns
            QTRY_VERIFY(!before);
        }
    }

    // The breach tile asks to set up a watch only while none is there, shows the watch's figure once
    // there is one, and both are checked again when the tile's sheet closes.
    void breachGuardFollowsTheWatch()
    {
        Fixture f;
        std::optional<int> exposed;
        HomeHooks hooks;
        hooks.exposedAccounts = [&exposed](HomeScreen &) { return exposed; };
        hooks.guardSheets.insert(QStringLiteral("breach"), [] {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("breachSheet"));
            return page;
        });
        HomeScreen *home = f.makeHome(hooks);
        const auto breach = [home]() -> GuardStatus {
            for (const GuardStatus &status : home->guards().statuses())
                if (status.id == QLatin1String("breach"))
                    return status;
            return {};
        };
        QTRY_COMPARE(breach().state, GuardState::actionNeeded);
        QCOMPARE(breach().detail, QStringLiteral("Add your email to start watching"));

        exposed = 2; // an address was added in the sheet; two were found exposed
        home->onGuardTap(QStringLiteral("breach"));
        QWidget *sheet = nullptr;
        QTRY_VERIFY((sheet = f.navigator->findChild<QWidget *>(QStringLiteral("breachSheet"))) &&
                    sheet->isVisible());
        QCOMPARE(breach().state, GuardState::actionNeeded); // not checked while the sheet is up
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_COMPARE(breach().state, GuardState::active);
        QCOMPARE(breach().detail, QStringLiteral("2 account(s) exposed"));
    }

    // The Expert mode switch lies on the Settings tab: switching modes there leaves the page (and the
    // switch that was tapped) in place.
    void expertSwitchOnTheSettingsTab()
    {
        Fixture f;
        HomeHooks hooks;
        hooks.settingsTab = HomeHooks::standard(f.registry).settingsTab;
        HomeScreen *home = f.makeHome(hooks);
        f.tapNav(3);
        QCOMPARE(home->shownTab(), HomeTabId::settings);
        QPointer<QWidget> page = home->tabContent();
        QPointer<QWidget> expert = page->findChild<QWidget *>(QStringLiteral("expertModeSwitch"));
        QVERIFY(expert);

        QTest::mouseClick(expert, Qt::LeftButton, {}, expert->rect().center());
        QCOMPARE(f.settings().appMode(), AppMode::pro);
        QCOMPARE(f.navLabels(), (QStringList{"Home", "Scan", "Intel", "Settings"}));
        QCOMPARE(home->navBar()->currentIndex(), 3);
        QCOMPARE(home->tabContent(), page.data());
        QTest::qWait(10);
        QVERIFY(expert && expert->isVisible());

        QTest::mouseClick(expert, Qt::LeftButton, {}, expert->rect().center());
        QCOMPARE(f.settings().appMode(), AppMode::guard);
        QCOMPARE(home->tabContent(), page.data());
    }

    void drawerSectionsByMode_data()
    {
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("entries");
        QTest::newRow("guard") << AppMode::guard
                               << QStringList{"PROTECTION", "SECURITY", "IDENTITY & PRIVACY"} << 16;
        QTest::newRow("pro") << AppMode::pro
                             << QStringList{"PROTECTION", "SECURITY", "INTELLIGENCE", "IDENTITY & PRIVACY",
                                            "ENTERPRISE"}
                             << 34;
    }
    void drawerSectionsByMode()
    {
        QFETCH(AppMode, mode);
        QFETCH(QStringList, captions);
        QFETCH(int, entries);

        Fixture f;
        f.setMode(mode);
        HomeHooks hooks;
        hooks.drawerEntries = allEntriesAvailable();
        HomeScreen *home = f.makeHome(hooks);

        QVERIFY(!home->drawer()->isOpen());
        // The list is built when the drawer first opens, not with the shell.
        QVERIFY(!home->drawer()->findChild<FeatureDrawerPanel *>());
        QTest::mouseClick(home->header()->menuButton(), Qt::LeftButton);
        QVERIFY(home->drawer()->isOpen());
        QVERIFY(home->drawer()->isVisible());

        FeatureDrawerPanel *panel = home->drawer()->panel();
        QCOMPARE(home->drawer()->findChildren<FeatureDrawerPanel *>().size(), 1);
        QCOMPARE(panel->sectionCaptions(), captions);
        const QList<DrawerItem *> items = panel->items();
        QCOMPARE(items.size(), entries);
        QCOMPARE(items.first()->entry().title, QStringLiteral("Dashboard"));
        QCOMPARE(items.last()->entry().title, QStringLiteral("Settings"));

        // An entry closes the drawer and pushes its screen as a page; going back finds it closed.
        DrawerItem *sms = items.at(1);
        QCOMPARE(sms->entry().title, QStringLiteral("SMS Protection"));
        QTest::mouseClick(sms, Qt::LeftButton);
        QVERIFY(!home->drawer()->isOpen());
        QCOMPARE(f.navigator->routeCount(), 2);
        QCOMPARE(f.navigator->topRouteName(), QStringLiteral("SMS Protection"));
        QVERIFY(f.navigator->pop());
        QTRY_COMPARE(f.navigator->routeCount(), 1);
        QVERIFY(!home->drawer()->isOpen());

        // A second click while the drawer slides away opens nothing more.
        home->openDrawer();
        QTRY_COMPARE(home->drawer()->progress(), 1.0);
        DrawerItem *settings = panel->items().last();
        QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
        QVERIFY(settings->isVisible());
        QTest::mouseClick(settings, Qt::LeftButton, {}, settings->rect().center());
        QCOMPARE(f.navigator->routeCount(), 2);
        QCOMPARE(f.navigator->topRouteName(), QStringLiteral("Settings"));
    }

    // The drawer slides in and out every time, from wherever it stands, and at once when animations
    // are off.
    void drawerSlides()
    {
        Fixture f;
        HomeScreen *home = f.makeHome();
        FeatureDrawer *drawer = home->drawer();
        for (int round = 0; round < 2; ++round) {
            drawer->open();
            QVERIFY(drawer->isVisible());
            QVERIFY(drawer->progress() < 1.0);
            QTRY_COMPARE(drawer->progress(), 1.0);
            QCOMPARE(drawer->panel()->x(), 0);

            drawer->close();
            QVERIFY(drawer->isVisible());
            QVERIFY(drawer->progress() > 0.0);
            QTRY_VERIFY(!drawer->isVisible());
            QCOMPARE(drawer->progress(), 0.0);
            QVERIFY(drawer->panel()->geometry().right() < 0);
        }

        // Turned back on its way: it returns from where it stands.
        drawer->open();
        QTRY_VERIFY(drawer->progress() > 0.0);
        const qreal turned = drawer->progress();
        drawer->close();
        QCOMPARE(drawer->progress(), turned);
        QVERIFY(drawer->isVisible());
        QTRY_VERIFY(!drawer->isVisible());

        setAnimationsEnabled(false);
        drawer->open();
        QCOMPARE(drawer->progress(), 1.0);
        drawer->close();
        QCOMPARE(drawer->progress(), 0.0);
        QVERIFY(!drawer->isVisible());
        setAnimationsEnabled(true);
    }

    void drawerLeavesOutScreensNotBuilt()
    {
        Fixture f;
        f.setMode(AppMode::pro);
        HomeHooks hooks;
        hooks.drawerEntries = featureDrawerEntries();
        QCOMPARE(hooks.drawerEntries.size(), 34);
        for (DrawerEntry &entry : hooks.drawerEntries)
            entry.screen = {}; // whatever this build has wired in already
        hooks.drawerEntries[2].screen = [] { return new QWidget; }; // URL Protection only
        HomeScreen *home = f.makeHome(hooks);
        home->openDrawer();

        FeatureDrawerPanel *panel = home->drawer()->panel();
        QCOMPARE(panel->items().size(), 1);
        QCOMPARE(panel->items().first()->entry().title, QStringLiteral("URL Protection"));
        QCOMPARE(panel->sectionCaptions(), QStringList{"PROTECTION"});

        // A barrier tap closes the drawer without opening anything.
        QTest::mouseClick(home->drawer(), Qt::LeftButton, {}, QPoint(home->width() - 10, home->height() / 2));
        QVERIFY(!home->drawer()->isOpen());
        QCOMPARE(f.navigator->routeCount(), 1);
    }

    // The coverage is taken over what exists here. Phone state and SMS never exist on this desktop
    // (the plug-in's "granted" for them is not counted), location only with a position source, and
    // access only where the probe exists (a failing probe exists; one nobody serves does not).
    void systemAccessProbe_data()
    {
        QTest::addColumn<int>("handler"); // 0 none, 1 error, 2 answer
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("position");     // 0 no location plug-in, 1 no source, 2 a source
        QTest::addColumn<QString>("location"); // the plug-in's answer for location
        QTest::addColumn<bool>("hasRoot");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("capability");

        const QVariant shell = QVariantMap{{"hasRoot", false}, {"method", "Shell"}};
        const QVariant root = QVariantMap{{"hasRoot", true}, {"method", "Magisk"}};
        // Nothing but the base exists: all of it held.
        QTest::newRow("no handler") << 0 << QVariant() << 0 << "granted" << false << "Standard" << 100.0;
        QTest::newRow("handler error") << 1 << QVariant() << 0 << "granted" << false << "Standard" << 70.0;
        QTest::newRow("not a map") << 2 << QVariant(QStringLiteral("root")) << 0 << "granted" << false
                                   << "Standard" << 70.0;
        QTest::newRow("shell") << 2 << shell << 0 << "granted" << false << "Shell" << 90.0;
        QTest::newRow("root") << 2 << root << 0 << "granted" << true << "Magisk" << 100.0;
        QTest::newRow("empty map") << 2 << QVariant(QVariantMap{}) << 0 << "granted" << false << "Standard"
                                   << 70.0;
        QTest::newRow("no position source, location refused")
            << 0 << QVariant() << 1 << "denied" << false << "Standard" << 100.0;
        QTest::newRow("position source, location held")
            << 0 << QVariant() << 2 << "granted" << false << "Standard" << 100.0;
        QTest::newRow("position source, location refused")
            << 0 << QVariant() << 2 << "denied" << false << "Standard" << 88.0; // 35 of 40
        QTest::newRow("position source, location refused, shell")
            << 2 << shell << 2 << "denied" << false << "Shell" << 82.0; // 45 of 55
    }
    void systemAccessProbe()
    {
        QFETCH(int, handler);
        QFETCH(QVariant, reply);
        QFETCH(int, position);
        QFETCH(QString, location);
        QFETCH(bool, hasRoot);
        QFETCH(QString, method);
        QFETCH(double, capability);

        Fixture f;
        if (handler > 0)
            f.platform.handleSystemChannel(reply, handler == 1);
        if (position > 0)
            f.platform.handleGeolocation(position == 2);
        f.platform.statuses.insert(QStringLiteral("location"), location);
        HomeScreen *home = f.makeHome();
        QVERIFY(home->startupChecksDone());
        QCOMPARE(home->hasRoot(), hasRoot);
        QCOMPARE(home->accessMethod(), method);
        QCOMPARE(home->detectionCapability(), capability);
        QCOMPARE(home->missingScanPermissions(), QStringList()); // nothing the check needs exists here
        QCOMPARE(g_log.contains("[Kavandor] Access method detected: " + method), method != "Standard");
    }

    void failedProbeKeepsRootButResetsMethod()
    {
        Fixture f;
        f.platform.handleSystemChannel(QVariantMap{{"hasRoot", true}, {"method", "AppProcess"}});
        HomeScreen *home = f.makeHome();
        QVERIFY(home->hasRoot());

        MethodChannel(&f.messenger, QString::fromLatin1(SystemChannel::kName)).setMethodCallHandler({});
        kav::test::await(home->checkSystemAccess());
        QVERIFY(home->hasRoot());
        QCOMPARE(home->accessMethod(), QStringLiteral("Standard"));
    }

    void magicLinks()
    {
        Fixture f;
        f.platform.initialLink = QStringLiteral("kavandor://login?code=start-code");
        QStringList codes;
        bool signedIn = false;
        HomeHooks hooks;
        hooks.isSignedIn = [&signedIn](HomeScreen &) { return signedIn; };
        hooks.verifyMagicCode = [&codes](HomeScreen &, QString code) -> QCoro::Task<std::optional<bool>> {
            codes << code;
            co_return code != QLatin1String("bad");
        };
        HomeScreen *home = f.makeHome(hooks);
        QTRY_VERIFY(f.platform.linkSink);
        QCOMPARE(codes, QStringList{"start-code"});
        QTRY_COMPARE(f.navigator->snackBars()->currentText(), QStringLiteral("Signed in"));

        // A sign-in returns to the first page. Not sign-in links: other scheme, no login, no code.
        f.navigator->push(new QWidget, QStringLiteral("detail"));
        QCOMPARE(f.navigator->routeCount(), 2);
        f.platform.linkSink->success(QStringLiteral("https://login?code=web"));
        f.platform.linkSink->success(QStringLiteral("kavandor://settings?code=other"));
        f.platform.linkSink->success(QStringLiteral("kavandor://login?token=nope"));
        f.platform.linkSink->success(QStringLiteral("kavandor://login?code=%20s3cr%2Bt+x%20"));
        QTRY_COMPARE(codes.size(), 2);
        QCOMPARE(codes.last(), QStringLiteral("s3cr+t x"));
        QTRY_COMPARE(f.navigator->routeCount(), 1);

        // A refused code leaves the pages as they are.
        f.navigator->push(new QWidget, QStringLiteral("detail"));

        f.navigator->hideCurrentSnackBar();
        f.platform.linkSink->success(QStringLiteral("kavandor://login?code=bad"));
        QTRY_COMPARE(codes.size(), 3);
        QTRY_VERIFY(f.navigator->snackBars()->currentText() ==
                        QStringLiteral("That sign-in link is invalid or expired") ||
                    f.navigator->snackBars()->pendingCount() > 0);
        QCOMPARE(f.navigator->routeCount(), 2);

        // Signed in: codes are ignored.
        signedIn = true;
        f.platform.linkSink->success(QStringLiteral("kavandor://login?code=later"));
        QSignalSpy settle(home, &HomeScreen::systemAccessChecked);
        settle.wait(100);
        QCOMPARE(codes.size(), 3);

        // Stream errors are logged; no code ever reaches the log.
        f.platform.linkSink->error(QStringLiteral("BROKEN"), QStringLiteral("stream broke"));
        QTRY_VERIFY(g_log.filter(QStringLiteral("[Kavandor] deep link stream error: ")).size() == 1);
        for (const QString code : {"start-code", "s3cr+t x", "bad", "later"})
            QVERIFY2(g_log.filter(code).isEmpty(), qPrintable(g_log.filter(code).join('\n')));

        // Leaving the tree ends the subscription.
        f.navigator->setHome(new QWidget);
        QTRY_VERIFY(!f.platform.linkSink);
    }

    void foregroundRefreshesPermissions()
    {
        Fixture f;
        f.platform.handleSystemChannel(QVariantMap{}); // standard access
        f.platform.handleGeolocation(true);            // location exists here
        for (const char *name : {"phone", "sms", "location", "notification"})
            f.platform.statuses.insert(QString::fromLatin1(name), QStringLiteral("denied"));
        HomeScreen *home = f.makeHome();
        QCOMPARE(home->detectionCapability(), 64.0); // 35 of 55: phone state and SMS do not exist here
        QCOMPARE(home->coverageShieldColor(), AppColors::amberInk());
        QCOMPARE(home->header()->shieldAction()->currentColor(), AppColors::amberInk());

        f.platform.statuses.clear(); // everything granted from now on
        const int asked = f.platform.statusQuestions;
        QSignalSpy refreshed(home, &HomeScreen::permissionsRefreshed);
        QSignalSpy guards(&home->guards(), &GuardStatusController::changed);

        // Other states are ignored.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationHidden);
        QVERIFY(!refreshed.wait(100));
        QCOMPARE(f.platform.statusQuestions, asked);

        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QVERIFY(refreshed.wait(5000));
        QCOMPARE(home->detectionCapability(), 73.0); // 40 of 55
        QCOMPARE(home->header()->shieldAction()->currentColor(), AppColors::amberInk());
        QTRY_VERIFY(guards.count() >= 1); // the guard tiles are re-checked as well
    }

    void firstAutomaticCheck_data()
    {
        QTest::addColumn<bool>("withDeviceCheck");
        QTest::addColumn<AppMode>("mode");
        QTest::addColumn<bool>("primed");
        QTest::addColumn<bool>("alreadyDone");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<bool>("doneAfter");

        QTest::newRow("runs once coverage is known")
            << true << AppMode::guard << true << false << true << true;
        QTest::newRow("no device check: stays pending")
            << false << AppMode::guard << true << false << false << false;
        QTest::newRow("pro mode") << true << AppMode::pro << true << false << false << false;
        QTest::newRow("not primed") << true << AppMode::guard << false << false << false << false;
        QTest::newRow("already done") << true << AppMode::guard << true << true << false << true;
    }
    void firstAutomaticCheck()
    {
        QFETCH(bool, withDeviceCheck);
        QFETCH(AppMode, mode);
        QFETCH(bool, primed);
        QFETCH(bool, alreadyDone);
        QFETCH(bool, runs);
        QFETCH(bool, doneAfter);

        Fixture f;
        f.setMode(mode);
        if (primed)
            kav::test::await(f.settings().completePriming());
        if (alreadyDone)
            kav::test::await(f.settings().markFirstCheckDone());

        QList<double> seen;
        HomeHooks hooks;
        if (withDeviceCheck) {
            hooks.runDeviceCheck = [&seen](HomeScreen &home) -> QCoro::Task<> {
                seen << home.detectionCapability();
                co_return;
            };
        }
        HomeScreen *home = f.makeHome(hooks);
        QTRY_VERIFY(home->startupChecksDone());
        QSignalSpy settle(home, &HomeScreen::systemAccessChecked);
        settle.wait(100); // the first frame has passed

        QCOMPARE(seen.size(), runs ? 1 : 0);
        if (runs)
            QCOMPARE(seen.first(), 100.0); // never the initial 0
        QCOMPARE(f.settings().firstCheckDone(), doneAfter);
        QCOMPARE(f.store.getBool(QStringLiteral("first_check_done")).value_or(false), doneAfter);
    }

    void guardAndFactorTaps_data()
    {
        QTest::addColumn<bool>("factor");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("scans");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("requestsAlerts");

        QTest::newRow("spyware watch") << false << "spyware_watch" << true << HomeTabId::home << false;
        QTest::newRow("malware scan") << false << "malware_scan" << true << HomeTabId::home << false;
        QTest::newRow("alerts") << false << "alerts" << false << HomeTabId::home << true;
        QTest::newRow("firewall sheet not built") << false << "firewall" << false << HomeTabId::home << false;
        QTest::newRow("unknown guard") << false << "unknown" << false << HomeTabId::protect << false;
        QTest::newRow("run check") << true << "run_check" << true << HomeTabId::home << false;
        QTest::newRow("resolve threats") << true << "resolve_threats" << true << HomeTabId::home << false;
        QTest::newRow("review apps") << true << "review_apps" << true << HomeTabId::home << false;
        QTest::newRow("enable alerts") << true << "enable_alerts" << false << HomeTabId::home << true;
        QTest::newRow("other factor") << true << "secure_wifi" << false << HomeTabId::protect << false;
    }
    void guardAndFactorTaps()
    {
        QFETCH(bool, factor);
        QFETCH(QString, id);
        QFETCH(bool, scans);
        QFETCH(int, tab);
        QFETCH(bool, requestsAlerts);

        Fixture f;
        int scansStarted = 0;
        HomeHooks hooks;
        hooks.runDeviceCheck = [&scansStarted](HomeScreen &) -> QCoro::Task<> {
            ++scansStarted;
            co_return;
        };
        HomeScreen *home = f.makeHome(hooks);
        QTRY_VERIFY(home->startupChecksDone());
        QSignalSpy settle(home, &HomeScreen::systemAccessChecked);
        settle.wait(50);
        const int before = scansStarted;

        if (factor)
            home->onFactorTap(id);
        else
            home->onGuardTap(id);
        if (requestsAlerts)
            QTRY_COMPARE(f.platform.requested, QStringList{"notification"});
        QCOMPARE(scansStarted - before, scans ? 1 : 0);
        QCOMPARE(home->shownTab(), tab);
        QCOMPARE(f.navigator->routeCount(), 1);
    }

    void aboutSheet()
    {
        Fixture f;
        HomeScreen *home = f.makeHome();
        QTest::mouseClick(home->header()->aboutAction(), Qt::LeftButton);
        QCOMPARE(f.navigator->routeCount(), 2);
        QCOMPARE(f.navigator->topRouteKind(), RouteKind::Sheet);
        auto *about = f.navigator->topRouteWidget()->findChild<QWidget *>(QStringLiteral("aboutSheet"));
        QVERIFY(about);
        auto *text = about->findChild<BrandTextLabel *>(QStringLiteral("aboutText"));
        QVERIFY(text);
        QVERIFY(text->plainText().startsWith("Kavandor - Advanced Spyware Defense\n\nFinds and removes"));
        QVERIFY(text->plainText().endsWith("\n\nYour privacy and security are our priority."));
        QVERIFY(about->findChild<ProductIcon *>());
        auto *route = qobject_cast<SheetRoute *>(f.navigator->topRouteWidget());
        QVERIFY(route && route->heightFactor());
        QCOMPARE(*route->heightFactor(), 0.7);
        auto *panel = qobject_cast<SheetPanel *>(about);
        QVERIFY(panel && !panel->secondaryButton());
        auto *close = qobject_cast<BrandButton *>(panel->primaryButton());
        QVERIFY(close);
        QCOMPARE(close->label(), QStringLiteral("Close"));
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
        QTRY_COMPARE(f.navigator->routeCount(), 1);
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
