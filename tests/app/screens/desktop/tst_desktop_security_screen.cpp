// The desktop security screen over fake Windows tools, the fixture drive and a fake backend: a scan
// fills the Persistence tab, exporting needs a scan, the quarantine tab lists what the folder holds,
// the Firewall tab reads the server rules once, and every tab renders in both themes.
#include "../../services/desktop/desktop_tools.h"

#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "presentation/kit/form.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/text_label.h"
#include "providers/desktop_security_provider.h"
#include "providers/host_firewall_provider.h"
#include "screens/desktop/desktop_security_screen.h"
#include "screens/desktop/firewall_tab.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/linux_host.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/fake_tools.h"
#include "support/fit_checks.h"
#include "support/screen_shots.h"

#include <kavengine/channels.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace kav::app;
using kav::test::await;

namespace {

// The texts of the wrapped and the one-line labels under `root`.
QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const BrandTextLabel *label : root->findChildren<BrandTextLabel *>())
        texts.append(label->plainText());
    for (const TextLabel *label : root->findChildren<TextLabel *>())
        texts.append(label->text());
    return texts;
}

// The label under `root` showing `text`, wrapped or on one line.
QWidget *labelShowing(const QWidget *root, const QString &text)
{
    for (BrandTextLabel *label : root->findChildren<BrandTextLabel *>())
        if (label->plainText() == text)
            return label;
    for (TextLabel *label : root->findChildren<TextLabel *>())
        if (label->text() == text)
            return label;
    return nullptr;
}

BrandButton *buttonLabelled(const QWidget *root, const QString &label)
{
    for (BrandButton *button : root->findChildren<BrandButton *>())
        if (button->label() == label && button->isVisible())
            return button;
    return nullptr;
}

// The URL-launcher plug-in: every link opens; records the links it was asked to open. (The fake
// channel handler's name is taken by the fake backend's handler type here.)
struct FakeLauncher {
    kav::engine::MethodChannel channel;
    QStringList launched;

    explicit FakeLauncher(kav::engine::BinaryMessenger *messenger)
        : channel(messenger, QStringLiteral("kavandor/url_launcher"))
    {
        channel.setMethodCallHandler(
            [this](const kav::engine::MethodCall &call, kav::engine::MethodResult result) {
                if (call.method == QLatin1String("launch"))
                    launched << call.arguments.toMap().value(QStringLiteral("url")).toString();
                result.success(true);
            });
    }
    ~FakeLauncher() { channel.setMethodCallHandler({}); }
};

} // namespace

class TestDesktopSecurityScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadListsBackendItems();
    void loadErrorNamesTheFailedLists_data();
    void loadErrorNamesTheFailedLists();
    void firewallTabReadsTheRulesOnce();
    void scanFillsPersistenceAndExports();
    void scanThatCannotRunHereIsUnavailable();
    void openingUsesTheScanOfTheLastHour();
    void exportOffersToOpenTheFolder();
    void quarantineTabListsTheFolder();
    void quarantineLocationIsAField();
    void quarantineAndRestoreFromTheScreen();
    void persistenceDetailsFitOrScroll_data();
    void persistenceDetailsFitOrScroll();
    void smallestWindow();
    void searchNarrowsTheConnections_data();
    void searchNarrowsTheConnections();
    void renders_data();
    void renders();

private:
    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::deferred};
    std::unique_ptr<kav::test::FakeTools> m_tools;
    QTemporaryDir m_home;
    std::unique_ptr<WindowsHost> m_host;
    std::unique_ptr<DesktopSecurityProvider> m_provider;
};

void TestDesktopSecurityScreen::initTestCase()
{
    kav::test::loadAppAssets();
}

void TestDesktopSecurityScreen::init()
{
    m_fixture.setUp();
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/desktop/persistence"),
                           kav::test::FakeResponse::json(
                               QJsonObject{{"items", QJsonArray{QJsonObject{{"id", "b-1"},
                                                                            {"name", "Backend Entry"},
                                                                            {"type", "Registry Run Key"},
                                                                            {"risk_level", "high"}}}}}));
    PreferenceStore::instance().setBool(DesktopScanConfig::kAutoStartupKey, false);
    PreferenceStore::instance().setBool(DesktopScanConfig::kHashVerifyKey, false);
    m_tools = std::make_unique<kav::test::FakeTools>();
    kav::test::installRecordedTools(*m_tools);
    QDir(m_home.path()).removeRecursively();
    QDir().mkpath(m_home.path());
    m_host = std::make_unique<WindowsHost>();
    kav::test::useFixtureDrive(*m_host);
    m_host->setVariable(QStringLiteral("HOME"), m_home.path());
    WindowsHost::setInstance(m_host.get());
    // The screen is checked over the recorded Windows tools and fixture drive on any system.
    setHostSystem(HostSystem::Windows);
    m_provider = std::make_unique<DesktopSecurityProvider>();
}

void TestDesktopSecurityScreen::cleanup()
{
    m_provider.reset();
    WindowsHost::setInstance(nullptr);
    setHostSystem(std::nullopt);
    m_tools.reset();
    m_fixture.tearDown();
}

void TestDesktopSecurityScreen::loadListsBackendItems()
{
    DesktopSecurityScreen screen(*m_provider, true);
    QTRY_VERIFY(!screen.isLoading());
    QCOMPARE(screen.persistenceItems().size(), 1);
    QVERIFY(screen.persistenceItems().at(0).isSuspicious());
    QVERIFY(!m_provider->hostNetworkConnections().isEmpty());
    QCOMPARE(m_provider->hostBrowserExtensions()->total, 1);

    // A backend entry is never handed to the Windows tools.
    await(m_provider->disableItem(
        DesktopPersistenceItem{.id = QStringLiteral("b-1"), .type = QStringLiteral("registryRunKey")}));
    QVERIFY(m_tools->invocations(QStringLiteral("reg")).isEmpty());

    screen.exportResults();
    QCOMPARE(screen.lastMessage(), DesktopSecurityScreen::kNothingToExport);
}

void TestDesktopSecurityScreen::loadErrorNamesTheFailedLists_data()
{
    QTest::addColumn<bool>("persistenceFails");
    QTest::addColumn<bool>("rulesFail");
    QTest::addColumn<QString>("error"); // empty: none
    const QString persistence = QStringLiteral("persistence: ApiError(400): persistence store offline");
    const QString rules = QStringLiteral("firewall: ApiError(403): rules not shared with this device");
    const QString lead = QStringLiteral("Failed to load desktop security data \u2014 ");
    QTest::newRow("both read") << false << false << QString();
    QTest::newRow("rules fail") << false << true << lead + rules;
    QTest::newRow("both fail") << true << true << lead + persistence + QStringLiteral("; ") + rules;
}

void TestDesktopSecurityScreen::loadErrorNamesTheFailedLists()
{
    QFETCH(bool, persistenceFails);
    QFETCH(bool, rulesFail);
    QFETCH(QString, error);
    if (persistenceFails)
        m_fixture.backend().on(
            "GET", QStringLiteral("/api/v1/desktop/persistence"),
            kav::test::FakeResponse::json(QJsonObject{{"message", "persistence store offline"}}, 400));
    m_fixture.backend().on(
        "GET", QStringLiteral("/api/v1/desktop/firewall"),
        rulesFail
            ? kav::test::FakeResponse::json(QJsonObject{{"message", "rules not shared with this device"}},
                                            403)
            : kav::test::FakeResponse::json(QJsonObject{
                  {"rules",
                   QJsonArray{QJsonObject{{"id", "r-1"}, {"name", "Block telnet"}, {"action", "block"}}}}}));
    HostFirewallProvider firewall;
    DesktopSecurityScreen screen(*m_provider, {&firewall, nullptr}, true);
    QTRY_VERIFY(!screen.isLoading());
    if (error.isEmpty()) {
        QVERIFY(!screen.loadError());
        return;
    }
    QCOMPARE(screen.loadError().value_or(QString()), error);
    // The Persistence tab's error card shows it.
    const QStringList shown = shownTexts(&screen);
    QVERIFY(shown.contains(QStringLiteral("Error Loading Data")));
    QVERIFY(shown.contains(error));
    // A list that did not come has no counts and is not "No Persistence Items"; one that came
    // keeps them when only the firewall rules failed.
    QCOMPARE(shown.contains(QStringLiteral("Suspicious")), !persistenceFails);
    QCOMPARE(shown.contains(QStringLiteral("No Persistence Items")), false);
}

void TestDesktopSecurityScreen::firewallTabReadsTheRulesOnce()
{
    const QString rules = QStringLiteral("/api/v1/desktop/firewall");
    m_fixture.backend().on("GET", rules,
                           kav::test::FakeResponse::json(QJsonObject{
                               {"rules", QJsonArray{QJsonObject{{"id", "r-1"}, {"name", "Block telnet"}}}}}));
    HostFirewallProvider firewall;
    DesktopSecurityScreen screen(*m_provider, {&firewall, nullptr}, true);
    auto *tab = screen.findChild<FirewallTab *>();
    QVERIFY(tab);
    QTRY_VERIFY(!screen.isLoading());
    QCOMPARE(tab->serverRules().size(), 1);

    // The tab first shows after the screen's load, once the client's cached answer has expired: a
    // load of its own would read the rules again.
    m_fixture.clock().advance(std::chrono::minutes(10));
    screen.resize(420, 860);
    screen.show();
    GlassTabPage *page = screen.tabPage();
    for (int i = 0; i < page->tabCount(); ++i)
        if (page->tab(i).child == tab)
            page->animateToTab(i);
    QTRY_VERIFY(tab->isVisible());
    QTRY_VERIFY(!tab->isLoading());
    QCOMPARE(m_fixture.backend().count("GET", rules), 1);
    QCOMPARE(tab->serverRules().size(), 1);
}

void TestDesktopSecurityScreen::scanFillsPersistenceAndExports()
{
    DesktopSecurityScreen screen(*m_provider, true);
    QTRY_VERIFY(!screen.isLoading());
    await(screen.runScan());
    const int found = m_provider->lastScanResult()->totalItems;
    QVERIFY(found > 0);
    QCOMPARE(screen.lastMessage(), QStringLiteral("Native scan complete: %1 items found").arg(found));
    QCOMPARE(screen.persistenceItems().size(), found);
    QVERIFY(shownTexts(&screen).contains(screen.persistenceItems().at(0).name));

    screen.exportResults();
    QVERIFY(screen.lastMessage().startsWith(QStringLiteral("Exported to ") + m_home.path() +
                                            QStringLiteral("/kavandor_scan_")));
    const QString path = screen.lastMessage().mid(QStringLiteral("Exported to ").size());
    QFile report(path);
    QVERIFY(report.open(QIODevice::ReadOnly));
    QCOMPARE(
        QJsonDocument::fromJson(report.readAll()).object().value("summary").toObject().value("total").toInt(),
        found);
}

void TestDesktopSecurityScreen::scanThatCannotRunHereIsUnavailable()
{
    // This system as it is: no Windows tool on PATH and no Windows folders.
    QTemporaryDir noTools;
    const QByteArray savedPath = qgetenv("PATH");
    auto pathBack = qScopeGuard([&] { qputenv("PATH", savedPath); });
    qputenv("PATH", QFile::encodeName(noTools.path()));
    m_host->setDriveRoot(noTools.path()); // no drive C

    DesktopSecurityScreen screen(*m_provider, true);
    QTRY_VERIFY(!screen.isLoading());
    await(screen.runScan());
    const DesktopScanResult &result = *m_provider->lastScanResult();
    QCOMPARE(result.coverage, ScanCoverage::notRun);
    const QString reason = result.notRunReason();
    QVERIFY(reason.contains(QStringLiteral("reg is not on the search path")));
    QCOMPARE(screen.lastMessage(), reason);

    // The Scan tab says why, in the unavailable state; it claims nothing was found.
    auto *state = screen.findChild<QWidget *>(QStringLiteral("scanState"));
    QVERIFY(state);
    QCOMPARE(state->property("viewState").toString(), QStringLiteral("unavailable"));
    QCOMPARE(state->property("viewMessage").toString(), reason);
    for (const QString &shown : shownTexts(&screen))
        QVERIFY2(!shown.contains(QStringLiteral("items found")), qPrintable(shown));
    // The backend's list stays; the empty scan does not replace it.
    QCOMPARE(screen.persistenceItems().size(), 1);

    // No report of a scan that did not run.
    screen.exportResults();
    QCOMPARE(screen.lastMessage(), reason);
    QVERIFY(QDir(m_home.path()).entryList({QStringLiteral("kavandor_scan_*")}, QDir::Files).isEmpty());
}

void TestDesktopSecurityScreen::openingUsesTheScanOfTheLastHour()
{
    PreferenceStore::instance().setBool(DesktopScanConfig::kAutoStartupKey, true);
    {
        DesktopSecurityScreen first(*m_provider, true);
        first.resize(420, 860);
        first.show();
        QTRY_VERIFY(m_provider->lastScanResult().has_value());
        QTRY_VERIFY(!first.isScanning());
    }
    const qsizetype runs = m_tools->invocations(QStringLiteral("reg")).size();
    QVERIFY(runs > 0);
    const int found = m_provider->lastScanResult()->totalItems;

    // Opened again within the hour: the cached scan is shown and no tool runs.
    m_fixture.clock().advance(std::chrono::minutes(20));
    DesktopSecurityScreen second(*m_provider, true);
    second.resize(420, 860);
    second.show();
    QTRY_VERIFY(m_provider->hasCachedScan());
    QTRY_VERIFY(!second.isLoading());
    QTRY_COMPARE(second.persistenceItems().size(), found);
    QCOMPARE(m_tools->invocations(QStringLiteral("reg")).size(), runs);
}

void TestDesktopSecurityScreen::exportOffersToOpenTheFolder()
{
    kav::engine::BinaryMessenger messenger;
    setPlatformMessenger(&messenger);
    auto messengerBack = qScopeGuard([] { setPlatformMessenger(nullptr); });
    FakeLauncher launcher(&messenger);
    m_tools->add(QStringLiteral("explorer"), {}); // never started: the desktop's opener is asked

    Navigator navigator;
    navigator.resize(700, 900);
    auto *screen = new DesktopSecurityScreen(*m_provider, true);
    navigator.setHome(screen);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QTRY_VERIFY(!screen->isLoading());
    await(screen->runScan());
    navigator.hideCurrentSnackBar();
    SnackBarHost *bars = navigator.snackBars();
    QTRY_VERIFY(!bars->isShowingNotice());

    screen->exportResults();
    QVERIFY(bars->currentText().startsWith(QStringLiteral("Exported to ") + m_home.path()));
    QCOMPARE(bars->currentActionLabel(), QStringLiteral("Open Folder"));
    QCOMPARE(bars->currentBackground(), QColor::fromRgba(0xFFC6FF3D));
    TextLinkButton *open = bars->actionButton();
    QVERIFY(open->isVisible());
    QCOMPARE(open->textStyle().color.rgb(), QRgb(0xFF08080A)); // the label fades in with the bar
    QVERIFY(launcher.launched.isEmpty());

    QTest::mouseClick(open, Qt::LeftButton);
    QTRY_COMPARE(launcher.launched.size(), 1);
    const QUrl folder(launcher.launched.first());
    QCOMPARE(folder.scheme(), QStringLiteral("file"));
    QCOMPARE(folder.toLocalFile(), m_home.path());
    QTRY_VERIFY(!bars->isShowingNotice());
    QVERIFY(m_tools->invocations(QStringLiteral("explorer")).isEmpty());
}

void TestDesktopSecurityScreen::quarantineTabListsTheFolder()
{
    const QString folder = m_home.path() + QStringLiteral("/.kavandor/quarantine");
    QDir().mkpath(folder);
    QFile index(folder + QStringLiteral("/.metadata.json"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // A quarantine cut short that the system cannot tell about (reg cannot answer) stays listed
    // and says so.
    m_tools->addScript(QStringLiteral("reg"), "exit 5");
    const QString run = QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    index.write(QJsonDocument(QJsonObject{{"\\Vendor\\Update",
                                           QJsonObject{{"original_path", "\\Vendor\\Update"},
                                                       {"name", "Update"},
                                                       {"type_display_name", "Scheduled Task"},
                                                       {"quarantined_at", "2025-03-05T14:07:09.123"},
                                                       {"is_task", true}}},
                                          {run + QStringLiteral("\\Evil"),
                                           QJsonObject{{"original_path", run},
                                                       {"name", "Evil"},
                                                       {"type_display_name", "Registry Run Key"},
                                                       {"quarantined_at", "2025-03-05T14:08:00.000"},
                                                       {"is_registry", true},
                                                       {"registry_key", run},
                                                       {"pending", "disable"}}}})
                    .toJson());
    index.close();
    QFile stray(folder + QStringLiteral("/leftover.reg"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();

    const QString interrupted =
        QStringLiteral("Quarantine interrupted: not yet confirmed; checked again on the next refresh");
    {
        DesktopSecurityScreen screen(*m_provider, true);
        await(screen.reloadQuarantine());
        const QStringList texts = shownTexts(&screen);
        QVERIFY(texts.contains(QStringLiteral("3 items quarantined")));
        QVERIFY(texts.contains(QStringLiteral("Quarantined 5/3/2025")));
        QVERIFY(texts.contains(QStringLiteral("Quarantined Unknown date")));
        QVERIFY(texts.contains(folder));
        QCOMPARE(texts.count(interrupted), 1);
    }
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
        kav::test::renderScreenShots(
            QStringLiteral("desktop-security-quarantine-interrupted"), brightness,
            [this] { return new DesktopSecurityScreen(*m_provider, true); },
            kav::test::OnScreen{{"3 items quarantined", interrupted}, "content"},
            [](QWidget *widget) {
                auto *screen = static_cast<DesktopSecurityScreen *>(widget);
                QTRY_VERIFY(!screen->isLoading());
                screen->tabPage()->animateToTab(3);
                await(screen->reloadQuarantine());
            },
            500);
}

// The quarantine folder sits in a box as tall as the kit's form fields, its icon and path inside the
// box and clear of its edges, in light and dark.
void TestDesktopSecurityScreen::quarantineLocationIsAField()
{
    const QString folder = m_home.path() + QStringLiteral("/.kavandor/quarantine");
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        AppTheme::apply(qApp, brightness);
        FormField field(QStringLiteral("Field"));
        const int fieldHeight = field.edit()->sizeHint().height();
        DesktopSecurityScreen screen(*m_provider, true);
        screen.resize(1280, 720);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(!screen.isLoading());
        screen.tabPage()->animateToTab(3);
        await(screen.reloadQuarantine());
        QTest::qWait(400);
        BrandTextLabel *path = nullptr;
        for (BrandTextLabel *label : screen.findChildren<BrandTextLabel *>())
            if (label->plainText() == folder && label->isVisible())
                path = label;
        QVERIFY(path);
        GlassContainer *box = nullptr;
        for (QWidget *up = path->parentWidget(); up && !box; up = up->parentWidget())
            box = qobject_cast<GlassContainer *>(up);
        QVERIFY(box);
        const QRect glass = box->glassRect();
        QVERIFY2(std::abs(glass.height() - fieldHeight) <= 2,
                 qPrintable(QStringLiteral("box %1 px, field %2 px").arg(glass.height()).arg(fieldHeight)));
        const QRect inner = glass.marginsRemoved(QMargins(Space::sm, Space::sm, Space::sm, Space::sm));
        for (QWidget *part : box->findChildren<QWidget *>()) {
            if (!part->isVisible() || part->findChild<QWidget *>())
                continue;
            const QRect shown(part->mapTo(box, QPoint(0, 0)), part->size());
            QVERIFY2(inner.contains(shown),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5 in %6,%7 %8x%9")
                                    .arg(QString::fromLatin1(part->metaObject()->className()))
                                    .arg(shown.x())
                                    .arg(shown.y())
                                    .arg(shown.width())
                                    .arg(shown.height())
                                    .arg(inner.x())
                                    .arg(inner.y())
                                    .arg(inner.width())
                                    .arg(inner.height())));
        }
    }
}

void TestDesktopSecurityScreen::quarantineAndRestoreFromTheScreen()
{
    Navigator navigator;
    navigator.resize(700, 900);
    auto *screen = new DesktopSecurityScreen(*m_provider, true);
    navigator.setHome(screen);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QTRY_VERIFY(!screen->isLoading());
    await(screen->runScan());
    const auto scanned =
        std::find_if(screen->persistenceItems().cbegin(), screen->persistenceItems().cend(),
                     [](const PersistenceItem &item) {
                         return item.isSuspicious() && item.type.contains(QStringLiteral("Registry"));
                     });
    QVERIFY(scanned != screen->persistenceItems().cend());
    const PersistenceItem entry = *scanned;
    // The export writes the backup the way reg does; the other changes succeed.
    m_tools->addScript(QStringLiteral("reg"), QByteArrayLiteral(R"(case "$1" in
  export) printf 'Windows Registry Editor Version 5.00\r\n' > "$3" ;;
  delete|import) ;;
  *) exit 1 ;;
esac
)"));
    const qsizetype before = m_tools->invocations(QStringLiteral("reg")).size();

    // A click on the entry's name (routed through the window, as a pointer's is) opens its
    // details; their Quarantine button disables it.
    GlassContainer *entryCard = nullptr;
    for (GlassContainer *box : screen->findChildren<GlassContainer *>())
        if (box->focusPolicy() != Qt::NoFocus && shownTexts(box).contains(entry.name) &&
            shownTexts(box).contains(entry.path))
            entryCard = box;
    QVERIFY(entryCard);
    QWidget *name = labelShowing(entryCard, entry.name);
    QVERIFY(name);
    // Aim only once the list is laid out for the scan's items: until then the cards may still be
    // squeezed over one another, and the name's place would belong to another card.
    const auto onName = [&] { return name->mapTo(&navigator, name->rect().center()); };
    QTRY_VERIFY(name->isVisible() && entryCard->isAncestorOf(navigator.childAt(onName())));
    QTest::mouseClick(navigator.windowHandle(), Qt::LeftButton, {}, onName());
    QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("persistenceDetails"));
    BrandButton *quarantine = nullptr;
    QTRY_VERIFY((quarantine = buttonLabelled(navigator.topRouteWidget(), QStringLiteral("Quarantine"))));
    QTest::keyClick(quarantine, Qt::Key_Space);
    QTRY_COMPARE(screen->lastMessage(), entry.name + QStringLiteral(" has been quarantined"));
    QCOMPARE(m_tools->invocations(QStringLiteral("reg")).size(), before + 2);
    QCOMPARE(m_tools->invocations(QStringLiteral("reg")).at(before + 1),
             (QStringList{QStringLiteral("delete"), entry.path, QStringLiteral("/v"), entry.name,
                          QStringLiteral("/f")}));

    // The Quarantine tab lists it; Restore asks first, then imports the backup and empties the list.
    screen->tabPage()->animateToTab(3);
    IconButton *restore = nullptr;
    QTRY_VERIFY((restore = [&]() -> IconButton * {
        for (IconButton *button : screen->findChildren<IconButton *>())
            if (button->accessibleName() == QStringLiteral("Restore") && button->isEnabled())
                return button;
        return nullptr;
    }()));
    QVERIFY(shownTexts(screen).contains(QStringLiteral("1 item quarantined")));
    restore->setFocus();
    QTest::keyClick(restore, Qt::Key_Space);
    BrandButton *confirm = nullptr;
    QTRY_VERIFY((confirm = buttonLabelled(navigator.topRouteWidget(), QStringLiteral("Restore"))));
    QTest::keyClick(confirm, Qt::Key_Space);
    QTRY_COMPARE(screen->lastMessage(), entry.name + QStringLiteral(" has been restored"));
    QCOMPARE(m_tools->invocations(QStringLiteral("reg")).last().first(), QStringLiteral("import"));
    QTRY_VERIFY(shownTexts(screen).contains(QStringLiteral("No items in quarantine")));
}

void TestDesktopSecurityScreen::persistenceDetailsFitOrScroll_data()
{
    // The smallest window, a phone-like and a desktop one, and a 1366x768 screen at 150 % (a
    // window lower than the smallest one: its content scrolls).
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("dark");
    for (const QSize size : {QSize(360, 560), QSize(420, 860), QSize(1280, 720), QSize(910, 470)}) {
        for (const bool dark : {true, false})
            QTest::addRow("%dx%d-%s", size.width(), size.height(), dark ? "dark" : "light") << size << dark;
    }
}

void TestDesktopSecurityScreen::persistenceDetailsFitOrScroll()
{
    QFETCH(QSize, size);
    QFETCH(bool, dark);
    const Brightness brightness = dark ? Brightness::Dark : Brightness::Light;
    AppTheme::apply(qApp, brightness);
    Navigator navigator;
    navigator.resize(size);
    auto *screen = new DesktopSecurityScreen(*m_provider, true);
    navigator.setHome(screen);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QTRY_VERIFY(!screen->isLoading());
    // A flagged entry whose texts wrap in a narrow sheet.
    PersistenceItem flagged;
    flagged.id = QStringLiteral("ifeo-1");
    flagged.name = QStringLiteral("IFEO: notepad.exe debugger redirection");
    flagged.type = QStringLiteral("Image File Execution Options");
    flagged.path = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File "
                                  "Execution Options\\notepad.exe");
    flagged.enabled = true;
    flagged.risk = WindowsItemRisk::critical;
    flagged.riskReasons = {
        QStringLiteral("Image File Execution Options hijacking detected"),
        QStringLiteral("The debugger runs a program from a folder every user can write to"),
        QStringLiteral("The program it starts is not signed")};
    flagged.codeSigning = QStringLiteral("Not signed (the publisher could not be verified)");
    screen->showDetails(flagged);
    QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("persistenceDetails"));
    QTest::qWait(300);
    QWidget *sheet = navigator.topRouteWidget();
    kav::test::saveScreenShot(navigator.grab().toImage(), QStringLiteral("persistence-details"), brightness);
    const QStringList faults = kav::test::cutContent(sheet);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    // The Quarantine button is whole in view whatever the body shows: it is not part of what scrolls.
    BrandButton *quarantine = buttonLabelled(sheet, QStringLiteral("Quarantine"));
    QVERIFY(quarantine);
    auto *body = sheet->findChild<QScrollArea *>(QStringLiteral("sheetBody"));
    QVERIFY(body);
    QVERIFY(!body->isAncestorOf(quarantine));
    const QRect button(quarantine->mapTo(&navigator, QPoint(0, 0)), quarantine->size());
    QVERIFY(navigator.rect().contains(button));
    QVERIFY(button.top() >= body->mapTo(&navigator, QPoint(0, body->height())).y());
    // The texts in the details' boxes keep clear of the boxes' edges.
    for (GlassContainer *box : body->widget()->findChildren<GlassContainer *>()) {
        for (QWidget *label : box->findChildren<QLabel *>()) {
            const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
            QVERIFY2(inBox.left() >= Space::sm && box->width() - inBox.right() > Space::sm,
                     qPrintable(static_cast<BrandTextLabel *>(label)->plainText()));
        }
    }
    // What does not fit scrolls: the end of the body can be brought into view.
    body->verticalScrollBar()->setValue(body->verticalScrollBar()->maximum());
    kav::test::saveScreenShot(navigator.grab().toImage(), QStringLiteral("persistence-details"), brightness,
                              QStringLiteral("-end"));
    QWidget *last = labelShowing(body, QStringLiteral("\u2022 The program it starts is not signed"));
    QVERIFY(last);
    const QRect end(last->mapTo(body->viewport(), QPoint(0, 0)), last->size());
    QVERIFY(body->viewport()->rect().contains(end));
}

// At the smallest window (360x560) every tab of the page fits its bar and no text of a tab is cut
// without an ellipsis or mid-line.
void TestDesktopSecurityScreen::smallestWindow()
{
    HostFirewallProvider firewall;
    DesktopSecurityScreen screen(*m_provider, {&firewall, nullptr}, false);
    screen.resize(360, 560);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QTRY_VERIFY(!screen.isLoading());
    await(screen.runScan());
    GlassTabPage *page = screen.tabPage();
    for (int tab = 0; tab < page->tabCount(); ++tab) {
        page->animateToTab(tab);
        QTest::qWait(400);
        const QStringList faults = kav::test::cutContent(&screen) + kav::test::tabPageFaults(page);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("tab %1: %2").arg(tab).arg(faults.join("; "))));
    }
}

void TestDesktopSecurityScreen::searchNarrowsTheConnections_data()
{
    // Over the recorded netstat and tasklist: chrome.exe has two connections, firefox.exe one, the
    // System process the one to port 445, svchost.exe the listeners.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("process, any case")
        << "CHROME" << QStringList{"chrome.exe"} << QStringList{"firefox.exe", "svchost.exe", "System"};
    QTest::newRow("remote port") << "445" << QStringList{"System"}
                                 << QStringList{"chrome.exe", "firefox.exe", "svchost.exe"};
    QTest::newRow("state") << "close_wait" << QStringList{"chrome.exe"}
                           << QStringList{"firefox.exe", "svchost.exe", "System"};
    QTest::newRow("nothing") << "no-such-thing" << QStringList{}
                             << QStringList{"chrome.exe", "firefox.exe", "svchost.exe", "System"};
}

void TestDesktopSecurityScreen::searchNarrowsTheConnections()
{
    QFETCH(QString, query);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    DesktopSecurityScreen screen(*m_provider, true);
    screen.resize(420, 860);
    screen.show();
    QTRY_VERIFY(!screen.isLoading());
    QTRY_VERIFY(shownTexts(&screen).contains(QStringLiteral("firefox.exe")));
    GlassTabPage *page = screen.tabPage();
    page->animateToTab(1);
    page->toggleSearch();
    QTest::keyClicks(page->searchField(), query);
    QTRY_VERIFY(!shownTexts(&screen).contains(hidden.first()));
    const QStringList texts = shownTexts(&screen);
    for (const QString &name : shown)
        QVERIFY2(texts.contains(name), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!texts.contains(name), qPrintable(name));
    // The count stays that of the whole device; a search that matches nothing says so.
    QVERIFY(texts.contains(
        QStringLiteral("%1 Connections on This Device").arg(m_provider->hostNetworkConnections().size())));
    auto *none = screen.findChild<QWidget *>(QStringLiteral("connectionSearchState"));
    QCOMPARE(bool(none), shown.isEmpty());
    if (none)
        QCOMPARE(none->property("viewState").toString(), QStringLiteral("empty"));

    // Closing the search lists every connection again.
    page->toggleSearch();
    QTRY_VERIFY(shownTexts(&screen).contains(QStringLiteral("firefox.exe")));
    QVERIFY(shownTexts(&screen).contains(QStringLiteral("chrome.exe")));
}

void TestDesktopSecurityScreen::renders_data()
{
    // Each tab with texts only its content shows and the state its state views are in; the Scan tab
    // also on this system as it is, without the Windows tools and folders.
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<bool>("noTools");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("state");
    const struct {
        const char *name;
        int tab;
        bool noTools;
        QStringList texts;
        const char *state;
    } shots[] = {
        {"persistence",
         0,
         false,
         {"Windows Persistence Scanner", "Suspicious", "WinUpdateHelper"},
         "content"},
        {"persistence-not-run", 0, true, {"Not run on this system", "Backend Entry"}, "unavailable"},
        {"network", 1, false, {"Connections on This Device"}, "content"},
        {"browser", 2, false, {"1 Extension Found", "By Browser"}, "content"},
        {"quarantine", 3, false, {"Quarantine Location", "No Quarantined Items"}, "empty"},
    };
    for (const auto &shot : shots) {
        for (const bool dark : {true, false})
            QTest::addRow("%s-%s", shot.name, dark ? "dark" : "light")
                << shot.tab << dark << shot.noTools << shot.texts << QString::fromLatin1(shot.state);
    }
}

void TestDesktopSecurityScreen::renders()
{
    QFETCH(int, tab);
    QFETCH(bool, dark);
    QFETCH(bool, noTools);
    QFETCH(QStringList, texts);
    QFETCH(QString, state);
    QTemporaryDir empty;
    const QByteArray savedPath = qgetenv("PATH");
    auto pathBack = qScopeGuard([&] { qputenv("PATH", savedPath); });
    if (noTools) {
        qputenv("PATH", QFile::encodeName(empty.path()));
        m_host->setDriveRoot(empty.path());
    }
    const char *names[] = {"persistence", "network", "browser", "quarantine"};
    kav::test::renderScreenShots(
        QStringLiteral("desktop-security-") + QLatin1String(names[tab]) +
            (noTools ? QStringLiteral("-not-run") : QString()),
        dark ? Brightness::Dark : Brightness::Light,
        [this] { return new DesktopSecurityScreen(*m_provider, true); }, kav::test::OnScreen{texts, state},
        [tab](QWidget *widget) {
            auto *screen = static_cast<DesktopSecurityScreen *>(widget);
            QTRY_VERIFY(!screen->isLoading());
            if (tab == 0)
                await(screen->runScan());
            screen->tabPage()->animateToTab(tab);
        },
        500);
}

QTEST_MAIN(TestDesktopSecurityScreen)
#include "tst_desktop_security_screen.moc"
