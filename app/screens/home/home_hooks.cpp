#include "screens/home/home_hooks.h"

#include "providers/provider_registry.h"

namespace kav::app {

HomeHooks HomeHooks::standard(ProviderRegistry &registry)
{
    Q_UNUSED(registry) // the feature holders are looked up here as their features join
    HomeHooks hooks;
    hooks.drawerEntries = featureDrawerEntries();
    return hooks;
}

} // namespace kav::app
