// The permission manager over a scripted permission service: the check's lists and detection
// capability, the system-access fallbacks, the rationale and settings flows and the bulk summaries.
#include "permissions/permission_manager.h"

#include "support/await.h"

#include <QTest>

using namespace kav::app;
using kav::test::await;

namespace {

using Statuses = QMap<Permission, PermissionStatus>;

struct Script {
    Statuses statuses;
    Statuses afterRequest; // what a request answers
    bool usageStats = false;
    bool accessibility = false;
    std::function<SystemAccess()> access = [] { return SystemAccess{}; };
    QList<Permission> requested;
    int settingsOpened = 0;
};

PermissionService serviceFor(Script &script)
{
    PermissionService service;
    service.status = [&script](Permission p) -> QCoro::Task<PermissionStatus> {
        co_return script.statuses.value(p, PermissionStatus::denied);
    };
    service.request = [&script](Permission p) -> QCoro::Task<PermissionStatus> {
        script.requested.append(p);
        co_return script.afterRequest.value(p, PermissionStatus::denied);
    };
    service.requestMany = [&script](QList<Permission> ps) -> QCoro::Task<Statuses> {
        Statuses answer;
        for (Permission p : ps) {
            script.requested.append(p);
            answer.insert(p, script.afterRequest.value(p, PermissionStatus::denied));
        }
        co_return answer;
    };
    service.openAppSettings = [&script]() -> QCoro::Task<bool> {
        ++script.settingsOpened;
        co_return true;
    };
    service.checkRootAccess = [&script]() -> QCoro::Task<SystemAccess> { co_return script.access(); };
    service.openUsageStatsSettings = []() -> QCoro::Task<> {
        throw SystemChannelError(SystemFailure::missingHandler, QStringLiteral("openUsageStatsSettings"), {},
                                 {});
        co_return;
    };
    service.openAccessibilitySettings = []() -> QCoro::Task<> { co_return; };
    service.usageStatsHeld = [&script]() -> QCoro::Task<bool> { co_return script.usageStats; };
    service.accessibilityHeld = [&script]() -> QCoro::Task<bool> { co_return script.accessibility; };
    return service;
}

constexpr auto G = PermissionStatus::granted;
constexpr auto D = PermissionStatus::denied;
constexpr auto P = PermissionStatus::permanentlyDenied;
constexpr auto R = PermissionStatus::restricted;

} // namespace

Q_DECLARE_METATYPE(Statuses)
Q_DECLARE_METATYPE(kav::app::SystemAccess)

class TestPermissionManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void check_data()
    {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<bool>("special");
        QTest::addColumn<SystemAccess>("access");
        QTest::addColumn<int>("score");
        QTest::addColumn<QStringList>("granted");
        QTest::addColumn<bool>("essential");

        const QStringList all{"Phone State", "SMS Access", "Location"};
        QTest::newRow("nothing granted")
            << Statuses{{Permission::phone, D}, {Permission::sms, D}, {Permission::location, D}} << false
            << SystemAccess{} << 35 << QStringList{} << false;
        QTest::newRow("all three") << Statuses{{Permission::phone, G},
                                               {Permission::sms, G},
                                               {Permission::location, G}}
                                   << false << SystemAccess{} << 55 << all << true;
        QTest::newRow("everything with root")
            << Statuses{{Permission::phone, G}, {Permission::sms, G}, {Permission::location, G}} << true
            << SystemAccess{true, QStringLiteral("Shell")} << 95
            << (all + QStringList{"Usage Stats", "Accessibility", "Root Access"}) << true;
        QTest::newRow("shell access") << Statuses{} << false << SystemAccess{false, QStringLiteral("Shell")}
                                      << 45 << QStringList{"Enhanced Access"} << false;
        QTest::newRow("shell in other case")
            << Statuses{} << false << SystemAccess{false, QStringLiteral("shell")} << 35 << QStringList{}
            << false;
        QTest::newRow("restricted counts as not granted")
            << Statuses{{Permission::phone, R}, {Permission::sms, G}} << false << SystemAccess{} << 45
            << QStringList{"SMS Access"} << false;
    }

    void check()
    {
        QFETCH(Statuses, statuses);
        QFETCH(bool, special);
        QFETCH(SystemAccess, access);
        Script script;
        script.statuses = statuses;
        script.usageStats = special;
        script.accessibility = special;
        script.access = [access] { return access; };
        PermissionManager manager(serviceFor(script));
        const PermissionScanResult result = await(manager.checkAllPermissions());
        QTEST(result.detectionCapability, "score");
        QTEST(result.granted, "granted");
        QTEST(result.hasAllEssential(), "essential");
    }

    void failingRootCheckFallsBackToStandard()
    {
        Script script;
        script.access = []() -> SystemAccess {
            // What the channel client throws for a "hasRoot" that is not a bool.
            throw SystemChannelError(SystemFailure::failed, QStringLiteral("checkRootAccess"),
                                     QStringLiteral("malformed-reply"), QStringLiteral("hasRoot"));
        };
        PermissionManager manager(serviceFor(script));
        const PermissionScanResult result = await(manager.checkAllPermissions());
        QCOMPARE(manager.accessMethod(), QStringLiteral("Standard"));
        QVERIFY(!manager.hasRootAccess());
        QCOMPARE(result.detectionCapability, 35);
        QCOMPARE(result.denied, (QStringList{"Phone State", "SMS Access", "Location"}));
        QCOMPARE(result.grantedCountText(), QStringLiteral("0 of 3 permissions granted"));
    }

    void rationaleFlows()
    {
        Script script;
        script.statuses = {{Permission::sms, D}, {Permission::location, P}};
        script.afterRequest = {{Permission::sms, G}};
        PermissionManager manager(serviceFor(script));
        int rationales = 0;
        int settingsSheets = 0;
        bool answer = false;
        PermissionSheets sheets;
        sheets.rationale = [&](QString, QString, QString) -> QCoro::Task<bool> {
            ++rationales;
            co_return answer;
        };
        sheets.settings = [&](QString, QString) -> QCoro::Task<> {
            ++settingsSheets;
            co_return;
        };

        // Cancelled: the status read first, nothing asked.
        QCOMPARE(await(manager.requestPermissionWithRationale(sheets, Permission::sms, "Grant SMS Access",
                                                              "r", "b")),
                 D);
        QVERIFY(script.requested.isEmpty());
        // Confirmed: the request's answer.
        answer = true;
        QCOMPARE(await(manager.requestPermissionWithRationale(sheets, Permission::sms, "Grant SMS Access",
                                                              "r", "b")),
                 G);
        QCOMPARE(script.requested, QList<Permission>{Permission::sms});
        // Permanently denied: the settings sheet only, never a request.
        QCOMPARE(await(manager.requestPermissionWithRationale(sheets, Permission::location, "Grant Location",
                                                              "r", "b")),
                 P);
        QCOMPARE(settingsSheets, 1);
        QCOMPARE(rationales, 2);
        QCOMPARE(script.requested.size(), 1);
        // Page gone: no sheet.
        sheets.isShown = [] { return false; };
        QCOMPARE(await(manager.requestPermissionWithRationale(sheets, Permission::phone, "Grant Phone State",
                                                              "r", "b")),
                 D);
        QCOMPARE(rationales, 2);
    }

    void specialAccessOpeners()
    {
        Script script;
        PermissionManager manager(serviceFor(script));
        PermissionSheets sheets;
        sheets.confirmUsageStats = []() -> QCoro::Task<bool> { co_return true; };
        sheets.confirmAccessibility = []() -> QCoro::Task<bool> { co_return false; };
        QVERIFY(!await(manager.requestUsageStatsPermission(sheets)));    // the opener has no handler
        QVERIFY(!await(manager.requestAccessibilityPermission(sheets))); // refused in the sheet
    }

    void bulkSummaries()
    {
        Script script;
        script.afterRequest = {{Permission::phone, G}, {Permission::location, G}, {Permission::sms, D}};
        PermissionManager manager(serviceFor(script));
        const Statuses essential = await(manager.requestEssentialPermissions());
        QCOMPARE(PermissionManager::grantSummary(essential, QStringLiteral("essential")),
                 QStringLiteral("Granted 1 of 1 essential permissions"));
        QVERIFY(PermissionManager::allGranted(essential));
        const Statuses advanced = await(manager.requestAdvancedPermissions());
        QCOMPARE(PermissionManager::grantSummary(advanced, QStringLiteral("advanced")),
                 QStringLiteral("Granted 2 of 3 advanced permissions"));
        QVERIFY(!PermissionManager::allGranted(advanced));
        QCOMPARE(script.requested, (QList<Permission>{Permission::phone, Permission::sms,
                                                      Permission::location, Permission::phone}));
    }

    void capabilityLabels_data()
    {
        QTest::addColumn<int>("capability");
        QTest::addColumn<QString>("label");
        QTest::newRow("80") << 80 << "Excellent";
        QTest::newRow("79") << 79 << "Good";
        QTest::newRow("50") << 50 << "Good";
        QTest::newRow("49") << 49 << "Limited";
    }

    void capabilityLabels()
    {
        QFETCH(int, capability);
        QTEST(detectionCapabilityLabel(capability), "label");
    }
};

QTEST_GUILESS_MAIN(TestPermissionManager)
#include "tst_permission_manager.moc"
