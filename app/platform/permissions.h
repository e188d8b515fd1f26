#pragma once
// Runtime permissions through the permissions plug-in. This desktop gates none of them, so the plug-in
// answers `granted` for every one it knows; an unknown permission fails with engine::PlatformException.
// `notAvailable` is never a plug-in's answer: the permission logic gives it to a permission that does
// not exist on this system (see permissions/permission_manager.h).
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

namespace kav::app {

enum class Permission {
    phone,
    sms,
    location,
    locationWhenInUse,
    locationAlways,
    notification,
    camera,
    microphone,
    storage,
    contacts
};
enum class PermissionStatus {
    denied,
    granted,
    restricted,
    limited,
    permanentlyDenied,
    provisional,
    notAvailable // the permission does not exist on this system: neither granted nor denied
};

QString permissionName(Permission permission);
QString permissionStatusName(PermissionStatus status);

class Permissions {
public:
    static QCoro::Task<PermissionStatus> status(Permission permission);
    static QCoro::Task<PermissionStatus> request(Permission permission);
    // Asks for several at once; the answer has one entry per permission asked.
    static QCoro::Task<QMap<Permission, PermissionStatus>> request(QList<Permission> permissions);
    // Opens the application's page in the system settings; false when there is none.
    static QCoro::Task<bool> openAppSettings();
};

} // namespace kav::app
