#include "services/home/detection_capability.h"

#include "permissions/permission_manager.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

QCoro::Task<PermissionStatus> statusOf(Permission permission)
{
    try {
        co_return co_await hostPermissionStatus(permission);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Kavandor] permission check failed for %1: %2")
                                  .arg(permissionName(permission), QString::fromUtf8(error.what()));
    }
    co_return PermissionStatus::denied;
}

bool isShell(const SystemAccess &access)
{
    return access.method == QLatin1String("Shell") || access.method == QLatin1String("AppProcess");
}

} // namespace

QCoro::Task<SystemAccessProbe> DetectionCapability::probeSystemAccess()
{
    SystemAccessProbe probe;
    try {
        const SystemAccess access = co_await SystemChannel::checkRootAccess();
        if (access.method != SystemAccess::Standard)
            qDebug().noquote() << "[Kavandor] Access method detected: " + access.method;
        probe.access = access;
        probe.exists = true;
    } catch (const SystemChannelError &error) {
        // No handler on this platform, or a failing one: the caller keeps standard access.
        probe.exists = error.failure() == SystemFailure::failed;
    }
    co_return probe;
}

QCoro::Task<DetectionPermissions> DetectionCapability::permissionStates()
{
    DetectionPermissions states;
    states.phone = co_await statusOf(Permission::phone);
    states.sms = co_await statusOf(Permission::sms);
    states.location = co_await statusOf(Permission::location);
    co_return states;
}

double DetectionCapability::estimate(const DetectionPermissions &permissions,
                                     const std::optional<SystemAccess> &access)
{
    struct Part {
        PermissionStatus status;
        int points;
    };
    int earned = 35;
    int possible = 35;
    for (const Part &part :
         {Part{permissions.phone, 5}, Part{permissions.sms, 10}, Part{permissions.location, 5}}) {
        if (part.status == PermissionStatus::notAvailable)
            continue;
        possible += part.points;
        if (part.status == PermissionStatus::granted)
            earned += part.points;
    }
    if (access) {
        possible += 15;
        earned += access->hasRoot ? 15 : isShell(*access) ? 10 : 0;
    }
    return std::clamp(std::round(100.0 * earned / possible), 0.0, 100.0);
}

QStringList DetectionCapability::missingForScan(const DetectionPermissions &permissions)
{
    const auto stateOf = [&permissions](Permission permission) {
        switch (permission) {
        case Permission::phone:
            return permissions.phone;
        case Permission::sms:
            return permissions.sms;
        case Permission::location:
            return permissions.location;
        default:
            return PermissionStatus::notAvailable;
        }
    };
    QStringList missing;
    for (const PermissionGroup &group : permissionGroups()) {
        if (group.key != QLatin1String("essential"))
            continue;
        for (const PermissionInfo &info : group.permissions) {
            const PermissionStatus status = stateOf(info.permission);
            if (status != PermissionStatus::notAvailable && status != PermissionStatus::granted)
                missing << info.name;
        }
    }
    return missing;
}

} // namespace kav::app
