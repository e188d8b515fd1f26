#include "local_auth/local_auth_plugin.h"

namespace kav::plugins {

LocalAuthPlugin::LocalAuthPlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(kLocalAuthChannel))
{
    m_channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"isDeviceSupported" || call.method == u"canCheckBiometrics" ||
            call.method == u"stopAuthentication")
            result.success(false);
        else if (call.method == u"getAvailableBiometrics")
            result.success(QVariantList{});
        else if (call.method == u"authenticate")
            result.error(QString::fromLatin1(kLocalAuthNotAvailable),
                         QStringLiteral("User authentication is not available on this device."));
        else
            result.notImplemented();
    });
}

LocalAuthPlugin::~LocalAuthPlugin()
{
    m_channel.setMethodCallHandler({});
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavLocalAuthPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::LocalAuthPlugin>(registrar->messenger()));
}
