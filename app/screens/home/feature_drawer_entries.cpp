#include "screens/home/feature_drawer_entries.h"

#include "providers/app_security_provider.h"
#include "providers/forensics_provider.h"
#include "providers/provider_registry.h"
#include "providers/supply_chain_provider.h"
#include "root/feature_table.h"
#include "screens/app_security/app_security_screen.h"
#include "screens/forensics/forensics_screen.h"
#include "screens/supply_chain/supply_chain_screen.h"
#include "widgets/registry_bound_page.h"

namespace kav::app {

QWidget *appSecurityPage()
{
    return new RegistryBoundPage(QStringLiteral("AppSecurityScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new AppSecurityScreen(registry.get<AppSecurityProvider>());
                                 });
}

QWidget *forensicsPage()
{
    return new RegistryBoundPage(QStringLiteral("ForensicsScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new ForensicsScreen(registry.get<ForensicsProvider>());
                                 });
}

QWidget *supplyChainPage()
{
    return new RegistryBoundPage(QStringLiteral("SupplyChainScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new SupplyChainScreen(registry.get<SupplyChainProvider>());
                                 });
}

const QList<DrawerEntry> &featureDrawerEntries()
{
    static const QList<DrawerEntry> entries = drawerEntriesOf(featureTable());
    return entries;
}

} // namespace kav::app
