#pragma once
#include <QString>
#include <QStringList>

namespace kav::engine {
class Engine;
}

namespace kav::host {

// Registers every platform plug-in with the engine, in the program's fixed order: each plug-in's
// registration entry gets the registrar for its registration name.
void RegisterPlugins(kav::engine::Engine *engine);

// The registration names in registration order (what RegisterPlugins walks).
QStringList RegisteredPluginNames();

} // namespace kav::host
