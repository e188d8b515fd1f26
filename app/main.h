#pragma once
namespace kav::engine {
class ModuleContext;
}

namespace kav::app {

// The application's entry point: sets up the process-wide services and puts the root widget into
// the engine's view. Returns 0 when the application started.
int main(engine::ModuleContext *context);
// Called by the engine when it shuts down, before the view goes.
void shutdown();

} // namespace kav::app
