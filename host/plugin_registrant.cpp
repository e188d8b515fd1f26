#include "plugin_registrant.h"

#include <kavengine/engine.h>

namespace kav::host {

namespace {
struct PluginEntry {
    const char *registrationName;
    void (*registerWithRegistrar)(kav::engine::PluginRegistrar *registrar);
};

// The plug-ins in their fixed registration order.
constexpr PluginEntry kPlugins[] = {
    {nullptr, nullptr}, // placeholder until the plug-ins land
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
