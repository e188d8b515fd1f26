#include "platform/local_auth.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/local_auth";

QCoro::Task<bool> boolCall(QString method)
{
    co_return platform::expectBool(co_await platform::channel(kChannel).invokeMethod(method), method);
}
} // namespace

QCoro::Task<bool> LocalAuthentication::isDeviceSupported()
{
    return boolCall(QStringLiteral("isDeviceSupported"));
}

QCoro::Task<bool> LocalAuthentication::canCheckBiometrics()
{
    return boolCall(QStringLiteral("canCheckBiometrics"));
}

QCoro::Task<bool> LocalAuthentication::authenticate(QString localizedReason, AuthenticationOptions options)
{
    const QString method = QStringLiteral("authenticate");
    const QVariantMap args{{QStringLiteral("localizedReason"), localizedReason},
                           {QStringLiteral("useErrorDialogs"), options.useErrorDialogs},
                           {QStringLiteral("stickyAuth"), options.stickyAuth},
                           {QStringLiteral("sensitiveTransaction"), options.sensitiveTransaction},
                           {QStringLiteral("biometricOnly"), options.biometricOnly}};
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, args);
    co_return platform::expectBool(reply, method);
}

} // namespace kav::app
