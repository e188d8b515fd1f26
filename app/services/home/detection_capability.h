#pragma once
// The home shell's estimate of how much of the device-threat detection can run here: what access the
// native component reports and which of the permissions that feed the detection are granted.
#include "platform/system_channel.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

struct GrantedPermissions {
    bool phone = false;
    bool sms = false;
    bool location = false;

    bool operator==(const GrantedPermissions &) const = default;
};

class DetectionCapability {
public:
    DetectionCapability() = delete;

    // Asks the system channel for the module's access. None when it could not tell: no handler (always
    // so on the desktop), a platform error or an answer of the wrong shape.
    static QCoro::Task<std::optional<SystemAccess>> probeSystemAccess();
    // Asks the permission plug-in about phone, SMS and location, one after the other; a question that
    // fails counts as not granted.
    static QCoro::Task<GrantedPermissions> grantedPermissions();
    // The estimate, 0 .. 100: a base of 35, +5 phone, +10 SMS, +5 location, and +15 with root access or
    // +10 with the "Shell" or "AppProcess" access method.
    static double estimate(const GrantedPermissions &granted, const SystemAccess &access);
};

} // namespace kav::app
