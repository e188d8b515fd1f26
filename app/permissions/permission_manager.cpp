#include "permissions/permission_manager.h"

#include <QDebug>

#include <algorithm>

namespace kav::app {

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
    const qsizetype total = granted.size() + denied.size() + permanentlyDenied.size();
    return QStringLiteral("%1 of %2 permissions granted").arg(granted.size()).arg(total);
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
    service.status = [](Permission p) { return Permissions::status(p); };
    service.request = [](Permission p) { return Permissions::request(p); };
    service.requestMany = [](QList<Permission> ps) { return Permissions::request(std::move(ps)); };
    service.openAppSettings = [] { return Permissions::openAppSettings(); };
    service.checkRootAccess = [] { return SystemChannel::checkRootAccess(); };
    service.openUsageStatsSettings = [] { return SystemChannel::openUsageStatsSettings(); };
    service.openAccessibilitySettings = [] { return SystemChannel::openAccessibilitySettings(); };
    service.usageStatsHeld = []() -> QCoro::Task<bool> { co_return false; };
    service.accessibilityHeld = []() -> QCoro::Task<bool> { co_return false; };
    return service;
}

PermissionManager::PermissionManager(PermissionService service) : m_service(std::move(service)) {}

QCoro::Task<PermissionScanResult> PermissionManager::checkAllPermissions()
{
    PermissionScanResult result;
    for (const PermissionGroup &group : permissionGroups()) {
        for (const PermissionInfo &info : group.permissions) {
            const PermissionStatus status = co_await m_service.status(info.permission);
            m_statuses.insert(info.permission, status);
            if (status == PermissionStatus::granted)
                result.granted.append(info.name);
            else if (status == PermissionStatus::denied)
                result.denied.append(info.name);
            else if (status == PermissionStatus::permanentlyDenied)
                result.permanentlyDenied.append(info.name);
        }
    }
    m_hasUsageStats = false;
    if (m_service.usageStatsHeld)
        m_hasUsageStats = co_await m_service.usageStatsHeld();
    m_hasAccessibility = false;
    if (m_service.accessibilityHeld)
        m_hasAccessibility = co_await m_service.accessibilityHeld();
    if (m_hasUsageStats)
        result.granted.append(QStringLiteral("Usage Stats"));
    if (m_hasAccessibility)
        result.granted.append(QStringLiteral("Accessibility"));

    co_await checkSystemAccess();
    if (m_hasRootAccess)
        result.granted.append(QStringLiteral("Root Access"));
    else if (m_accessMethod == QLatin1String("Shell") || m_accessMethod == QLatin1String("AppProcess"))
        result.granted.append(QStringLiteral("Enhanced Access"));

    result.detectionCapability = calculateDetectionCapability();
    co_return result;
}

QCoro::Task<> PermissionManager::checkSystemAccess()
{
    try {
        const SystemAccess access = co_await m_service.checkRootAccess();
        m_hasRootAccess = access.hasRoot;
        m_accessMethod = access.method;
    } catch (const std::exception &) {
        m_hasRootAccess = false;
        m_accessMethod = SystemAccess::Standard;
    }
}

bool PermissionManager::isGranted(Permission permission) const
{
    return m_statuses.value(permission, PermissionStatus::denied) == PermissionStatus::granted;
}

int PermissionManager::calculateDetectionCapability() const
{
    int score = isGranted(Permission::phone) ? 30 : 25;
    if (isGranted(Permission::sms))
        score += 10;
    if (isGranted(Permission::location))
        score += 5;
    score += m_hasUsageStats ? 25 : 10;
    if (m_hasAccessibility)
        score += 10;
    if (m_hasRootAccess)
        score += 15;
    else if (m_accessMethod == QLatin1String("Shell") || m_accessMethod == QLatin1String("AppProcess"))
        score += 10;
    return std::clamp(score, 0, 100);
}

QCoro::Task<QMap<Permission, PermissionStatus>> PermissionManager::requestEssentialPermissions()
{
    const PermissionStatus phone = co_await m_service.request(Permission::phone);
    QMap<Permission, PermissionStatus> statuses;
    statuses.insert(Permission::phone, phone);
    co_return statuses;
}

QCoro::Task<QMap<Permission, PermissionStatus>> PermissionManager::requestAdvancedPermissions()
{
    QList<Permission> permissions{Permission::sms, Permission::location, Permission::phone};
    QMap<Permission, PermissionStatus> statuses = co_await m_service.requestMany(std::move(permissions));
    co_return statuses;
}

QCoro::Task<PermissionStatus>
PermissionManager::requestPermissionWithRationale(PermissionSheets sheets, Permission permission,
                                                  QString title, QString rationale, QString benefit)
{
    const PermissionStatus current = co_await m_service.status(permission);
    if (current == PermissionStatus::granted)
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
    co_return co_await m_service.request(permission);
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
    return QStringLiteral("Granted %1 of %2 %3 permissions").arg(granted).arg(statuses.size()).arg(kind);
}

bool PermissionManager::allGranted(const QMap<Permission, PermissionStatus> &statuses)
{
    return std::all_of(statuses.begin(), statuses.end(),
                       [](PermissionStatus s) { return s == PermissionStatus::granted; });
}

} // namespace kav::app
