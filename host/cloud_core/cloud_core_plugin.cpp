#include "cloud_core/cloud_core_plugin.h"

namespace kav::host {

CloudCorePlugin::CloudCorePlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(kCloudCoreChannel))
{
    m_channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"apps")
            result.success(QVariantList{});
        else if (call.method == u"initializeCore" || call.method == u"initializeApp")
            result.error(QStringLiteral("unavailable"), QStringLiteral("unavailable on this build"));
        else
            result.notImplemented();
    });
}

CloudCorePlugin::~CloudCorePlugin()
{
    m_channel.setMethodCallHandler({});
}

} // namespace kav::host

extern "C" KAV_EXPORT void KavCloudCorePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::host::CloudCorePlugin>(registrar->messenger()));
}
