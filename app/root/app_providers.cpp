#include "root/app_providers.h"

#include "providers/app_security_provider.h"
#include "providers/code_signing_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/desktop_security_provider.h"
#include "providers/executive_protection_provider.h"
#include "providers/forensics_provider.h"
#include "providers/host_firewall_provider.h"
#include "providers/network_firewall_provider.h"
#include "providers/network_provider.h"
#include "providers/provider_registry.h"
#include "providers/qr_provider.h"
#include "providers/rogue_ap_provider.h"
#include "providers/scam_detection_provider.h"
#include "providers/settings_provider.h"
#include "providers/sms_provider.h"
#include "providers/supply_chain_provider.h"
#include "providers/url_provider.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"

namespace kav::app {

void registerAppProviders(ProviderRegistry &registry)
{
    using R = ProviderRegistry;
    // Order matters: holders are created in it (eager ones at start) and destroyed in reverse. The
    // holders of features that are not part of this build have no entry yet; they take their place
    // in this order as they join.
    // Loads its stored history itself when constructed.
    registry.add<QrProvider>(R::construct<QrProvider>());
    registry.add<SmsProvider>(R::constructThenStart<SmsProvider>(&SmsProvider::init, "SmsProvider.init"));
    // The link screen keeps its own instance; this one is never initialised here.
    registry.add<UrlProvider>(R::construct<UrlProvider>());
    registry.add<AppSecurityProvider>(
        R::constructThenStart<AppSecurityProvider>(&AppSecurityProvider::init, "AppSecurityProvider.init"));
    registry.add<NetworkProvider>(R::construct<NetworkProvider>());
    registry.add<SettingsProvider>(
        R::constructThenStart<SettingsProvider>(&SettingsProvider::init, "SettingsProvider.init"));
    registry.add<ProtectionStreakController>(R::constructThenStart<ProtectionStreakController>(
        &ProtectionStreakController::load, "ProtectionStreakController.load"));
    registry.add<LastScanVerdictController>(R::constructThenStart<LastScanVerdictController>(
        &LastScanVerdictController::load, "LastScanVerdictController.load"));
    // Its screen initialises the engine.
    registry.add<ExecutiveProtectionProvider>(R::construct<ExecutiveProtectionProvider>());
    registry.add<SupplyChainProvider>(R::construct<SupplyChainProvider>());
    // The firewall and rogue access-point screens initialise these each time they open.
    registry.add<NetworkFirewallProvider>(R::construct<NetworkFirewallProvider>());
    registry.add<RogueAPProvider>(R::construct<RogueAPProvider>());
    // Created when the desktop security screen first looks it up; the screen starts its work.
    registry.add<DesktopSecurityProvider>(R::construct<DesktopSecurityProvider>());
    // This computer's firewall and the signature checks of the desktop security tabs.
    registry.add<HostFirewallProvider>(R::construct<HostFirewallProvider>());
    registry.add<CodeSigningProvider>(R::construct<CodeSigningProvider>());
    // Never initialised here: the page that shows the dashboard keeps its own instance.
    registry.add<DashboardProvider>(R::construct<DashboardProvider>());
    registry.add<ForensicsProvider>(R::construct<ForensicsProvider>());
    // Its screen loads the pattern catalogue each time it opens.
    registry.add<ScamDetectionProvider>(R::construct<ScamDetectionProvider>());
}

} // namespace kav::app
