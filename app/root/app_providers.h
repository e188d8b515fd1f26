#pragma once
namespace kav::app {

class ProviderRegistry;

// Adds the application's state holders to `registry`, outermost first, in the order the feature table
// (root/feature_table.h) gives them: holders are created in it (the eager ones as soon as the root
// exists) and destroyed in reverse.
void registerAppProviders(ProviderRegistry &registry);

} // namespace kav::app
