#include "services/api/device_info.h"
#include "core/client_identity.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace kav::app {

DeviceInfo DeviceInfo::current()
{
    DeviceInfo info;
    info.machineId = QString::fromUtf8(QSysInfo::machineUniqueId());
    info.computerName = QSysInfo::machineHostName();
    info.osDisplayVersion = QSysInfo::productVersion();
    if (info.osDisplayVersion == u"unknown")
        info.osDisplayVersion.clear();
    info.productName = QSysInfo::prettyProductName();
    info.appVersion = QCoreApplication::applicationVersion();
    if (info.appVersion.isEmpty())
        info.appVersion = QString::fromLatin1(kAppVersion);
    return info;
}

QJsonObject DeviceInfo::toRegistrationBody() const
{
    return QJsonObject{
        {QStringLiteral("device_id"), machineId},
        {QStringLiteral("device_name"), computerName},
        {QStringLiteral("platform"), QStringLiteral("windows")},
        {QStringLiteral("os_version"), osDisplayVersion},
        {QStringLiteral("app_version"), appVersion},
        {QStringLiteral("model"), productName},
        {QStringLiteral("manufacturer"), QString()},
    };
}

} // namespace kav::app
