#pragma once
// The system's user-verification prompt through the local-authentication plug-in. On this desktop
// there is none: the device is unsupported and authenticate fails with engine::PlatformException
// code "NotAvailable".
#include <QCoro/QCoroTask>
#include <QString>

namespace kav::app {

struct AuthenticationOptions {
    bool useErrorDialogs = true;
    bool stickyAuth = true;
    bool sensitiveTransaction = true;
    bool biometricOnly = false;
};

class LocalAuthentication {
public:
    static QCoro::Task<bool> isDeviceSupported();
    static QCoro::Task<bool> canCheckBiometrics();
    // True when the user verified, false when they did not.
    static QCoro::Task<bool> authenticate(QString localizedReason, AuthenticationOptions options = {});
};

} // namespace kav::app
