// The permission manager over a scripted permission service: the check's lists and detection
// capability, permissions that do not exist here, the system-access fallbacks, the rationale and
// settings flows and the bulk summaries; and the platform's service over plug-ins that answer as this
// desktop's do.
#include "permissions/permission_manager.h"

#include "core/platform_messenger.h"

#include "support/await.h"
#include "support/fake_channel_handler.h"
#include "support/fake_tools.h"

#include <kavengine/codec.h>

#include <QFile>
#include <QScopeGuard>
#include <QTest>

using namespace kav::app;
using kav::test::await;
namespace engine = kav::engine;

namespace {

using Statuses = QMap<Permission, PermissionStatus>;

// How the platform answers a status read.
enum class Answer { granted, denied, missingHandler, unsupported };

struct Script {
    Statuses statuses;
    QMap<Permission, Answer> failures; // status reads that fail instead
    bool specialExists = true;
    bool systemAccessExists = true;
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
        const Answer answer = script.failures.value(p, Answer::granted);
        if (answer == Answer::missingHandler)
            throw engine::MissingPluginException(QStringLiteral("No implementation found"));
        if (answer == Answer::unsupported)
            throw engine::PlatformException(QStringLiteral("UNSUPPORTED"), QStringLiteral("not here"));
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
    service.checkRootAccess = [&script]() -> QCoro::Task<SystemAccess> {
        if (!script.systemAccessExists)
            throw SystemChannelError(SystemFailure::missingHandler, QStringLiteral("checkRootAccess"), {},
                                     {});
        co_return script.access();
    };
    service.openUsageStatsSettings = []() -> QCoro::Task<> {
        throw SystemChannelError(SystemFailure::missingHandler, QStringLiteral("openUsageStatsSettings"), {},
                                 {});
        co_return;
    };
    service.openAccessibilitySettings = []() -> QCoro::Task<> { co_return; };
    service.usageStatsHeld = [&script]() -> QCoro::Task<bool> { co_return script.usageStats; };
    service.accessibilityHeld = [&script]() -> QCoro::Task<bool> { co_return script.accessibility; };
    service.usageStatsExists = [&script] { return script.specialExists; };
    service.accessibilityExists = [&script] { return script.specialExists; };
    return service;
}

constexpr auto G = PermissionStatus::granted;
constexpr auto D = PermissionStatus::denied;
constexpr auto P = PermissionStatus::permanentlyDenied;
constexpr auto R = PermissionStatus::restricted;
constexpr auto NA = PermissionStatus::notAvailable;

const QString kPermissionChannel = QStringLiteral("kavandor/permissions");
const QString kGeolocationChannel = QStringLiteral("kavandor/geolocation");

} // namespace

Q_DECLARE_METATYPE(Statuses)
Q_DECLARE_METATYPE(kav::app::Permission)
Q_DECLARE_METATYPE(kav::app::PermissionStatus)
Q_DECLARE_METATYPE(Answer)
Q_DECLARE_METATYPE(kav::app::SystemAccess)
Q_DECLARE_METATYPE(QList<kav::app::Permission>)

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
            << SystemAccess{} << 37 << QStringList{} << false; // 35 of 95 points
        QTest::newRow("all three") << Statuses{{Permission::phone, G},
                                               {Permission::sms, G},
                                               {Permission::location, G}}
                                   << false << SystemAccess{} << 58 << all << true;
        QTest::newRow("everything with root")
            << Statuses{{Permission::phone, G}, {Permission::sms, G}, {Permission::location, G}} << true
            << SystemAccess{true, QStringLiteral("Shell")} << 100
            << (all + QStringList{"Usage Stats", "Accessibility", "Root Access"}) << true;
        QTest::newRow("shell access") << Statuses{} << false << SystemAccess{false, QStringLiteral("Shell")}
                                      << 47 << QStringList{"Enhanced Access"} << false;
        QTest::newRow("shell in other case")
            << Statuses{} << false << SystemAccess{false, QStringLiteral("shell")} << 37 << QStringList{}
            << false;
        QTest::newRow("restricted counts as not granted")
            << Statuses{{Permission::phone, R}, {Permission::sms, G}} << false << SystemAccess{} << 47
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
        QTEST(result.detectionCapability.value_or(-1), "score");
        QTEST(result.granted, "granted");
        QTEST(result.hasAllEssential(), "essential");
    }

    // One permission answered each way while the others are granted (usage access exists, not held):
    // a permission without a handler or "UNSUPPORTED" is not available, neither granted nor denied, and
    // leaves the capability, which is taken over what exists here.
    void permissionThatDoesNotExistHere_data()
    {
        QTest::addColumn<Permission>("kind");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<PermissionStatus>("status");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("count");

        const struct {
            Permission kind;
            const char *name;
            int denied;
            int absent;
        } kinds[] = {
            // Of 95 points when all exists (everything held is 100): denied, 55 less what it adds when
            // held, * 100 / 95; absent, (55 - with) * 100 / (95 - with).
            {Permission::phone, "phone", 53, 38},
            {Permission::sms, "sms", 47, 53},
            {Permission::location, "location", 53, 56},
        };
        for (const auto &k : kinds) {
            const QByteArray name(k.name);
            QTest::newRow((name + " granted").constData())
                << k.kind << Answer::granted << G << 58 << "3 of 6 permissions granted";
            QTest::newRow((name + " denied").constData())
                << k.kind << Answer::denied << D << k.denied << "2 of 6 permissions granted";
            QTest::newRow((name + " no handler").constData())
                << k.kind << Answer::missingHandler << NA << k.absent << "2 of 5 permissions granted";
            QTest::newRow((name + " unsupported").constData())
                << k.kind << Answer::unsupported << NA << k.absent << "2 of 5 permissions granted";
        }
    }

    void permissionThatDoesNotExistHere()
    {
        QFETCH(Permission, kind);
        QFETCH(Answer, answer);
        QFETCH(PermissionStatus, status);
        Script script;
        script.statuses = {{Permission::phone, G}, {Permission::sms, G}, {Permission::location, G}};
        if (answer == Answer::denied)
            script.statuses.insert(kind, D);
        else if (answer != Answer::granted)
            script.failures.insert(kind, answer);
        PermissionManager manager(serviceFor(script));
        const PermissionScanResult result = await(manager.checkAllPermissions());
        QCOMPARE(manager.statuses().value(kind), status);
        QTEST(result.detectionCapability.value_or(-1), "score");
        QTEST(result.grantedCountText(), "count");

        const bool absent = status == NA;
        const QString name = permissionGroups()
                                 .at(kind == Permission::phone ? 0 : 1)
                                 .permissions.at(kind == Permission::location ? 1 : 0)
                                 .name;
        QCOMPARE(result.notAvailable.contains(name), absent);
        QCOMPARE(result.granted.contains(name), status == G);
        QCOMPARE(result.denied.contains(name), status == D);
        // An essential permission that does not exist here is not one to grant.
        QCOMPARE(result.hasAllEssential(), !(kind == Permission::phone && status == D));

        // Never asked for where it does not exist; the summaries count only what exists.
        script.afterRequest = {{Permission::phone, G}, {Permission::sms, G}, {Permission::location, G}};
        const Statuses asked = await(manager.requestAdvancedPermissions());
        QCOMPARE(script.requested.contains(kind), !absent);
        QCOMPARE(asked.value(kind), absent ? NA : G);
        QCOMPARE(PermissionManager::grantSummary(asked, QStringLiteral("advanced")),
                 absent ? QStringLiteral("Granted 2 of 2 advanced permissions")
                        : QStringLiteral("Granted 3 of 3 advanced permissions"));
        QVERIFY(PermissionManager::allGranted(asked));
        script.requested.clear();
        // Without a sheet to explain it nothing is asked: the answer is the status read.
        QCOMPARE(await(manager.requestPermissionWithRationale({}, kind, "t", "r", "b")), status);
        QVERIFY(script.requested.isEmpty());
    }

    // Nothing the capability rests on exists (this desktop): no score at all, nothing left to grant.
    void nothingExistsHereGivesNoScore()
    {
        Script script;
        for (Permission p : {Permission::phone, Permission::sms, Permission::location})
            script.failures.insert(p, Answer::missingHandler);
        script.specialExists = false;
        script.systemAccessExists = false;
        PermissionManager manager(serviceFor(script));
        const PermissionScanResult result = await(manager.checkAllPermissions());
        QCOMPARE(result.detectionCapability, std::nullopt);
        QCOMPARE(result.notAvailable,
                 (QStringList{"Phone State", "SMS Access", "Location", "Usage Stats", "Accessibility"}));
        QVERIFY(result.granted.isEmpty() && result.denied.isEmpty());
        QVERIFY(result.hasAllEssential());
        QVERIFY(!result.hasRemaining());
        QVERIFY(!manager.systemAccessExists());
        const Statuses essential = await(manager.requestEssentialPermissions());
        QCOMPARE(essential, (Statuses{{Permission::phone, NA}}));
        QVERIFY(script.requested.isEmpty());

        // A failure other than a missing handler or "UNSUPPORTED" is not absence: the check fails.
        script.failures.insert(Permission::sms, Answer::granted);
        PermissionService failing = serviceFor(script);
        failing.status = [](Permission) -> QCoro::Task<PermissionStatus> {
            throw engine::PlatformException(QStringLiteral("ERROR"), QStringLiteral("broken"));
            co_return G;
        };
        PermissionManager broken(failing);
        QCOMPARE(kav::test::messageOf(kav::test::failureOf(broken.checkAllPermissions())),
                 QStringLiteral("PlatformException(ERROR: broken)"));
    }

    // The platform's service over a permissions plug-in that answers "granted" for everything, as
    // this desktop's does: phone state and SMS do not exist on a desktop, location only with a
    // position source, and neither special access nor the root check exists here.
    void platformServiceOnThisDesktop_data()
    {
        QTest::addColumn<int>("positionSource"); // -1: no geolocation plug-in, else its answer
        QTest::addColumn<PermissionStatus>("location");
        QTest::addColumn<int>("score");
        QTest::newRow("no geolocation plug-in") << -1 << NA << -1;
        QTest::newRow("no position source") << 0 << NA << -1;
        QTest::newRow("position source") << 1 << G << 100; // all that exists here is held
    }

    void platformServiceOnThisDesktop()
    {
        QFETCH(int, positionSource);
        QFETCH(PermissionStatus, location);
        engine::BinaryMessenger messenger;
        setPlatformMessenger(&messenger);
        const auto restore = qScopeGuard([] { setPlatformMessenger(nullptr); });
        kav::test::FakeHandler permissions(&messenger, kPermissionChannel);
        permissions.answer(QStringLiteral("checkPermissionStatus"), QStringLiteral("granted"));
        permissions.answers.insert(QStringLiteral("requestPermissions"), [](const engine::MethodCall &call,
                                                                            engine::MethodResult result) {
            QVariantMap answer;
            for (const QVariant &name : call.arguments.toMap().value(QStringLiteral("permissions")).toList())
                answer.insert(name.toString(), QStringLiteral("granted"));
            result.success(answer);
        });
        std::optional<kav::test::FakeHandler> geolocation;
        if (positionSource >= 0) {
            geolocation.emplace(&messenger, kGeolocationChannel);
            geolocation->answer(QStringLiteral("isLocationServiceEnabled"), positionSource == 1);
        }

        PermissionService service = PermissionService::platform();
        QCOMPARE(await(service.status(Permission::phone)), NA);
        QCOMPARE(await(service.status(Permission::sms)), NA);
        QCOMPARE(await(service.status(Permission::location)), location);
        QCOMPARE(await(service.status(Permission::notification)), G);
        QCOMPARE(await(service.request(Permission::sms)), NA);
        // Only what exists reached the plug-in.
        QStringList asked;
        for (const engine::MethodCall &call : permissions.calls)
            asked << call.arguments.toMap().value(QStringLiteral("permission")).toString() +
                         call.arguments.toMap().value(QStringLiteral("permissions")).toStringList().join(',');
        QCOMPARE(asked,
                 location == G ? (QStringList{"location", "notification"}) : QStringList{"notification"});

        PermissionManager manager(service);
        const PermissionScanResult result = await(manager.checkAllPermissions());
        QTEST(result.detectionCapability.value_or(-1), "score");
        QVERIFY(!result.granted.contains(QStringLiteral("SMS Access")));
        QVERIFY(result.notAvailable.contains(QStringLiteral("SMS Access")));
        QVERIFY(!manager.usageStatsExists() && !manager.accessibilityExists() &&
                !manager.systemAccessExists());
    }

    // The application has no settings page of its own on this desktop ("openAppSettings" answers
    // false): the platform's service opens the desktop's settings program where it is installed, and
    // says there is nothing to open where it is not.
    void systemSettingsOnThisDesktop_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("settings program installed") << true;
        QTest::newRow("no settings program") << false;
    }

    void systemSettingsOnThisDesktop()
    {
        QFETCH(bool, installed);
        engine::BinaryMessenger messenger;
        setPlatformMessenger(&messenger);
        const auto restore = qScopeGuard([] { setPlatformMessenger(nullptr); });
        kav::test::FakeHandler permissions(&messenger, kPermissionChannel);
        permissions.answer(QStringLiteral("openAppSettings"), false);
        kav::test::FakeTools tools;                      // restores PATH when it goes
        qputenv("PATH", QFile::encodeName(tools.dir())); // nothing of this machine's own
        if (installed)
            tools.add(QStringLiteral("gnome-control-center"), {});

        const std::optional<SystemSettingsLaunch> launch = systemSettingsLaunch();
        QCOMPARE(launch.has_value(), installed);
        PermissionService service = PermissionService::platform();
        PermissionManager manager(service);
        QCOMPARE(manager.settingsExist(), installed);
        QCOMPARE(await(manager.openAppSettings()), installed);
        if (installed) {
            QCOMPARE(launch->program, QStringLiteral("gnome-control-center"));
            QTRY_COMPARE(tools.invocations(QStringLiteral("gnome-control-center")),
                         QList<QStringList>{QStringList{QStringLiteral("privacy")}});
        }
        QCOMPARE(permissions.calls.size(), 1); // the application's own page was asked for first
    }

    // The count, the capability and what is left to grant tell the same story: everything that
    // exists here held is 100 % and "n of n", with nothing to grant; what does not exist is in none.
    void countCapabilityAndRemainingAgree_data()
    {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QList<Permission>>("absent");
        QTest::addColumn<bool>("specialExists");
        QTest::addColumn<bool>("specialHeld");
        QTest::addColumn<bool>("accessExists");
        QTest::addColumn<SystemAccess>("access");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("remaining");

        const Statuses all{{Permission::phone, G}, {Permission::sms, G}, {Permission::location, G}};
        const QList<Permission> none;
        const QList<Permission> desktop{Permission::phone, Permission::sms};
        const SystemAccess standard;
        const SystemAccess root{true, QStringLiteral("Shell")};
        const SystemAccess shell{false, QStringLiteral("Shell")};
        QTest::newRow("everything here held") << all << none << true << true << false << standard << 100
                                              << "5 of 5 permissions granted" << false;
        QTest::newRow("special access not turned on") << all << none << true << false << false << standard
                                                      << 69 << "3 of 5 permissions granted" << false;
        QTest::newRow("location refused")
            << Statuses{{Permission::phone, G}, {Permission::sms, G}, {Permission::location, D}} << none
            << false << false << false << standard << 89 << "2 of 3 permissions granted" << true;
        QTest::newRow("desktop: only location, held") << all << desktop << false << false << false << standard
                                                      << 100 << "1 of 1 permissions granted" << false;
        QTest::newRow("desktop: only location, refused")
            << Statuses{{Permission::location, D}} << desktop << false << false << false << standard << 0
            << "0 of 1 permissions granted" << true;
        // The root check is part of the capability wherever it exists, so it is part of the count:
        // held only with root (shell access earns part of its share only).
        QTest::newRow("root check here, root held")
            << all << none << true << true << true << root << 100 << "6 of 6 permissions granted" << false;
        QTest::newRow("root check here, standard access")
            << all << none << true << true << true << standard << 84 << "5 of 6 permissions granted" << false;
        QTest::newRow("root check here, shell access")
            << all << none << true << true << true << shell << 95 << "5 of 6 permissions granted" << false;
        QTest::newRow("desktop: location held, no root")
            << all << desktop << false << false << true << standard << 25 << "1 of 2 permissions granted"
            << false;
        QTest::newRow("desktop: location refused, root held")
            << Statuses{{Permission::location, D}} << desktop << false << false << true << root << 75
            << "1 of 2 permissions granted" << true;
    }

    void countCapabilityAndRemainingAgree()
    {
        QFETCH(Statuses, statuses);
        QFETCH(QList<Permission>, absent);
        QFETCH(bool, specialExists);
        QFETCH(bool, specialHeld);
        QFETCH(bool, accessExists);
        QFETCH(SystemAccess, access);
        Script script;
        script.statuses = statuses;
        for (Permission p : absent)
            script.failures.insert(p, Answer::missingHandler);
        script.specialExists = specialExists;
        script.usageStats = script.accessibility = specialHeld;
        script.systemAccessExists = accessExists;
        script.access = [access] { return access; };
        PermissionManager manager(serviceFor(script));
        const PermissionScanResult result = await(manager.checkAllPermissions());
        // "n of n" is exactly 100 %.
        const QString count = result.grantedCountText();
        const QStringList words = count.split(QLatin1Char(' '));
        QCOMPARE(words.at(0) == words.at(2), result.detectionCapability == std::optional<int>(100));
        QTEST(result.detectionCapability.value_or(-1), "score");
        QTEST(result.grantedCountText(), "count");
        QTEST(result.hasRemaining(), "remaining");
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
        QCOMPARE(result.detectionCapability, std::optional<int>(37));
        QCOMPARE(result.denied, (QStringList{"Phone State", "SMS Access", "Location"}));
        QCOMPARE(result.grantedCountText(), QStringLiteral("0 of 6 permissions granted"));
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
