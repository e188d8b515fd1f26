// The device-security feature pages over their providers and a fake backend: what they show in the
// states that matter, and renders in both themes (KAV_SCREENSHOT_DIR keeps the pictures).
#include "presentation/kit/drop_down.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/text_label.h"
#include "providers/app_security_provider.h"
#include "providers/forensics_provider.h"
#include "providers/supply_chain_provider.h"
#include "screens/app_security/app_security_screen.h"
#include "screens/forensics/forensics_screen.h"
#include "screens/permission_setup_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "screens/supply_chain/supply_chain_screen.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/fit_checks.h"
#include "support/screen_shots.h"

#include <kavengine/codec.h>

#include <QCoro/QCoroSignal>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace kav::app;
using kav::test::await;
namespace engine = kav::engine;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

Q_DECLARE_METATYPE(kav::app::Brightness)
Q_DECLARE_METATYPE(Qt::ApplicationState)
Q_DECLARE_METATYPE(QList<kav::app::PermissionStatus>)

namespace {

QStringList shownTexts(const QWidget *root)
{
    QStringList texts;
    for (const BrandTextLabel *label : root->findChildren<BrandTextLabel *>())
        texts << label->plainText();
    for (const TextLabel *label : root->findChildren<TextLabel *>())
        texts << label->text();
    return texts;
}

QByteArray analysisWith(int findings)
{
    QJsonArray anomalies;
    for (int i = 0; i < findings; ++i)
        anomalies.append(QJsonObject{{"title", QStringLiteral("Finding %1").arg(i)},
                                     {"severity", i == 0 ? "high" : "low"},
                                     {"type", "network"}});
    return QJsonDocument(QJsonObject{{"anomalies", anomalies}}).toJson();
}

PermissionService grantingService()
{
    PermissionService service;
    service.status = [](Permission p) -> QCoro::Task<PermissionStatus> {
        co_return p == Permission::phone ? PermissionStatus::granted : PermissionStatus::denied;
    };
    service.request = [](Permission) -> QCoro::Task<PermissionStatus> {
        co_return PermissionStatus::granted;
    };
    service.requestMany = [](QList<Permission> ps) -> QCoro::Task<QMap<Permission, PermissionStatus>> {
        QMap<Permission, PermissionStatus> answer;
        for (Permission p : ps)
            answer.insert(p, PermissionStatus::granted);
        co_return answer;
    };
    service.openAppSettings = []() -> QCoro::Task<bool> { co_return false; };
    service.checkRootAccess = []() -> QCoro::Task<SystemAccess> { co_return SystemAccess{}; };
    service.openUsageStatsSettings = []() -> QCoro::Task<> { co_return; };
    service.openAccessibilitySettings = []() -> QCoro::Task<> { co_return; };
    return service;
}

// Nothing the page lists exists here: no handler for phone state and SMS, "UNSUPPORTED" for
// location, neither special access nor the root check.
PermissionService absentService()
{
    PermissionService service = grantingService();
    service.status = [](Permission p) -> QCoro::Task<PermissionStatus> {
        if (p == Permission::location)
            throw engine::PlatformException(QStringLiteral("UNSUPPORTED"));
        throw engine::MissingPluginException(QStringLiteral("no handler"));
        co_return PermissionStatus::granted;
    };
    service.checkRootAccess = []() -> QCoro::Task<SystemAccess> {
        throw SystemChannelError(SystemFailure::missingHandler, QStringLiteral("checkRootAccess"), {}, {});
        co_return SystemAccess{};
    };
    service.usageStatsExists = [] { return false; };
    service.accessibilityExists = [] { return false; };
    return service;
}

QStringList buttonNames(const QWidget *root)
{
    QStringList names;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        names << button->accessibleName();
    return names;
}

} // namespace

class TestDeviceSecurityScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_env.setUp();
        m_env.backend().on("GET", QStringLiteral("/api/v1/forensics/iocs/stats"),
                           FakeResponse::json(QJsonObject{{"total", 1200}, {"domains", 800}, {"ips", 300}}));
        m_env.backend().on("GET", QStringLiteral("/api/v1/forensics/capabilities"),
                           FakeResponse::json(QJsonObject{}));
        m_env.backend().on("GET", QStringLiteral("/api/v1/supply-chain/trackers"),
                           FakeResponse::json(QJsonObject{{"trackers", QJsonArray{"com.mixpanel"}}}));
    }
    void cleanup() { m_env.tearDown(); }

    void forensicsResultCard_data()
    {
        QTest::addColumn<int>("findings");
        QTest::addColumn<QString>("viewAll");
        QTest::newRow("three") << 3 << "";
        QTest::newRow("four") << 4 << "View all 4 findings";
    }

    void forensicsResultCard()
    {
        QFETCH(int, findings);
        m_env.backend().on("POST", QStringLiteral("/api/v1/forensics/full-analysis"),
                           FakeResponse{200, analysisWith(findings)});
        m_env.clock().setNow(QDateTime(QDate(2026, 3, 9), QTime(12, 0)));
        ForensicsProvider provider;
        await(provider.runFullAnalysis());
        ForensicsScreen screen(provider);
        screen.refresh();
        QTEST(screen.viewAllText(), "viewAll");
        // The history dates the run as every list does: day/month/year.
        QVERIFY(shownTexts(&screen).contains(QStringLiteral("%1 findings - 9/3/2026").arg(findings)));
        QVERIFY(shownTexts(&screen).contains(QStringLiteral("Threats Detected!")));
        QVERIFY(
            shownTexts(&screen).contains(QStringLiteral("%1 finding(s) from Full Analysis").arg(findings)));
    }

    void appSecurityOnThisPlatform()
    {
        AppSecurityProvider provider;
        await(provider.init());
        AppSecurityScreen screen(provider);
        screen.refresh();
        const QStringList texts = shownTexts(&screen);
        // The inventory cannot be read here: every tab says so and why, none a clean result or a
        // count of apps that were never looked at.
        const QString reason =
            QStringLiteral("The installed-app inventory is only available on Android devices.");
        const QList<StateView *> views = screen.findChildren<StateView *>();
        QCOMPARE(views.size(), 3);
        for (const StateView *view : views) {
            QCOMPARE(view->property("viewState").toString(), QStringLiteral("unavailable"));
            QCOMPARE(view->property("viewMessage").toString(), reason);
        }
        for (const char *clean :
             {"No apps found", "No high risk apps detected", "Total Apps", "Scan apps to see risk breakdown"})
            QVERIFY2(!texts.contains(QString::fromUtf8(clean)), clean);
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("scanAppsButton")));
        QVERIFY(!screen.sortDropDown()); // nothing to sort
        QCOMPARE(AppSecurityScreen::malwareBannerText(1), QStringLiteral("1 malware app detected!"));
        QCOMPARE(AppSecurityScreen::malwareBannerText(2), QStringLiteral("2 malware apps detected!"));
    }

    // Before the inventory is read the Apps tab offers its order in the kit's drop-down: risk score
    // until the user chooses another, which goes to the provider and shows after the render.
    void appSecuritySortsThroughTheKitDropDown()
    {
        AppSecurityProvider provider;
        AppSecurityScreen screen(provider);
        screen.resize(420, 860);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.refresh();
        QPointer<DropDown> sort = screen.sortDropDown();
        QVERIFY(sort);
        QCOMPARE(sort->accessibleName(), QStringLiteral("Sort apps"));
        QStringList labels;
        for (int i = 0; i < sort->count(); ++i)
            labels << sort->itemText(i);
        QCOMPARE(labels, (QStringList{appSortOptionLabel(AppSortOption::name),
                                      appSortOptionLabel(AppSortOption::riskScore),
                                      appSortOptionLabel(AppSortOption::installDate),
                                      appSortOptionLabel(AppSortOption::privacyGrade)}));
        QCOMPARE(sort->currentText(), appSortOptionLabel(AppSortOption::riskScore));
        QCOMPARE(sort->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        sort->setFocus();
        QTest::keyClick(sort, Qt::Key_Down);
        QTRY_COMPARE(provider.sortOption(), AppSortOption::installDate);
        QTRY_VERIFY(!sort);
        QVERIFY(screen.sortDropDown());
        QCOMPARE(screen.sortDropDown()->currentText(), appSortOptionLabel(AppSortOption::installDate));
    }

    // At the smallest window (360x560) every tab fits the bar, no text is cut without an ellipsis
    // or mid-line, and each tab's last card scrolls out from under the floating bar.
    void appSecurityAtTheSmallestWindow()
    {
        AppSecurityProvider provider; // not read yet: every tab shows its content
        AppSecurityScreen screen(provider);
        screen.resize(360, 560);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        GlassTabPage *page = screen.tabPage();
        for (int tab = 0; tab < page->tabCount(); ++tab) {
            page->animateToTab(tab);
            QTest::qWait(400);
            kav::test::saveScreenShot(screen.grab().toImage(), QStringLiteral("app-security-%1").arg(tab),
                                      AppColors::uiBrightness(), QStringLiteral("-smallest"));
            const QStringList faults = kav::test::cutContent(&screen) + kav::test::tabPageFaults(page);
            QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("tab %1: ").arg(tab) + faults.join("; ")));
        }
    }

    void supplyChainBanner()
    {
        QCOMPARE(SupplyChainScreen::alertBannerText(1), QStringLiteral("1 critical vulnerability alert"));
        QCOMPARE(SupplyChainScreen::alertBannerText(5), QStringLiteral("5 critical vulnerability alerts"));
    }

    void permissionSetupChecksOnOpening()
    {
        PermissionSetupScreen screen(grantingService());
        QTRY_VERIFY(screen.result());
        QCOMPARE(screen.result()->detectionCapability, std::optional<int>(42)); // 40 of 95 points
        QVERIFY(screen.result()->hasAllEssential());
        // Usage access and accessibility exist here and are not turned on, and the root check finds
        // standard access: they count as not granted.
        QTRY_VERIFY(shownTexts(&screen).contains(QStringLiteral("1 of 6 permissions granted")));
    }

    // Permissions that do not exist here (no handler for phone state and SMS, "UNSUPPORTED" for
    // location, neither special access nor the root check): none shows as held or offers a grant, each
    // says it is not available, and the capability is unavailable with its reason instead of a score.
    void permissionSetupShowsWhatDoesNotExistHere()
    {
        PermissionService service = absentService();
        PermissionSetupScreen screen(service);
        screen.resize(420, 860);
        screen.show();
        QTRY_VERIFY(screen.result());
        QTRY_VERIFY(screen.findChild<QWidget *>(QStringLiteral("permissionCard_SMS Access")));
        QCoreApplication::processEvents();
        QVERIFY(!screen.result()->granted.contains(QStringLiteral("SMS Access")));
        QCOMPARE(screen.result()->detectionCapability, std::nullopt);
        for (const QString &name :
             {QStringLiteral("Phone State"), QStringLiteral("SMS Access"), QStringLiteral("Location"),
              QStringLiteral("Usage Stats"), QStringLiteral("Accessibility")}) {
            QWidget *card = screen.findChild<QWidget *>(QStringLiteral("permissionCard_") + name);
            QVERIFY2(card, qPrintable(name));
            QVERIFY2(shownTexts(card).contains(QStringLiteral("Not available on this system")),
                     qPrintable(name));
            QVERIFY2(!card->findChild<QWidget *>(QStringLiteral("permissionHeld")), qPrintable(name));
            QVERIFY2(card->findChildren<QAbstractButton *>().isEmpty(), qPrintable(name));
        }
        QWidget *capability = screen.findChild<QWidget *>(QStringLiteral("capabilityCard"));
        QVERIFY(capability);
        QCOMPARE(capability->property("viewState").toString(), QStringLiteral("unavailable"));
        for (const QString &text : shownTexts(&screen))
            QVERIFY2(!text.endsWith(QLatin1Char('%')), qPrintable(text));
        // Nothing is left to grant: only "Continue".
        QStringList buttons;
        for (const QAbstractButton *button : screen.findChildren<QAbstractButton *>())
            if (!button->text().isEmpty())
                buttons << button->text();
        QCOMPARE(buttons, QStringList{QStringLiteral("Continue")});
    }

    // The count, the percentage and the bottom bar agree: everything that exists here held reads
    // "n of n" beside 100 % with no "Grant All Remaining"; what does not exist is shown as not
    // available and counted nowhere; the bulk grant is offered only while something can be asked for.
    void permissionSetupCountPercentageAndButtonsAgree_data()
    {
        QTest::addColumn<QList<PermissionStatus>>("runtime"); // phone, SMS, location
        QTest::addColumn<bool>("specialExists");
        QTest::addColumn<bool>("specialHeld");
        QTest::addColumn<int>("root"); // -1: no root check here, 0: standard access, 1: root
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("grantAll");
        constexpr auto G = PermissionStatus::granted;
        constexpr auto D = PermissionStatus::denied;
        constexpr auto NA = PermissionStatus::notAvailable;
        QTest::newRow("everything here held")
            << QList<PermissionStatus>{G, G, G} << true << true << -1 << "5 of 5 permissions granted"
            << "100%" << false;
        QTest::newRow("this desktop: location only, held")
            << QList<PermissionStatus>{NA, NA, G} << false << false << -1 << "1 of 1 permissions granted"
            << "100%" << false;
        QTest::newRow("SMS refused") << QList<PermissionStatus>{G, D, G} << false << false << -1
                                     << "2 of 3 permissions granted"
                                     << "78%" << true;
        QTest::newRow("special access not turned on")
            << QList<PermissionStatus>{G, G, G} << true << false << -1 << "3 of 5 permissions granted"
            << "69%" << false;
        QTest::newRow("root check here, root held")
            << QList<PermissionStatus>{G, G, G} << true << true << 1 << "6 of 6 permissions granted"
            << "100%" << false;
        QTest::newRow("root check here, not held")
            << QList<PermissionStatus>{G, G, G} << true << true << 0 << "5 of 6 permissions granted"
            << "84%" << false;
    }
    void permissionSetupCountPercentageAndButtonsAgree()
    {
        QFETCH(QList<PermissionStatus>, runtime);
        QFETCH(bool, specialExists);
        QFETCH(bool, specialHeld);
        QFETCH(int, root);
        QFETCH(QString, count);
        QFETCH(QString, percent);
        QFETCH(bool, grantAll);
        PermissionService service = absentService(); // no root check here
        service.status = [runtime](Permission p) -> QCoro::Task<PermissionStatus> {
            const PermissionStatus status = runtime.at(p == Permission::phone ? 0
                                                       : p == Permission::sms ? 1
                                                                              : 2);
            if (status == PermissionStatus::notAvailable)
                throw engine::MissingPluginException(QStringLiteral("no handler"));
            co_return status;
        };
        service.usageStatsExists = [specialExists] { return specialExists; };
        service.accessibilityExists = [specialExists] { return specialExists; };
        service.usageStatsHeld = [specialHeld]() -> QCoro::Task<bool> { co_return specialHeld; };
        service.accessibilityHeld = [specialHeld]() -> QCoro::Task<bool> { co_return specialHeld; };
        if (root >= 0)
            service.checkRootAccess = [root]() -> QCoro::Task<SystemAccess> {
                co_return SystemAccess{root == 1, SystemAccess::Standard};
            };
        PermissionSetupScreen screen(service);
        screen.resize(420, 860);
        QTRY_VERIFY(screen.result());
        QCoreApplication::processEvents(); // the page is rebuilt after the current event
        const QStringList texts = shownTexts(&screen);
        QVERIFY2(texts.contains(count), qPrintable(texts.join(" | ")));
        QVERIFY2(texts.contains(percent), qPrintable(texts.join(" | ")));
        QStringList buttons;
        for (const QAbstractButton *button : screen.findChildren<QAbstractButton *>())
            if (!button->text().isEmpty())
                buttons << button->text();
        QCOMPARE(buttons.contains(QStringLiteral("Grant All Remaining")), grantAll);
        QVERIFY(buttons.contains(QStringLiteral("Continue")));
    }

    // A permission refused for good opens a sheet whose "Open Settings" opens this system's settings
    // where there are any; where there are none, the sheet does not offer it.
    void permissionSetupOpenSettings_data()
    {
        QTest::addColumn<bool>("settingsExist");
        QTest::newRow("settings to open") << true;
        QTest::newRow("no settings here") << false;
    }
    void permissionSetupOpenSettings()
    {
        QFETCH(bool, settingsExist);
        auto opened = std::make_shared<int>(0);
        PermissionService service = grantingService();
        service.status = [](Permission p) -> QCoro::Task<PermissionStatus> {
            co_return p == Permission::location ? PermissionStatus::permanentlyDenied
                                                : PermissionStatus::granted;
        };
        service.openAppSettings = [opened]() -> QCoro::Task<bool> {
            ++*opened;
            co_return true;
        };
        service.settingsExist = [settingsExist] { return settingsExist; };
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new PermissionSetupScreen(service);
        navigator.setHome(screen);
        navigator.show();
        QTRY_VERIFY(screen->result());
        startDetached(screen->requestPermission(Permission::location, QStringLiteral("Location")),
                      "test.request");
        SheetPanel *sheet = nullptr;
        QTRY_VERIFY((sheet = navigator.topRouteWidget() ? navigator.topRouteWidget()->findChild<SheetPanel *>(
                                                              "permissionSettingsSheet")
                                                        : nullptr));
        auto *primary = qobject_cast<BrandButton *>(sheet->primaryButton());
        QVERIFY(primary);
        QCOMPARE(primary->label(),
                 settingsExist ? QStringLiteral("Open Settings") : QStringLiteral("Cancel"));
        QCOMPARE(sheet->secondaryButton() != nullptr, settingsExist);
        QTest::mouseClick(primary, Qt::LeftButton, {}, primary->rect().center());
        QTRY_VERIFY(!navigator.topRouteWidget() ||
                    !navigator.topRouteWidget()->findChild<SheetPanel *>("permissionSettingsSheet"));
        QTRY_COMPARE(*opened, settingsExist ? 1 : 0);
    }

    void permissionSetupChecksAgainOnReturn_data()
    {
        QTest::addColumn<Qt::ApplicationState>("away");
        QTest::newRow("inactive") << Qt::ApplicationInactive;
        QTest::newRow("hidden") << Qt::ApplicationHidden;
        QTest::newRow("suspended") << Qt::ApplicationSuspended;
    }

    // SMS and usage access granted in the system settings while the application was away: nothing
    // is checked while it is away, and its return alone shows both as granted.
    void permissionSetupChecksAgainOnReturn()
    {
        QFETCH(Qt::ApplicationState, away);
        auto sms = std::make_shared<PermissionStatus>(PermissionStatus::denied);
        auto usageStats = std::make_shared<bool>(false);
        PermissionService service = grantingService();
        service.status = [sms](Permission p) -> QCoro::Task<PermissionStatus> {
            co_return p == Permission::phone ? PermissionStatus::granted
            : p == Permission::sms           ? *sms
                                             : PermissionStatus::denied;
        };
        service.usageStatsHeld = [usageStats]() -> QCoro::Task<bool> { co_return *usageStats; };
        PermissionSetupScreen screen(service);
        QTRY_VERIFY(screen.result());
        // SMS and usage access as held, by the check and on their cards.
        const auto held = [&screen] {
            QCoreApplication::processEvents(); // the page is rebuilt after the current event
            const QStringList buttons = buttonNames(&screen);
            const QStringList &granted = screen.result()->granted;
            return QList<bool>{granted.contains(QStringLiteral("SMS Access")),
                               !buttons.contains(QStringLiteral("Grant SMS Access")),
                               granted.contains(QStringLiteral("Usage Stats")),
                               !buttons.contains(QStringLiteral("Enable Usage Stats"))};
        };
        QCOMPARE(held(), QList<bool>(4, false));
        const int checks = screen.checksRun();

        emit qGuiApp->applicationStateChanged(away);
        *sms = PermissionStatus::granted;
        *usageStats = true;
        QCOMPARE(held(), QList<bool>(4, false));
        QCOMPARE(screen.checksRun(), checks);

        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(screen.checksRun(), checks + 1);
        QCOMPARE(held(), QList<bool>(4, true));
    }

    void supplyChainTwoQuickPressesScanOnce_data()
    {
        QTest::addColumn<bool>("keyboard"); // Space on the focused control, else a mouse click
        QTest::newRow("refresh action, mouse") << false;
        QTest::newRow("refresh action, keyboard") << true;
    }

    // Two presses of the title bar's scan control before the first scan has finished: two haptic
    // feedbacks, one scan. It is the page's one scan control: no floating button beside the search.
    void supplyChainTwoQuickPressesScanOnce()
    {
        QFETCH(bool, keyboard);
        int haptics = 0;
        Haptics::setListener(
            [&haptics](Haptics::Kind kind) { haptics += kind == Haptics::Kind::MediumImpact; });
        const auto quiet = qScopeGuard([] { Haptics::setListener({}); });
        SupplyChainProvider provider;
        SupplyChainScreen screen(provider);
        screen.resize(420, 860);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(provider.service().sdkTable().size() == 27 && !provider.isLoading());
        int scans = 0;
        connect(&provider, &SupplyChainProvider::changed, &screen,
                [&] { scans += provider.isScanning(); }); // once as each scan starts

        QList<QAbstractButton *> controls;
        for (QAbstractButton *button : screen.findChildren<QAbstractButton *>()) {
            if (button->accessibleName() == QStringLiteral("Scan Apps"))
                controls << button;
        }
        QCOMPARE(controls.size(), 1);
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("scanAppsButton")));
        QAbstractButton *control = controls.first();
        control->setFocus();
        for (int press = 0; press < 2; ++press) {
            if (keyboard)
                QTest::keyClick(control, Qt::Key_Space);
            else
                QTest::mouseClick(control, Qt::LeftButton);
        }
        QTRY_VERIFY(!provider.isScanning());
        QCOMPARE(haptics, 2);
        QCOMPARE(scans, 1);
        QVERIFY(provider.error()->startsWith(QStringLiteral("Scan failed: ")));
        // Nothing could be scanned here: the tab says so and why, with no summary of zeros.
        QTRY_COMPARE(screen.findChild<StateView *>()->property("viewState").toString(),
                     QStringLiteral("unavailable"));
        QCOMPARE(screen.findChild<StateView *>()->property("viewMessage").toString(),
                 SupplyChainMonitorService::scanUnavailableReason());
        for (const char *clean : {"0 apps scanned", "No Vulnerabilities", "No Trackers Found"})
            QVERIFY2(!shownTexts(&screen).contains(QString::fromUtf8(clean)), clean);
    }

    // An alert published without any app scanned is no scan: the banner shows it, but no summary of
    // zeros ("No Vulnerabilities", "0 apps scanned") and every tab says why nothing was scanned.
    void supplyChainAlertWithoutAScanShowsNoZeros()
    {
        SupplyChainProvider provider;
        SupplyChainScreen screen(provider);
        screen.resize(420, 860);
        QTRY_VERIFY(provider.service().sdkTable().size() == 27 && !provider.isLoading());
        emit provider.service().vulnerabilityAlert(Vulnerability{
            QStringLiteral("CVE-2026-7"), QStringLiteral("Mixpanel"), QStringLiteral("critical"), {}, 9.8});
        QCoreApplication::processEvents();
        const QStringList texts = shownTexts(&screen);
        QVERIFY(texts.contains(SupplyChainScreen::alertBannerText(1)));
        for (const char *zero :
             {"No Vulnerabilities", "0 apps scanned", "No Trackers Found", "No Libraries Found"})
            QVERIFY2(!texts.contains(QString::fromUtf8(zero)), zero);
        const QList<StateView *> views = screen.findChildren<StateView *>();
        QCOMPARE(views.size(), 3);
        for (const StateView *view : views)
            QCOMPARE(view->property("viewState").toString(), QStringLiteral("unavailable"));
    }

    // The search narrows each tab to what matches (case aside); where nothing does, the tab says so
    // instead of "none found".
    void supplyChainSearchNarrowsTheTabs()
    {
        SupplyChainProvider provider;
        SupplyChainScreen screen(provider);
        screen.resize(420, 860);
        QTRY_VERIFY(provider.service().sdkTable().size() == 27 && !provider.isLoading());
        DependencyScanResult result;
        result.appName = QStringLiteral("Demo");
        result.libraries = {ThirdPartyLibrary{QStringLiteral("Mixpanel"), QStringLiteral("com.mixpanel"),
                                              LibraryCategory::analytics, true, LibraryRisk::high},
                            ThirdPartyLibrary{QStringLiteral("OkHttp"), QStringLiteral("okhttp3"),
                                              LibraryCategory::networking, false, LibraryRisk::low}};
        result.vulnerabilities = {
            Vulnerability{QStringLiteral("CVE-2026-1"),
                          QStringLiteral("Mixpanel"),
                          QStringLiteral("critical"),
                          {},
                          9.8},
            Vulnerability{
                QStringLiteral("CVE-2026-2"), QStringLiteral("OkHttp"), QStringLiteral("high"), {}, 7.5}};
        emit provider.service().scanResult(result);
        QCoreApplication::processEvents(); // rendered after the current event
        const auto shownAfter = [&screen](const QString &search) {
            screen.tabPage()->toggleSearch();
            QTest::keyClicks(screen.tabPage()->searchField(), search); // typed, as a user does
            QCoreApplication::processEvents();
            const QStringList texts = shownTexts(&screen);
            screen.tabPage()->toggleSearch(); // closes and clears it
            QCoreApplication::processEvents();
            return texts;
        };
        const QStringList all = shownTexts(&screen);
        QVERIFY(all.contains(QStringLiteral("CVE-2026-1")) && all.contains(QStringLiteral("CVE-2026-2")));
        const QStringList okhttp = shownAfter(QStringLiteral("okhttp"));
        QVERIFY(okhttp.contains(QStringLiteral("CVE-2026-2")));
        QVERIFY(!okhttp.contains(QStringLiteral("CVE-2026-1")));
        QVERIFY(okhttp.contains(QStringLiteral("OkHttp")));
        const QStringList nothing = shownAfter(QStringLiteral("zzz"));
        QVERIFY(!nothing.contains(QStringLiteral("CVE-2026-1")) &&
                !nothing.contains(QStringLiteral("CVE-2026-2")));
        QVERIFY(!nothing.contains(QStringLiteral("No Vulnerabilities")));
        QCOMPARE(nothing.count(QStringLiteral("No Matches")), 3);
        QVERIFY(shownTexts(&screen).contains(QStringLiteral("CVE-2026-1"))); // all again once closed
    }

    // "Grant All Remaining" with SMS refused: the summary in the brand pink, then a new check.
    void grantAllRemainingReportsInASnackBar()
    {
        PermissionService service = grantingService();
        service.requestMany = [](QList<Permission> ps) -> QCoro::Task<QMap<Permission, PermissionStatus>> {
            QMap<Permission, PermissionStatus> answer;
            for (Permission p : ps)
                answer.insert(p, p == Permission::sms ? PermissionStatus::denied : PermissionStatus::granted);
            co_return answer;
        };
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new PermissionSetupScreen(service);
        navigator.setHome(screen);
        navigator.show();
        QTRY_VERIFY(screen->result());
        const int checks = screen->checksRun();
        await(screen->grantAllRemaining());
        QCOMPARE(navigator.snackBars()->currentText(), QStringLiteral("Granted 2 of 3 advanced permissions"));
        QCOMPARE(navigator.snackBars()->currentBackground(), QColor(0xFFFF3DA6));
        QCOMPARE(screen->checksRun(), checks + 1);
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
        m_env.backend().on("POST", QStringLiteral("/api/v1/forensics/full-analysis"),
                           FakeResponse{200, analysisWith(5)});
        ForensicsProvider forensics;
        await(forensics.runFullAnalysis());
        SupplyChainProvider supplyChain;
        AppSecurityProvider apps;
        await(apps.init());
        QObject *never = &m_never;
        auto runner =
            [never](DeviceScanService::ProgressCallback onProgress) -> QCoro::Task<QList<QVariantMap>> {
            for (int i = 0; i < 4; ++i) {
                DeviceScanProgress p;
                p.stageIndex = i;
                p.stageCount = 11;
                p.stageName = PrivacyCheckView::initialStages().at(i);
                p.done = true;
                p.threatsSoFar = i;
                if (i == 1)
                    p.unavailableReason = QStringLiteral("unavailable on this build");
                onProgress(p);
            }
            co_await qCoro(never, &QObject::destroyed); // runs on while the page is shown
            co_return {};
        };
        auto finished =
            [](DeviceScanService::ProgressCallback onProgress) -> QCoro::Task<QList<QVariantMap>> {
            DeviceScanProgress p;
            p.stageCount = 11;
            p.stageIndex = 10;
            p.stageName = PrivacyCheckView::initialStages().at(10);
            p.done = true;
            onProgress(p);
            co_return {};
        };
        const auto waitForShown = [](QWidget *) { QTest::qWait(300); };
        kav::test::renderScreenShots(
            QStringLiteral("forensics"), brightness, [&] { return new ForensicsScreen(forensics); },
            waitForShown);
        // The sheet of all findings lies on its own surface, over the dimmed page.
        kav::test::renderScreenShots(
            QStringLiteral("forensics-all-findings"), brightness,
            [&] {
                auto *navigator = new Navigator;
                navigator->setHome(new ForensicsScreen(forensics));
                return navigator;
            },
            kav::test::OnScreen{{QStringLiteral("Full Analysis Results"), QStringLiteral("Finding 4")}},
            [](QWidget *widget) {
                auto *navigator = static_cast<Navigator *>(widget);
                QTRY_VERIFY(navigator->findChild<QWidget *>(QStringLiteral("viewAllFindings")));
                QWidget *viewAll = navigator->findChild<QWidget *>(QStringLiteral("viewAllFindings"));
                QTest::mouseClick(viewAll, Qt::LeftButton, {}, viewAll->rect().center());
                QTRY_COMPARE(navigator->topRouteName(), QStringLiteral("forensic_findings"));
            });
        kav::test::renderScreenShots(
            QStringLiteral("supply-chain"), brightness, [&] { return new SupplyChainScreen(supplyChain); },
            kav::test::OnScreen{{SupplyChainMonitorService::scanUnavailableReason()},
                                QStringLiteral("unavailable")},
            waitForShown);
        kav::test::renderScreenShots(
            QStringLiteral("app-security"), brightness, [&] { return new AppSecurityScreen(apps); },
            kav::test::OnScreen{{"The installed-app inventory is only available on Android devices."},
                                QStringLiteral("unavailable")});
        kav::test::renderScreenShots(
            QStringLiteral("permission-setup"), brightness,
            [] { return new PermissionSetupScreen(grantingService()); }, waitForShown);
        // Where nothing exists: the capability is unavailable with its reason, no score.
        kav::test::renderScreenShots(
            QStringLiteral("permission-setup-none-here"), brightness,
            [] { return new PermissionSetupScreen(absentService()); },
            {{QStringLiteral("Not available on this system"), noCapabilityReason()},
             QStringLiteral("unavailable")},
            waitForShown);
        auto cannotRun = [](DeviceScanService::ProgressCallback) -> QCoro::Task<QList<QVariantMap>> {
            throw DeviceScanUnavailableException();
            co_return {};
        };
        using kav::test::OnScreen;
        kav::test::renderScreenShots(
            QStringLiteral("scanning"), brightness, [&] { return new ScanningScreen(runner); },
            OnScreen{{"4 of 11 scan stages completed", "3 threats found so far", "Checking app data",
                      "Some checks aren't available on this device"}});
        kav::test::renderScreenShots(
            QStringLiteral("scanning-complete"), brightness, [&] { return new ScanningScreen(finished); },
            OnScreen{{"100%", "You're protected \u2014 no threats found"}});
        kav::test::renderScreenShots(
            QStringLiteral("privacy-check"), brightness, [&] { return new PrivacyCheckScreen(runner); },
            OnScreen{{"Running your privacy check", "4 of 11 checks done", "Couldn't run on this device",
                      "Scanning your apps for malware"}});
        // A scan where no stage could run is the state view's "unavailable" state with its reason.
        const OnScreen unavailable{{scanUnavailableMessage()}, QStringLiteral("unavailable")};
        kav::test::renderScreenShots(
            QStringLiteral("scanning-unavailable"), brightness, [&] { return new ScanningScreen(cannotRun); },
            unavailable);
        kav::test::renderScreenShots(
            QStringLiteral("privacy-check-unavailable"), brightness,
            [&] { return new PrivacyCheckScreen(cannotRun); }, unavailable);
    }

private:
    QObject m_never;
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_MAIN(TestDeviceSecurityScreens)
#include "tst_device_security_screens.moc"
