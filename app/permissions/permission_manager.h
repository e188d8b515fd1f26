#pragma once
// Which runtime permissions and special accesses the application holds, how much of the device-threat
// detection they enable (the detection capability), and the requests the permission set-up page
// offers, each behind an explanatory sheet.
//
// A permission that does not exist on this system (phone state and SMS on a desktop, location without
// a position source, a platform that answers with no handler or "UNSUPPORTED") is `notAvailable`:
// neither granted nor denied, never requested, and left out of the detection capability, which is
// taken over what exists here only (none at all: no capability).
//
// The manager reaches the permissions plug-in and the system channel through a PermissionService
// (the platform's by default; tests pass their own) and shows its sheets through PermissionSheets,
// which the page supplies, so that the logic stays free of widgets.
#include "platform/permissions.h"
#include "platform/system_channel.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kav::app {

struct PermissionInfo {
    Permission permission;
    QString name;
    QString description;
    QString benefit;
};

struct PermissionGroup {
    QString key;
    QString title;
    QString subtitle;
    QString icon;
    QList<PermissionInfo> permissions;
};

// The catalogue, in walking order: "essential", "advanced", "special".
const QList<PermissionGroup> &permissionGroups();

struct PermissionScanResult {
    QStringList granted;
    QStringList denied;
    QStringList permanentlyDenied;
    QStringList notAvailable; // names of the permissions and accesses that do not exist here
    // The special accesses that exist here and are not held (they are turned on in the system settings).
    QStringList notEnabled;
    // The root check exists here; it is part of the capability, held only with root.
    bool systemAccessExists = false;
    // 0 .. 100 over what exists here (100 when all of it is held); none when nothing it rests on exists.
    std::optional<int> detectionCapability;

    // Every essential permission that exists here is granted.
    bool hasAllEssential() const
    {
        return granted.contains(QStringLiteral("Phone State")) ||
               notAvailable.contains(QStringLiteral("Phone State"));
    }
    // Something that exists here can still be asked for.
    bool hasRemaining() const { return !denied.isEmpty(); }
    // "3 of 5 permissions granted": the permissions, special accesses and system access held, against
    // all of them that exist here, so "n of n" is exactly a capability of 100 (system access counts
    // as held only with root).
    QString grantedCountText() const;
};

// "Excellent" from 80, "Good" from 50, else "Limited".
QString detectionCapabilityLabel(int capability);
// What a permission or access that does not exist here shows instead of a state or an action.
QString notAvailableText();
// Why there is no detection capability when nothing it rests on exists here.
QString noCapabilityReason();

// The status of `permission` on this system: `notAvailable` for one that does not exist here (phone
// state and SMS on a desktop, location without a position source, no handler or "UNSUPPORTED" from the
// plug-in), otherwise the permissions plug-in's answer. Other failures are thrown.
QCoro::Task<PermissionStatus> hostPermissionStatus(Permission permission);
// Asks for `permission` where it exists; `notAvailable` without asking where it does not.
QCoro::Task<PermissionStatus> hostPermissionRequest(Permission permission);

// This system's own settings, where the permissions are changed when there is no per-application page:
// on Linux the desktop's settings program (`gnome-control-center privacy`) when it is installed. None
// where there is no such program.
struct SystemSettingsLaunch {
    QString program;
    QStringList arguments;
};
std::optional<SystemSettingsLaunch> systemSettingsLaunch();
// Starts it (the program runs on after this returns; a failure to start is logged); false when there is
// none.
QCoro::Task<bool> openSystemSettings();

struct PermissionService {
    std::function<QCoro::Task<PermissionStatus>(Permission)> status;
    std::function<QCoro::Task<PermissionStatus>(Permission)> request;
    std::function<QCoro::Task<QMap<Permission, PermissionStatus>>(QList<Permission>)> requestMany;
    // Opens the application's page in the system settings, or this system's own settings where there
    // is no such page; false when nothing opened.
    std::function<QCoro::Task<bool>()> openAppSettings;
    // Whether openAppSettings has anything to open here (empty: it has).
    std::function<bool()> settingsExist;
    std::function<QCoro::Task<SystemAccess>()> checkRootAccess;
    std::function<QCoro::Task<>()> openUsageStatsSettings;
    std::function<QCoro::Task<>()> openAccessibilitySettings;
    // Whether usage access and the accessibility service are held (never on this platform).
    std::function<QCoro::Task<bool>()> usageStatsHeld;
    std::function<QCoro::Task<bool>()> accessibilityHeld;
    // Whether they exist on this system at all (empty: they do; on this desktop neither does).
    std::function<bool()> usageStatsExists;
    std::function<bool()> accessibilityExists;

    // The permissions plug-in and the system channel.
    static PermissionService platform();
};

struct PermissionSheets {
    // Whether the page that asks is still shown; no sheet opens once it is gone.
    std::function<bool()> isShown;
    // The rationale sheet; true when the user chose to grant.
    std::function<QCoro::Task<bool>(QString title, QString rationale, QString benefit)> rationale;
    // The sheet for a permanently denied permission; its action opens the app's settings page.
    std::function<QCoro::Task<>(QString title, QString rationale)> settings;
    // The sheets before the usage-access and accessibility settings; true when the user confirmed.
    std::function<QCoro::Task<bool>()> confirmUsageStats;
    std::function<QCoro::Task<bool>()> confirmAccessibility;
};

class PermissionManager {
public:
    explicit PermissionManager(PermissionService service = PermissionService::platform());

    QCoro::Task<PermissionScanResult> checkAllPermissions();
    QCoro::Task<QMap<Permission, PermissionStatus>> requestEssentialPermissions();
    QCoro::Task<QMap<Permission, PermissionStatus>> requestAdvancedPermissions();
    QCoro::Task<PermissionStatus> requestPermissionWithRationale(PermissionSheets sheets,
                                                                 Permission permission, QString title,
                                                                 QString rationale, QString benefit);
    // True when the user confirmed and the system settings page opened.
    QCoro::Task<bool> requestUsageStatsPermission(PermissionSheets sheets);
    QCoro::Task<bool> requestAccessibilityPermission(PermissionSheets sheets);
    QCoro::Task<bool> openAppSettings();
    // Whether there are settings to open on this system (else no control offers to open them).
    bool settingsExist() const;

    // Over what exists here; none when nothing does.
    std::optional<int> calculateDetectionCapability() const;

    const QMap<Permission, PermissionStatus> &statuses() const { return m_statuses; }
    bool hasUsageStats() const { return m_hasUsageStats; }
    bool hasAccessibility() const { return m_hasAccessibility; }
    bool usageStatsExists() const { return m_usageStatsExists; }
    bool accessibilityExists() const { return m_accessibilityExists; }
    bool hasRootAccess() const { return m_hasRootAccess; }
    // Whether the root check has a handler here (on the desktop it has none).
    bool systemAccessExists() const { return m_systemAccessExists; }
    QString accessMethod() const { return m_accessMethod; }

    // The snack bar after a bulk request: "Granted 2 of 3 advanced permissions" (`kind` "advanced"),
    // counting only the permissions that exist here.
    static QString grantSummary(const QMap<Permission, PermissionStatus> &statuses, const QString &kind);
    // Every permission asked that exists here is granted.
    static bool allGranted(const QMap<Permission, PermissionStatus> &statuses);

private:
    QCoro::Task<> checkSystemAccess();
    QCoro::Task<PermissionStatus> readStatus(Permission permission);
    QCoro::Task<PermissionStatus> requestOne(Permission permission);
    bool isGranted(Permission permission) const;
    bool exists(Permission permission) const;

    PermissionService m_service;
    QMap<Permission, PermissionStatus> m_statuses;
    bool m_hasUsageStats = false;
    bool m_hasAccessibility = false;
    bool m_usageStatsExists = true;
    bool m_accessibilityExists = true;
    bool m_hasRootAccess = false;
    bool m_systemAccessExists = true;
    QString m_accessMethod = SystemAccess::Standard;
};

} // namespace kav::app
