#include "sim_info/sim_info_plugin.h"

namespace kav::plugins {

SimInfoPlugin::SimInfoPlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(kSimInfoChannel))
{
    m_channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"getSimCards")
            result.error(QStringLiteral("UNSUPPORTED"), QStringLiteral("not supported on this device"));
        else
            result.notImplemented();
    });
}

SimInfoPlugin::~SimInfoPlugin()
{
    m_channel.setMethodCallHandler({});
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavSimInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::SimInfoPlugin>(registrar->messenger()));
}
