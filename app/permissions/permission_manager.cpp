#include "permissions/permission_manager.h"

#include "core/async.h"
#include "core/host_system_name.h"
#include "permissions/special_permissions_manager.h"
#include "platform/geolocation.h"
#include "services/desktop/tool_runner.h"

#include <kavengine/codec.h>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace kav::app {

namespace {

// Runs `read`; none when nothing serves it here (no handler) or the platform answers "UNSUPPORTED".
// Any other failure is the caller's.
template<class T> QCoro::Task<std::optional<T>> unlessAbsent(QCoro::Task<T> read)
{
    try {
        co_return co_await std::move(read);
    } catch (const engine::MissingPluginException &) {
    } catch (const engine::PlatformException &error) {
        if (error.code() != QLatin1String("UNSUPPORTED"))
            throw;
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::failed)
            throw;
    }
    co_return std::nullopt;
}

bool isLocation(Permission permission)
{
    return permission == Permission::location || permission == Permission::locationWhenInUse ||
           permission == Permission::locationAlways;
}

// Whether `permission` can exist on this system before the plug-in is asked: a desktop has no phone
// state and no SMS inbox, and location only with a position source.
QCoro::Task<bool> mayExistHere(Permission permission)
{
    if (permission == Permission::phone || permission == Permission::sms)
        co_return false;
    if (!isLocation(permission))
        co_return true;
    bool source = false;
    try {
        source = co_await Geolocation::isLocationServiceEnabled();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PermissionManager: no position source: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return source;
}

// A part of the detection capability: the points it gives without and with its permission.
struct Share {
    bool exists;
    int without;
    int with;
    bool held;
};

// The capability when everything that exists here is held.
constexpr int kFullScale = 100;

// How long the settings program may stay open before it is closed with the runner.
constexpr std::chrono::hours kSettingsOpenFor{12};

} // namespace

QCoro::Task<PermissionStatus> hostPermissionStatus(Permission permission)
{
    if (!co_await mayExistHere(permission))
        co_return PermissionStatus::notAvailable;
    const std::optional<PermissionStatus> status = co_await unlessAbsent(Permissions::status(permission));
    co_return status.value_or(PermissionStatus::notAvailable);
}

QCoro::Task<PermissionStatus> hostPermissionRequest(Permission permission)
{
    if (!co_await mayExistHere(permission))
        co_return PermissionStatus::notAvailable;
    const std::optional<PermissionStatus> status = co_await unlessAbsent(Permissions::request(permission));
    co_return status.value_or(PermissionStatus::notAvailable);
}

std::optional<SystemSettingsLaunch> systemSettingsLaunch()
{
    if (hostSystemName() != QLatin1String("Linux"))
        return std::nullopt;
    const QString program = QStringLiteral("gnome-control-center");
    if (!toolOnPath(program))
        return std::nullopt;
    return SystemSettingsLaunch{program, {QStringLiteral("privacy")}};
}

QCoro::Task<bool> openSystemSettings()
{
    const std::optional<SystemSettingsLaunch> launch = systemSettingsLaunch();
    if (!launch)
        co_return false;
    ToolRun run;
    run.program = launch->program;
    run.arguments = launch->arguments;
    run.timeout = kSettingsOpenFor;
    // The settings stay open after this returns; how they end is only logged.
    startDetached(
        [](ToolRun run) -> QCoro::Task<> {
            const ToolResult result = co_await runTool(std::move(run));
            if (result.exitCode != 0)
                qDebug().noquote() << QStringLiteral("PermissionManager: settings ended with %1: %2")
                                          .arg(result.exitCode)
                                          .arg(result.errorOutput.trimmed().left(200));
        }(std::move(run)),
        "PermissionManager.openSystemSettings");
    co_return true;
}

const QList<PermissionGroup> &permissionGroups()
{
    static const QList<PermissionGroup> groups{
        {QStringLiteral("essential"),
         QStringLiteral("Essential Permissions"),
         QStringLiteral("Required for basic threat detection"),
         QStringLiteral("shield_check"),
         {{Permission::phone, QStringLiteral("Phone State"),
           QStringLiteral("Monitor device for suspicious system modifications"),
           QStringLiteral("Detects system-level threats")}}},
        {QStringLiteral("advanced"),
         QStringLiteral("Advanced Detection"),
         QStringLiteral("Enables deep threat analysis"),
         QStringLiteral("magnifer"),
         {{Permission::sms, QStringLiteral("SMS Access"),
           QStringLiteral(
               "Screens texts for scams, phishing and SMS-based exploits. Message text is sent securely "
               "to Kavandor servers for this analysis only \u2014 never sold or used for ads."),
           QStringLiteral("Critical for scam-text and zero-click exploit detection")},
          {Permission::location, QStringLiteral("Location"),
           QStringLiteral("Detect location stalking behavior"),
           QStringLiteral("Identifies location-tracking spyware")}}},
        {QStringLiteral("special"),
         QStringLiteral("Special Permissions"),
         QStringLiteral("Requires manual activation in Settings"),
         QStringLiteral("settings"),
         {}},
    };
    return groups;
}

QString PermissionScanResult::grantedCountText() const
{
    qsizetype held = granted.size();
    for (const QString &access : {QStringLiteral("Root Access"), QStringLiteral("Enhanced Access")})
        held -= granted.contains(access) ? 1 : 0;
    qsizetype total = held + denied.size() + permanentlyDenied.size() + notEnabled.size();
    if (systemAccessExists) {
        // Shell access earns part of its share only, so it is not held.
        held += granted.contains(QStringLiteral("Root Access")) ? 1 : 0;
        ++total;
    }
    return QStringLiteral("%1 of %2 permissions granted").arg(held).arg(total);
}

QString notAvailableText()
{
    return QStringLiteral("Not available on this system");
}

QString noCapabilityReason()
{
    return QStringLiteral(
        "None of the permissions and accesses the detection capability rests on exist on this system, "
        "so there is no score to show.");
}

QString detectionCapabilityLabel(int capability)
{
    if (capability >= 80)
        return QStringLiteral("Excellent");
    if (capability >= 50)
        return QStringLiteral("Good");
    return QStringLiteral("Limited");
}

PermissionService PermissionService::platform()
{
    PermissionService service;
    service.status = [](Permission p) { return hostPermissionStatus(p); };
    service.request = [](Permission p) { return hostPermissionRequest(p); };
    service.requestMany = [](QList<Permission> ps) -> QCoro::Task<QMap<Permission, PermissionStatus>> {
        QMap<Permission, PermissionStatus> statuses;
        for (Permission p : ps)
            statuses.insert(p, co_await hostPermissionRequest(p));
        co_return statuses;
    };
    service.openAppSettings = []() -> QCoro::Task<bool> {
        // The application's own page where the platform has one, else the system's settings.
        const std::optional<bool> opened = co_await unlessAbsent(Permissions::openAppSettings());
        if (opened.value_or(false))
            co_return true;
        co_return co_await openSystemSettings();
    };
    service.settingsExist = [] { return systemSettingsLaunch().has_value(); };
    service.checkRootAccess = [] { return SystemChannel::checkRootAccess(); };
    service.openUsageStatsSettings = [] { return SystemChannel::openUsageStatsSettings(); };
    service.openAccessibilitySettings = [] { return SystemChannel::openAccessibilitySettings(); };
    service.usageStatsHeld = []() -> QCoro::Task<bool> { co_return false; };
    service.accessibilityHeld = []() -> QCoro::Task<bool> { co_return false; };
    const auto special = std::make_shared<SpecialPermissionsManager>();
    service.usageStatsExists = [special] { return special->usageStatsExists(); };
    service.accessibilityExists = [special] { return special->accessibilityExists(); };
    return service;
}

PermissionManager::PermissionManager(PermissionService service) : m_service(std::move(service)) {}

QCoro::Task<PermissionScanResult> PermissionManager::checkAllPermissions()
{
    PermissionScanResult result;
    for (const PermissionGroup &group : permissionGroups()) {
        for (const PermissionInfo &info : group.permissions) {
            const PermissionStatus status = co_await readStatus(info.permission);
            m_statuses.insert(info.permission, status);
            if (status == PermissionStatus::granted)
                result.granted.append(info.name);
            else if (status == PermissionStatus::denied)
                result.denied.append(info.name);
            else if (status == PermissionStatus::permanentlyDenied)
                result.permanentlyDenied.append(info.name);
            else if (status == PermissionStatus::notAvailable)
                result.notAvailable.append(info.name);
        }
    }
    m_usageStatsExists = !m_service.usageStatsExists || m_service.usageStatsExists();
    m_accessibilityExists = !m_service.accessibilityExists || m_service.accessibilityExists();
    m_hasUsageStats = false;
    if (m_usageStatsExists && m_service.usageStatsHeld)
        m_hasUsageStats = co_await m_service.usageStatsHeld();
    m_hasAccessibility = false;
    if (m_accessibilityExists && m_service.accessibilityHeld)
        m_hasAccessibility = co_await m_service.accessibilityHeld();
    if (m_hasUsageStats)
        result.granted.append(QStringLiteral("Usage Stats"));
    else if (!m_usageStatsExists)
        result.notAvailable.append(QStringLiteral("Usage Stats"));
    else
        result.notEnabled.append(QStringLiteral("Usage Stats"));
    if (m_hasAccessibility)
        result.granted.append(QStringLiteral("Accessibility"));
    else if (!m_accessibilityExists)
        result.notAvailable.append(QStringLiteral("Accessibility"));
    else
        result.notEnabled.append(QStringLiteral("Accessibility"));

    co_await checkSystemAccess();
    result.systemAccessExists = m_systemAccessExists;
    if (m_hasRootAccess)
        result.granted.append(QStringLiteral("Root Access"));
    else if (m_accessMethod == QLatin1String("Shell") || m_accessMethod == QLatin1String("AppProcess"))
        result.granted.append(QStringLiteral("Enhanced Access"));

    result.detectionCapability = calculateDetectionCapability();
    co_return result;
}

QCoro::Task<> PermissionManager::checkSystemAccess()
{
    m_hasRootAccess = false;
    m_accessMethod = SystemAccess::Standard;
    m_systemAccessExists = false;
    if (!m_service.checkRootAccess)
        co_return;
    try {
        const std::optional<SystemAccess> access = co_await unlessAbsent(m_service.checkRootAccess());
        m_systemAccessExists = access.has_value();
        if (access) {
            m_hasRootAccess = access->hasRoot;
            m_accessMethod = access->method;
        }
    } catch (const std::exception &) {
        m_systemAccessExists = true; // it is there but failed: standard access
    }
}

QCoro::Task<PermissionStatus> PermissionManager::readStatus(Permission permission)
{
    const std::optional<PermissionStatus> status = co_await unlessAbsent(m_service.status(permission));
    co_return status.value_or(PermissionStatus::notAvailable);
}

QCoro::Task<PermissionStatus> PermissionManager::requestOne(Permission permission)
{
    const std::optional<PermissionStatus> status = co_await unlessAbsent(m_service.request(permission));
    co_return status.value_or(PermissionStatus::notAvailable);
}

bool PermissionManager::isGranted(Permission permission) const
{
    return m_statuses.value(permission, PermissionStatus::denied) == PermissionStatus::granted;
}

bool PermissionManager::exists(Permission permission) const
{
    return m_statuses.value(permission, PermissionStatus::denied) != PermissionStatus::notAvailable;
}

std::optional<int> PermissionManager::calculateDetectionCapability() const
{
    const bool shell =
        m_accessMethod == QLatin1String("Shell") || m_accessMethod == QLatin1String("AppProcess");
    const Share shares[] = {
        {exists(Permission::phone), 25, 30, isGranted(Permission::phone)},
        {exists(Permission::sms), 0, 10, isGranted(Permission::sms)},
        {exists(Permission::location), 0, 5, isGranted(Permission::location)},
        {m_usageStatsExists, 10, 25, m_hasUsageStats},
        {m_accessibilityExists, 0, 10, m_hasAccessibility},
        {m_systemAccessExists, shell ? 10 : 0, 15, m_hasRootAccess},
    };
    int earned = 0;
    int possible = 0;
    for (const Share &share : shares) {
        if (!share.exists)
            continue;
        earned += share.held ? share.with : share.without;
        possible += share.with;
    }
    if (possible == 0)
        return std::nullopt;
    // Everything that exists here held is the whole scale.
    const int score = int(std::lround(double(earned) * kFullScale / possible));
    return std::clamp(score, 0, 100);
}

QCoro::Task<QMap<Permission, PermissionStatus>> PermissionManager::requestEssentialPermissions()
{
    PermissionStatus phone = PermissionStatus::notAvailable;
    if (exists(Permission::phone))
        phone = co_await requestOne(Permission::phone);
    QMap<Permission, PermissionStatus> statuses;
    statuses.insert(Permission::phone, phone);
    co_return statuses;
}

QCoro::Task<QMap<Permission, PermissionStatus>> PermissionManager::requestAdvancedPermissions()
{
    const QList<Permission> all{Permission::sms, Permission::location, Permission::phone};
    QList<Permission> permissions;
    QMap<Permission, PermissionStatus> statuses;
    for (Permission p : all) {
        if (exists(p))
            permissions << p;
        else
            statuses.insert(p, PermissionStatus::notAvailable);
    }
    if (permissions.isEmpty())
        co_return statuses;
    const QList<Permission> asked = permissions;
    const std::optional<QMap<Permission, PermissionStatus>> answer =
        co_await unlessAbsent(m_service.requestMany(std::move(permissions)));
    for (Permission p : asked)
        statuses.insert(p,
                        answer ? answer->value(p, PermissionStatus::denied) : PermissionStatus::notAvailable);
    co_return statuses;
}

QCoro::Task<PermissionStatus>
PermissionManager::requestPermissionWithRationale(PermissionSheets sheets, Permission permission,
                                                  QString title, QString rationale, QString benefit)
{
    const PermissionStatus current = co_await readStatus(permission);
    if (current == PermissionStatus::granted || current == PermissionStatus::notAvailable)
        co_return current;
    const auto shown = [&sheets] { return !sheets.isShown || sheets.isShown(); };
    if (current == PermissionStatus::permanentlyDenied) {
        if (shown() && sheets.settings)
            co_await sheets.settings(title, rationale);
        co_return current;
    }
    if (!shown() || !sheets.rationale)
        co_return current;
    const bool confirmed = co_await sheets.rationale(title, rationale, benefit);
    if (!confirmed)
        co_return current;
    co_return co_await requestOne(permission);
}

QCoro::Task<bool> PermissionManager::requestUsageStatsPermission(PermissionSheets sheets)
{
    if (!sheets.confirmUsageStats)
        co_return false;
    const bool confirmed = co_await sheets.confirmUsageStats();
    if (!confirmed)
        co_return false;
    try {
        co_await m_service.openUsageStatsSettings();
        co_return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PermissionManager: Error opening usage stats settings: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return false;
}

QCoro::Task<bool> PermissionManager::requestAccessibilityPermission(PermissionSheets sheets)
{
    if (!sheets.confirmAccessibility)
        co_return false;
    const bool confirmed = co_await sheets.confirmAccessibility();
    if (!confirmed)
        co_return false;
    try {
        co_await m_service.openAccessibilitySettings();
        co_return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PermissionManager: Error opening accessibility settings: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return false;
}

bool PermissionManager::settingsExist() const
{
    return !m_service.settingsExist || m_service.settingsExist();
}

QCoro::Task<bool> PermissionManager::openAppSettings()
{
    try {
        co_return co_await m_service.openAppSettings();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("PermissionManager: Error opening app settings: ") +
                                  QString::fromUtf8(error.what());
    }
    co_return false;
}

QString PermissionManager::grantSummary(const QMap<Permission, PermissionStatus> &statuses,
                                        const QString &kind)
{
    const auto granted = std::count(statuses.begin(), statuses.end(), PermissionStatus::granted);
    const auto here =
        statuses.size() - std::count(statuses.begin(), statuses.end(), PermissionStatus::notAvailable);
    return QStringLiteral("Granted %1 of %2 %3 permissions").arg(granted).arg(here).arg(kind);
}

bool PermissionManager::allGranted(const QMap<Permission, PermissionStatus> &statuses)
{
    return std::all_of(statuses.begin(), statuses.end(), [](PermissionStatus s) {
        return s == PermissionStatus::granted || s == PermissionStatus::notAvailable;
    });
}

} // namespace kav::app
