#include "root/app_providers.h"

#include "providers/app_security_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/forensics_provider.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "providers/supply_chain_provider.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"

namespace kav::app {

void registerAppProviders(ProviderRegistry &registry)
{
    using R = ProviderRegistry;
    // Order matters: holders are created in it (eager ones at start) and destroyed in reverse. The
    // holders of features that are not part of this build have no entry yet; they take their place
    // in this order as they join.
    registry.add<AppSecurityProvider>(
        R::constructThenStart<AppSecurityProvider>(&AppSecurityProvider::init, "AppSecurityProvider.init"));
    registry.add<SettingsProvider>(
        R::constructThenStart<SettingsProvider>(&SettingsProvider::init, "SettingsProvider.init"));
    registry.add<ProtectionStreakController>(R::constructThenStart<ProtectionStreakController>(
        &ProtectionStreakController::load, "ProtectionStreakController.load"));
    registry.add<LastScanVerdictController>(R::constructThenStart<LastScanVerdictController>(
        &LastScanVerdictController::load, "LastScanVerdictController.load"));
    registry.add<SupplyChainProvider>(R::construct<SupplyChainProvider>());
    // Never initialised here: the page that shows the dashboard keeps its own instance.
    registry.add<DashboardProvider>(R::construct<DashboardProvider>());
    registry.add<ForensicsProvider>(R::construct<ForensicsProvider>());
}

} // namespace kav::app
