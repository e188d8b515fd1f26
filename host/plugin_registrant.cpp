#include "plugin_registrant.h"

#include "cloud_core/cloud_core_plugin.h"

#include <kavengine/engine.h>
#include <kavengine/module.h>

// The registration entries of the plug-in libraries beside the program.
extern "C" {
KAV_EXPORT void KavDeepLinksPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavAudioPlaybackPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavConnectivityPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavSecureStoragePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavGeolocationPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavLocalAuthPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavPasskeysPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavPermissionsPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavSimInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
KAV_EXPORT void KavUrlLauncherPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
}

namespace kav::host {

namespace {
struct PluginEntry {
    const char *registrationName;
    void (*registerWithRegistrar)(kav::engine::PluginRegistrar *registrar);
};

// The plug-ins in their fixed registration order.
constexpr PluginEntry kPlugins[] = {
    {"DeepLinksPlugin", KavDeepLinksPluginRegisterWithRegistrar},
    {"AudioPlaybackPlugin", KavAudioPlaybackPluginRegisterWithRegistrar},
    {"ConnectivityPlugin", KavConnectivityPluginRegisterWithRegistrar},
    {"CloudCorePlugin", KavCloudCorePluginRegisterWithRegistrar},
    {"SecureStoragePlugin", KavSecureStoragePluginRegisterWithRegistrar},
    {"GeolocationPlugin", KavGeolocationPluginRegisterWithRegistrar},
    {"LocalAuthPlugin", KavLocalAuthPluginRegisterWithRegistrar},
    {"PasskeysPlugin", KavPasskeysPluginRegisterWithRegistrar},
    {"PermissionsPlugin", KavPermissionsPluginRegisterWithRegistrar},
    {"SimInfoPlugin", KavSimInfoPluginRegisterWithRegistrar},
    {"UrlLauncherPlugin", KavUrlLauncherPluginRegisterWithRegistrar},
};
} // namespace

void RegisterPlugins(kav::engine::Engine *engine)
{
    for (const auto &entry : kPlugins) {
        if (!entry.registerWithRegistrar)
            continue;
        entry.registerWithRegistrar(engine->registrarForPlugin(QString::fromLatin1(entry.registrationName)));
    }
}

QStringList RegisteredPluginNames()
{
    QStringList names;
    for (const auto &entry : kPlugins) {
        if (entry.registrationName)
            names << QString::fromLatin1(entry.registrationName);
    }
    return names;
}

} // namespace kav::host
