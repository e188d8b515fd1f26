#include "root/app_providers.h"

#include "providers/provider_registry.h"
#include "providers/settings_provider.h"

namespace kav::app {

void registerAppProviders(ProviderRegistry &registry)
{
    using R = ProviderRegistry;
    // Order matters: holders are created in it (eager ones at start) and destroyed in reverse.
    registry.add<SettingsProvider>(R::constructThenStart<SettingsProvider>(&SettingsProvider::init, "SettingsProvider.init"));
}

} // namespace kav::app
