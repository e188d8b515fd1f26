// The home shell's device check end to end, over the real scan service and a fake native component:
// the coverage gate, the first automatic check, what a finished check records, the results sheet and
// its fix actions.
#include "core/async.h"
#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "platform/system_channel.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/home/home_scan_flow.h"
#include "screens/home/home_screen.h"
#include "screens/scan/findings_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <kavengine/channels.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::engine::MethodCall;
using kav::engine::MethodChannel;
using kav::engine::MethodResult;
using kav::test::FakeHandler;

namespace {

QVariantMap finding(const QString &id, const QVariant &severity, const QString &type, const QString &path)
{
    QVariantMap map{{"id", id}, {"name", "Finding " + id}, {"type", type}, {"path", path}};
    if (severity.isValid())
        map.insert("severity", severity);
    return map;
}

// A home screen in guard mode over temporary stores, with the permission plug-in granting what
// `statuses` does not deny and a fake native component on the system channel.
struct Fixture {
    Fixture() : store(dir.filePath("prefs.json"))
    {
        PreferenceStore::setInstance(&store);
        setPlatformMessenger(&messenger);
        MethodChannel(&messenger, "kavandor/permissions")
            .setMethodCallHandler([this](const MethodCall &call, MethodResult result) {
                const QString name = call.arguments.toMap().value("permission").toString();
                result.success(statuses.value(name, "granted"));
            });
        system = std::make_unique<FakeHandler>(&messenger, QString::fromLatin1(SystemChannel::kName));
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
        system.reset();
        setPlatformMessenger(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    SettingsProvider &settings() { return registry.get<SettingsProvider>(); }
    LastScanVerdictController &verdict() { return registry.get<LastScanVerdictController>(); }
    ProtectionStreakController &streak() { return registry.get<ProtectionStreakController>(); }

    HomeScreen *makeHome(std::optional<HomeHooks> given = std::nullopt)
    {
        HomeHooks hooks;
        hooks.runDeviceCheck = [this](HomeScreen &shell) {
            ++checks;
            return HomeScanFlow::startScan(shell, &HomeScanFlow::scanWithoutPage);
        };
        if (given)
            hooks = *given;
        home = new HomeScreen(registry, hooks);
        navigator->setHome(home);
        navigator->show();
        QSignalSpy done(home, &HomeScreen::startupChecksFinished);
        if (!home->startupChecksDone())
            done.wait(5000);
        return home;
    }

    FindingsScreen *findings() const
    {
        QWidget *top = navigator->topRouteWidget();
        return top ? top->findChild<FindingsScreen *>() : nullptr;
    }
    SheetPanel *warning() const
    {
        QWidget *top = navigator->topRouteWidget();
        return top ? top->findChild<SheetPanel *>("permissionWarningSheet") : nullptr;
    }
    QString snackText() const { return navigator->snackBars()->currentText(); }
    QStringList systemCalls() const
    {
        QStringList methods;
        for (const MethodCall &call : system->calls)
            methods << call.method;
        return methods;
    }

    QTemporaryDir dir;
    PreferenceStore store;
    kav::engine::BinaryMessenger messenger;
    QHash<QString, QString> statuses;
    std::unique_ptr<FakeHandler> system;
    ProviderRegistry registry;
    std::unique_ptr<Navigator> navigator;
    HomeScreen *home = nullptr;
    int checks = 0;
};

void tap(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestHomeScanFlow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No native handler at all, as on this desktop: the first check after priming runs the whole scan,
    // records it and opens the all-clear.
    void firstCheckRunsAndIsRecorded()
    {
        Fixture f;
        f.system.reset(); // nothing serves the system channel
        kav::test::await(f.settings().completePriming());
        HomeScreen *home = f.makeHome();

        QTRY_VERIFY(f.findings());
        QCOMPARE(f.checks, 1);
        QVERIFY(f.settings().firstCheckDone());
        QCOMPARE(f.findings()->findChild<BrandTextLabel *>("allClearLine")->plainText(),
                 QStringLiteral("5 checks ran clean"));
        // Only the stages that ran count as clean; the six that could not run are named instead.
        auto *notRun = f.findings()->findChild<BrandTextLabel *>("notRunNote");
        QVERIFY(notRun);
        QCOMPARE(notRun->plainText(),
                 QStringLiteral("Couldn't run on this device: Network connections, Running processes, "
                                "File system, App databases, Memory, App malware scan"));
        QCOMPARE(f.findings()->footerButton()->label(), QStringLiteral("Done"));
        QCOMPARE(f.verdict().threatCount(), 0);
        QCOMPARE(f.verdict().coveragePct(), 100); // all of what exists here
        // The six stages that could not run earn nothing: the score rests on five of eleven.
        QCOMPARE(f.verdict().score(), 55);
        QCOMPARE(f.streak().current(), 1);
        QVERIFY(home->threats().isEmpty());

        tap(f.findings()->footerButton());
        QTRY_VERIFY(!f.findings());
    }

    // The build's own wiring: "Run scan" on the Guard home panel runs the check, and the panel's
    // verdict and streak follow it.
    void runScanOnTheGuardPanel()
    {
        Fixture f;
        f.system.reset();
        HomeScreen *home = f.makeHome(HomeHooks::standard(f.registry));
        QWidget *panel = home->tabContent();
        auto *status = panel->findChild<BrandTextLabel *>("homeStatusText");
        QVERIFY(status);
        const QString before = status->plainText();
        QCOMPARE(f.verdict().score(), -1);

        tap(panel->findChild<QWidget *>("runScanButton"));

        QTRY_VERIFY(f.findings());
        QVERIFY(f.verdict().score() >= 0);
        QCOMPARE(f.streak().current(), 1);
        QTRY_VERIFY(status->plainText() != before);
    }

    // The check through a scan page, as the shell runs it (its own wiring opens the privacy check):
    // the page shows the skipped stages only while it is up, so the results sheet after it must name
    // them too, or its "ran clean" reads as covering them.
    void thePagePathNamesTheStagesThatDidNotRun_data()
    {
        QTest::addColumn<bool>("scanningPage");
        QTest::newRow("shell's wiring (privacy check)") << false;
        QTest::newRow("scanning page") << true;
    }
    void thePagePathNamesTheStagesThatDidNotRun()
    {
        QFETCH(bool, scanningPage);
        Fixture f;
        f.system.reset(); // nothing serves the system channel
        HomeScreen *home = f.makeHome(HomeHooks::standard(f.registry));
        if (scanningPage)
            startDetached(HomeScanFlow::startScan(*home,
                                                  [](HomeScreen &shell, HomeScanFlow::ScanRunner runner) {
                                                      return ScanningScreen::open(&shell, std::move(runner));
                                                  }),
                          "test.startScan");
        else
            home->startScan();

        QTRY_VERIFY(f.findings());
        QCOMPARE(f.findings()->findChild<BrandTextLabel *>("allClearLine")->plainText(),
                 QStringLiteral("5 checks ran clean"));
        auto *notRun = f.findings()->findChild<BrandTextLabel *>("notRunNote");
        QVERIFY(notRun);
        QCOMPARE(notRun->plainText(),
                 QStringLiteral("Couldn't run on this device: Network connections, Running processes, "
                                "File system, App databases, Memory, App malware scan"));
        QCOMPARE(f.streak().current(), 1);
    }

    // No stage can run, through the shell's own page: the page stays with the reason, no sheet opens
    // (never an all-clear) and nothing is recorded.
    void aPageWhereNothingRanStaysUnavailable()
    {
        Fixture f;
        f.system->answer("initializeScan", QVariant());
        for (const char *method :
             {"scanNetwork", "scanProcesses", "scanFileSystem", "scanDatabases", "scanMemory"})
            f.system->fail(method, "IO", "broken");
        for (const char *method : {"getInstalledCertificates", "getInstalledApps",
                                   "getEnabledAccessibilityServices", "getInstalledKeyboards"})
            f.system->fail(method, "UNSUPPORTED", QString());
        f.system->answer("getLocationAccessHistory",
                         QVariantMap{{"accesses", QVariantList{QVariantMap{{"packageName", 7}}}}});
        HomeScreen *home = f.makeHome(HomeHooks::standard(f.registry));
        home->startScan();

        QPointer<PrivacyCheckScreen> page;
        QTRY_VERIFY((page = qobject_cast<PrivacyCheckScreen *>(f.navigator->topRouteWidget())));
        QTRY_VERIFY(page->view().isFailed());
        QCOMPARE(page->view().message(), scanUnavailableMessage());
        QCOMPARE(page->stateView()->property("viewState").toString(), QStringLiteral("unavailable"));
        QTest::qWait(int(ScanningScreen::kCloseDelay.count()) * 2);
        QCOMPARE(f.navigator->topRouteWidget(), page.data()); // stays with its reason
        QVERIFY(!f.findings());
        QCOMPARE(f.verdict().score(), -1);
        QCOMPARE(f.streak().current(), 0);
    }

    // Only a permission the scan needs that exists here can hold the check back. On this desktop phone
    // state and SMS do not exist, so the plug-in refusing them (or location) never stops a scan: it
    // runs, and records the coverage taken over what exists here.
    void coverageGate_data()
    {
        QTest::addColumn<QStringList>("denied");
        QTest::addColumn<bool>("positionSource");
        QTest::addColumn<int>("coverage");
        QTest::newRow("only SMS") << QStringList{"phone", "location"} << false << 70;
        QTest::newRow("phone and SMS") << QStringList{"location"} << false << 70;
        QTest::newRow("all three") << QStringList{} << false << 70;
        QTest::newRow("location refused, with a source") << QStringList{"location"} << true << 64;
        QTest::newRow("everything refused, with a source")
            << QStringList{"phone", "sms", "location"} << true << 64;
        QTest::newRow("location held, with a source") << QStringList{"phone"} << true << 73;
    }
    void coverageGate()
    {
        QFETCH(QStringList, denied);
        QFETCH(bool, positionSource);
        QFETCH(int, coverage);
        Fixture f;
        for (const QString &name : denied)
            f.statuses.insert(name, "denied");
        f.system->answer("checkRootAccess", QVariantMap{}); // standard access
        if (positionSource)
            MethodChannel(&f.messenger, "kavandor/geolocation")
                .setMethodCallHandler([](const MethodCall &, MethodResult result) { result.success(true); });
        HomeScreen *home = f.makeHome();
        QCOMPARE(home->missingScanPermissions(), QStringList());
        home->startScan();

        QTRY_VERIFY(f.findings());
        QVERIFY(!f.warning());
        QVERIFY(f.systemCalls().contains("initializeScan"));
        QCOMPARE(f.verdict().coveragePct(), coverage);
    }

    // The sheet the gate opens where a needed permission is missing: it names the coverage and leads
    // to the set-up page.
    void permissionWarningSheet()
    {
        Fixture f;
        f.system->answer("checkRootAccess", QVariantMap{});
        HomeScreen *home = f.makeHome();
        HomeScanFlow::showPermissionWarning(*home);
        QTRY_VERIFY(f.warning());
        const QString text = f.warning()->findChild<BrandTextLabel *>("permissionWarningText")->plainText();
        QVERIFY2(text.contains("Current coverage: 70%."), qPrintable(text));
        QCOMPARE(HomeScanFlow::permissionWarningText(44.6),
                 QStringLiteral("Kavandor can check your device more thoroughly with a few extra "
                                "permissions. Current coverage: 45%.\n\nSet them up now?"));
    }

    // Findings from the native engine: the sheet orders them, the shell keeps them, a card's fix and
    // "Fix these" open the system screens of every finding listed.
    void findingsAndTheirFixes()
    {
        Fixture f;
        f.system->answer("initializeScan", QVariant());
        f.system->answer(
            "scanNetwork",
            QVariantMap{{"threats", QVariantList{finding("app", "high", "malware", "com.bad.app"),
                                                 finding("net", "CRITICAL", "network", "VPN"),
                                                 finding("loc", QVariant(), "location", "com.x")}}});
        f.system->answer("openVpnSettings", true);
        // openAppDetails has no handler: that screen never opens.
        HomeScreen *home = f.makeHome();
        home->startScan();
        QTRY_VERIFY(f.findings());

        FindingsScreen *sheet = f.findings();
        QStringList ids;
        for (const QVariantMap &shown : sheet->shownFindings())
            ids << shown.value("id").toString();
        QCOMPARE(ids, (QStringList{"net", "app", "loc"}));
        QCOMPARE(sheet->findChild<BrandTextLabel *>("findingsHeading")->plainText(),
                 QStringLiteral("Your check found 3 things"));
        QCOMPARE(home->threats().size(), 3);
        QCOMPARE(home->threats()[2].severity, QStringLiteral("MEDIUM"));
        QCOMPARE(f.verdict().threatCount(), 3);

        // The second card (the app) cannot open its details page.
        const QList<GlassCard *> cards = sheet->findChildren<GlassCard *>("findingCard");
        QCOMPARE(cards.size(), 3);
        tap(cards[1]);
        QTRY_COMPARE(
            f.snackText(),
            QStringLiteral("Couldn't open the system screen \u2014 resolve it manually in Settings."));
        QCOMPARE(f.systemCalls().count("openAppDetails"), 1);
        f.navigator->hideCurrentSnackBar();

        // "Fix these" tries every finding, most severe first, then names where to resolve the first
        // one that did not open.
        const int before = int(f.system->calls.size());
        QCOMPARE(sheet->footerButton()->label(), QStringLiteral("Fix these"));
        tap(sheet->footerButton());
        QTRY_COMPARE(f.systemCalls().mid(before), (QStringList{"openVpnSettings", "openAppDetails"}));
        QTRY_COMPARE(
            f.snackText(),
            QStringLiteral("Couldn't open the system screen \u2014 resolve it manually in Settings."));
    }

    void aGuidanceOnlyFindingPointsToTheProtectTab()
    {
        Fixture f;
        f.system->answer("initializeScan", QVariant());
        f.system->answer("scanNetwork",
                         QVariantMap{{"threats", QVariantList{finding("k", "LOW", "keylogger", "com.k")}}});
        HomeScreen *home = f.makeHome();
        home->startScan();
        QTRY_VERIFY(f.findings());
        tap(f.findings()->findChild<GlassCard *>("findingCard"));
        QTRY_COMPARE(f.snackText(), QStringLiteral("Open the Protect tab to review and resolve this."));
        QVERIFY(!f.systemCalls().contains("openAppDetails"));
    }

    // A native finding whose name is not text still reaches the sheet; only the shell's typed list
    // leaves it out.
    void aMalformedFindingDoesNotCostTheSheet()
    {
        Fixture f;
        f.system->answer("initializeScan", QVariant());
        QVariantMap odd = finding("odd", "HIGH", "malware", "com.odd");
        odd.insert("name", 42);
        f.system->answer(
            "scanNetwork",
            QVariantMap{{"threats", QVariantList{odd, finding("ok", "LOW", "location", "com.x")}}});
        HomeScreen *home = f.makeHome();
        home->startScan();
        QTRY_VERIFY(f.findings());
        QCOMPARE(f.findings()->shownFindings().size(), 2);
        QCOMPARE(home->threats().size(), 1);
        QCOMPARE(f.verdict().threatCount(), 2);
    }

    // No stage can run: the scan's error is shown, nothing is recorded and no sheet opens.
    void aScanThatCannotRunRecordsNothing()
    {
        Fixture f;
        f.system->answer("initializeScan", QVariant());
        for (const char *method :
             {"scanNetwork", "scanProcesses", "scanFileSystem", "scanDatabases", "scanMemory"})
            f.system->fail(method, "IO", "broken");
        for (const char *method : {"getInstalledCertificates", "getInstalledApps",
                                   "getEnabledAccessibilityServices", "getInstalledKeyboards"})
            f.system->fail(method, "UNSUPPORTED", QString());
        f.system->answer("getLocationAccessHistory",
                         QVariantMap{{"accesses", QVariantList{QVariantMap{{"packageName", 7}}}}});
        HomeScreen *home = f.makeHome();
        home->startScan();
        QTRY_COMPARE(f.snackText(), DeviceScanUnavailableException::DefaultMessage);
        QCOMPARE(f.verdict().score(), -1);
        QCOMPARE(f.streak().current(), 0);
        QVERIFY(!f.findings());
    }

    // A scan page left without a result records nothing and opens no sheet.
    void aCheckWithoutResultRecordsNothing()
    {
        Fixture f;
        HomeScreen *home = f.makeHome();
        bool asked = false;
        kav::test::await(HomeScanFlow::startScan(
            *home,
            [&asked](HomeScreen &, HomeScanFlow::ScanRunner) -> QCoro::Task<std::optional<ScanResult>> {
                asked = true;
                co_return std::nullopt;
            }));
        QVERIFY(asked);
        QCOMPARE(f.verdict().score(), -1);
        QCOMPARE(f.streak().current(), 0);
        QVERIFY(!f.findings());
    }

    void sheetTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("allClear");
        QTest::addColumn<QString>("heading");
        QTest::newRow("0") << 0 << "0 checks ran clean"
                           << "Your check found 0 things";
        QTest::newRow("1") << 1 << "1 check ran clean"
                           << "Your check found 1 thing";
        QTest::newRow("2") << 2 << "2 checks ran clean"
                           << "Your check found 2 things";
    }
    void sheetTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, allClear);
        QFETCH(QString, heading);
        QCOMPARE(FindingsScreen::allClearLine(count), allClear);
        QCOMPARE(FindingsScreen::findingsHeading(count), heading);
    }

    void cardsShowNamesAndSeverities()
    {
        FindingsScreen::Params params;
        params.threats = {
            QVariantMap{{"severity", "low"}, {"description", ""}},
            QVariantMap{{"name", "Medium one"}, {"severity", "MEDIUM"}, {"description", "Why"}}};
        params.checksRun = 11;
        FindingsScreen sheet(params);
        sheet.resize(420, 860);
        sheet.show();
        QCOMPARE(sheet.shownFindings()[0].value("name").toString(), QStringLiteral("Medium one"));
        const QList<GlassCard *> cards = sheet.findChildren<GlassCard *>("findingCard");
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards[1]->findChild<BrandTextLabel *>("findingTitle")->plainText(),
                 QStringLiteral("Unnamed finding"));
        QVERIFY(!cards[1]->findChild<BrandTextLabel *>("findingDescription"));
        QCOMPARE(FindingsScreen::severityColor("low"), QColor(0xFF, 0xB8, 0x00));
        QCOMPARE(FindingsScreen::severityIcon("Critical"), QStringLiteral("danger_triangle"));
        QCOMPARE(FindingsScreen::severityIcon("severe"), QStringLiteral("info_circle"));
        QCOMPARE(sheet.footerButton()->label(), QStringLiteral("Done")); // no fix-all offered
        QVERIFY(!sheet.findChild<BrandTextLabel *>("notRunNote"));       // every stage ran
    }
};

QTEST_MAIN(TestHomeScanFlow)
#include "tst_home_scan_flow.moc"
