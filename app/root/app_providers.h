#pragma once
namespace kav::app {

class ProviderRegistry;

// Adds the application's state holders to `registry`, outermost first. Each entry is one line: the
// holder, what its creation function does (construct, or construct and start its initial operation
// without awaiting), and whether it is created as soon as the root exists.
void registerAppProviders(ProviderRegistry &registry);

} // namespace kav::app
