#pragma once
#include <kavengine/messenger.h>

namespace kav::app {

// The messenger through which the module reaches the plug-ins. The entry point sets the engine's;
// tests set their own. Until one is set, a messenger with no handlers answers every call, so every
// platform call fails with the missing-handler error.
engine::BinaryMessenger *platformMessenger();
void setPlatformMessenger(engine::BinaryMessenger *messenger);

} // namespace kav::app
