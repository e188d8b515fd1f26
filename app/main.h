#pragma once
namespace kav::engine {
class ModuleContext;
}

namespace kav::app {

// The application's entry point: loads the brand fonts, the icon folder and the theme, shows the
// background at once, then runs the start-up sequence (root/startup_sequence.h), which ends by
// putting the root widget into the engine's view. Returns 0 when the application started.
int main(engine::ModuleContext *context);
// Called by the engine when it shuts down, before the view goes.
void shutdown();

} // namespace kav::app
