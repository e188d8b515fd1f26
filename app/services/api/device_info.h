#pragma once
// What the backend registration reports about this machine.
#include <QJsonObject>
#include <QString>

namespace kav::app {

struct DeviceInfo {
    QString machineId; // empty when the platform has none
    QString computerName;
    QString osDisplayVersion; // empty when unknown
    QString productName;
    QString appVersion; // empty when unknown

    // Read from the running system.
    static DeviceInfo current();

    // The registration body: exactly the keys "device_id", "device_name", "platform",
    // "os_version", "app_version", "model" and "manufacturer".
    QJsonObject toRegistrationBody() const;
};

} // namespace kav::app
