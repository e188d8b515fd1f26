#include "services/home/detection_capability.h"

#include "platform/permissions.h"

#include <QDebug>

#include <algorithm>

namespace kav::app {

namespace {

QCoro::Task<bool> isGranted(Permission permission)
{
    try {
        const PermissionStatus status = co_await Permissions::status(permission);
        co_return status == PermissionStatus::granted;
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("[Kavandor] permission check failed for %1: %2")
                                  .arg(permissionName(permission), QString::fromUtf8(error.what()));
    }
    co_return false;
}

} // namespace

QCoro::Task<std::optional<SystemAccess>> DetectionCapability::probeSystemAccess()
{
    try {
        const SystemAccess access = co_await SystemChannel::checkRootAccess();
        if (access.method != SystemAccess::Standard)
            qDebug().noquote() << "[Kavandor] Access method detected: " + access.method;
        co_return access;
    } catch (const SystemChannelError &) {
        // No handler on this platform, or a failing one: the caller keeps standard access.
    }
    co_return std::nullopt;
}

QCoro::Task<GrantedPermissions> DetectionCapability::grantedPermissions()
{
    GrantedPermissions granted;
    granted.phone = co_await isGranted(Permission::phone);
    granted.sms = co_await isGranted(Permission::sms);
    granted.location = co_await isGranted(Permission::location);
    co_return granted;
}

double DetectionCapability::estimate(const GrantedPermissions &granted, const SystemAccess &access)
{
    double capability = 25;
    if (granted.phone)
        capability += 5;
    if (granted.sms)
        capability += 10;
    if (granted.location)
        capability += 5;
    capability += 10;
    if (access.hasRoot)
        capability += 15;
    else if (access.method == QLatin1String("Shell") || access.method == QLatin1String("AppProcess"))
        capability += 10;
    return std::clamp(capability, 0.0, 100.0);
}

} // namespace kav::app
