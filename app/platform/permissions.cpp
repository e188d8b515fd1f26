#include "platform/permissions.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/permissions";

PermissionStatus statusFrom(const QVariant &value, const QString &method)
{
    const QString name = platform::expectString(value, method);
    for (auto s :
         {PermissionStatus::denied, PermissionStatus::granted, PermissionStatus::restricted,
          PermissionStatus::limited, PermissionStatus::permanentlyDenied, PermissionStatus::provisional}) {
        if (permissionStatusName(s) == name)
            return s;
    }
    platform::malformedReply(method, "a permission status");
}
} // namespace

QString permissionName(Permission permission)
{
    switch (permission) {
    case Permission::phone:
        return QStringLiteral("phone");
    case Permission::sms:
        return QStringLiteral("sms");
    case Permission::location:
        return QStringLiteral("location");
    case Permission::locationWhenInUse:
        return QStringLiteral("locationWhenInUse");
    case Permission::locationAlways:
        return QStringLiteral("locationAlways");
    case Permission::notification:
        return QStringLiteral("notification");
    case Permission::camera:
        return QStringLiteral("camera");
    case Permission::microphone:
        return QStringLiteral("microphone");
    case Permission::storage:
        return QStringLiteral("storage");
    case Permission::contacts:
        return QStringLiteral("contacts");
    }
    return {};
}

QString permissionStatusName(PermissionStatus status)
{
    switch (status) {
    case PermissionStatus::denied:
        return QStringLiteral("denied");
    case PermissionStatus::granted:
        return QStringLiteral("granted");
    case PermissionStatus::restricted:
        return QStringLiteral("restricted");
    case PermissionStatus::limited:
        return QStringLiteral("limited");
    case PermissionStatus::permanentlyDenied:
        return QStringLiteral("permanentlyDenied");
    case PermissionStatus::provisional:
        return QStringLiteral("provisional");
    case PermissionStatus::notAvailable:
        return QStringLiteral("notAvailable");
    }
    return {};
}

QCoro::Task<PermissionStatus> Permissions::status(Permission permission)
{
    const QString method = QStringLiteral("checkPermissionStatus");
    const QVariantMap args{{QStringLiteral("permission"), permissionName(permission)}};
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, args);
    co_return statusFrom(reply, method);
}

QCoro::Task<PermissionStatus> Permissions::request(Permission permission)
{
    const QList<Permission> one{permission};
    const auto statuses = co_await request(one);
    co_return statuses.value(permission, PermissionStatus::denied);
}

QCoro::Task<QMap<Permission, PermissionStatus>> Permissions::request(QList<Permission> permissions)
{
    const QString method = QStringLiteral("requestPermissions");
    QVariantList names;
    for (Permission p : permissions)
        names << permissionName(p);
    const QVariantMap args{{QStringLiteral("permissions"), names}};
    const QVariantMap reply =
        platform::expectMap(co_await platform::channel(kChannel).invokeMethod(method, args), method);
    QMap<Permission, PermissionStatus> statuses;
    for (Permission p : permissions) {
        const QString name = permissionName(p);
        if (!reply.contains(name))
            platform::malformedReply(method, "a status for every permission asked");
        statuses.insert(p, statusFrom(reply.value(name), method));
    }
    co_return statuses;
}

QCoro::Task<bool> Permissions::openAppSettings()
{
    const QString method = QStringLiteral("openAppSettings");
    co_return platform::expectBool(co_await platform::channel(kChannel).invokeMethod(method), method);
}

} // namespace kav::app
