#pragma once
// SIM card information. A desktop has no SIM: every call fails with "not supported on this device".
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

namespace kav::plugins {

inline constexpr char kSimInfoChannel[] = "kavandor/sim_info";

class SimInfoPlugin final : public engine::Plugin {
public:
    explicit SimInfoPlugin(engine::BinaryMessenger *messenger);
    ~SimInfoPlugin() override;

private:
    engine::MethodChannel m_channel;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavSimInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
