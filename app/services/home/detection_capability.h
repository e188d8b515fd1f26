#pragma once
// The home shell's estimate of how much of the device-threat detection can run here: what access the
// native component reports and which of the permissions that feed the detection are granted. What does
// not exist on this system (phone state and SMS on a desktop, location without a position source, a
// system channel nobody serves) is left out: the estimate is taken over what exists here only, and
// never holds a scan back.
#include "platform/permissions.h"
#include "platform/system_channel.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>

namespace kav::app {

// Each permission the detection rests on, as this system answers for it (`notAvailable`: it does not
// exist here).
struct DetectionPermissions {
    PermissionStatus phone = PermissionStatus::notAvailable;
    PermissionStatus sms = PermissionStatus::notAvailable;
    PermissionStatus location = PermissionStatus::notAvailable;

    bool operator==(const DetectionPermissions &) const = default;
};

// What the system-access probe learnt: the access when it answered, and whether the probe exists here
// at all (a probe that is there but failed exists; one nobody serves, or "UNSUPPORTED", does not).
struct SystemAccessProbe {
    std::optional<SystemAccess> access;
    bool exists = false;
};

class DetectionCapability {
public:
    DetectionCapability() = delete;

    // Asks the system channel for the module's access. No access when it could not tell: no handler
    // (always so on the desktop), a platform error or an answer of the wrong shape.
    static QCoro::Task<SystemAccessProbe> probeSystemAccess();
    // Asks this system about phone, SMS and location, one after the other (hostPermissionStatus); a
    // question that fails counts as not granted.
    static QCoro::Task<DetectionPermissions> permissionStates();
    // The estimate, 0 .. 100, in whole points: the share earned of what exists here, out of a base of
    // 35, +5 phone, +10 SMS, +5 location and, where the probe exists (`access` given), up to +15 for
    // access (+15 with root, +10 with the "Shell" or "AppProcess" method). Everything that exists here
    // held is 100.
    static double estimate(const DetectionPermissions &permissions,
                           const std::optional<SystemAccess> &access);
    // The permissions the scan needs (the essential ones: phone state) that exist here and are not
    // granted, by the names the set-up page shows; the scan starts only when there is none.
    static QStringList missingForScan(const DetectionPermissions &permissions);
};

} // namespace kav::app
