#include "platform/passkey_authenticator.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/passkeys";

QCoro::Task<QJsonObject> ceremony(QString method, QJsonObject request)
{
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, request.toVariantMap());
    co_return QJsonObject::fromVariantMap(platform::expectMap(reply, method));
}
} // namespace

QCoro::Task<bool> PasskeyAuthenticator::isAvailable()
{
    const QString method = QStringLiteral("isAvailable");
    co_return platform::expectBool(co_await platform::channel(kChannel).invokeMethod(method), method);
}

QCoro::Task<QJsonObject> PasskeyAuthenticator::registerCredential(QJsonObject creationRequest)
{
    return ceremony(QStringLiteral("register"), std::move(creationRequest));
}

QCoro::Task<QJsonObject> PasskeyAuthenticator::authenticate(QJsonObject assertionRequest)
{
    return ceremony(QStringLiteral("authenticate"), std::move(assertionRequest));
}

QCoro::Task<> PasskeyAuthenticator::cancel()
{
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("cancel"));
}

} // namespace kav::app
