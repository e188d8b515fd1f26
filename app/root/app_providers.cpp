#include "root/app_providers.h"

#include "root/feature_table.h"

namespace kav::app {

void registerAppProviders(ProviderRegistry &registry)
{
    registerFeatureProviders(registry, featureTable());
}

} // namespace kav::app
