#pragma once
// The system's user-verification prompt. This Linux desktop offers none to applications: the device
// is reported as unsupported and every authentication fails with the "NotAvailable" code.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

namespace kav::plugins {

inline constexpr char kLocalAuthChannel[] = "kavandor/local_auth";
inline constexpr char kLocalAuthNotAvailable[] = "NotAvailable";

class LocalAuthPlugin final : public engine::Plugin {
public:
    explicit LocalAuthPlugin(engine::BinaryMessenger *messenger);
    ~LocalAuthPlugin() override;

private:
    engine::MethodChannel m_channel;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavLocalAuthPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
