#pragma once
// The cloud-services core, linked into the program. This build carries no cloud-services platform:
// every initialisation fails with "unavailable on this build", and the list of apps is empty.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

namespace kav::host {

inline constexpr char kCloudCoreChannel[] = "kavandor/cloud_core";

class CloudCorePlugin final : public engine::Plugin {
public:
    explicit CloudCorePlugin(engine::BinaryMessenger *messenger);
    ~CloudCorePlugin() override;

private:
    engine::MethodChannel m_channel;
};

} // namespace kav::host

extern "C" KAV_EXPORT void KavCloudCorePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
