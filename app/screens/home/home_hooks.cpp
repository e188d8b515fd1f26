#include "screens/home/home_hooks.h"

#include "providers/code_signing_provider.h"
#include "providers/desktop_security_provider.h"
#include "providers/host_firewall_provider.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/dashboard_screen.h"
#include "screens/desktop/desktop_permissions_screen.h"
#include "screens/desktop/desktop_scanner_settings_screen.h"
#include "screens/desktop/desktop_security_screen.h"
#include "screens/home/control_panel_home_screen.h"
#include "screens/home/home_scan_flow.h"
#include "screens/home/home_screen.h"
#include "screens/network/network_firewall_screen.h"
#include "screens/permission_setup_screen.h"
#include "screens/qr_scanner/qr_scanner_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "screens/security_center_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/shields/hidden_vpn_proxy_screen.h"
#include "screens/shields/secure_call_screen.h"
#include "screens/shields/shields_screen.h"
#include "screens/sms_protection/sms_protection_screen.h"
#include "screens/url_protection/url_protection_screen.h"
#include "services/security/auto_scan_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace kav::app {

HomeHooks HomeHooks::standard([[maybe_unused]] ProviderRegistry &registry)
{
    HomeHooks hooks;
    hooks.desktopSecurity = [](HomeScreen &home) -> QWidget * {
        ProviderRegistry &providers = home.registry();
        return new DesktopSecurityScreen(
            providers.get<DesktopSecurityProvider>(),
            {&providers.get<HostFirewallProvider>(), &providers.get<CodeSigningProvider>()}, true);
    };
    hooks.settingsTab = [](HomeScreen &home) -> QWidget * {
        return new SettingsScreen(home.registry().get<SettingsProvider>(), true);
    };
    hooks.guardHomePanel = [](HomeScreen &home) -> QWidget * {
        // Taps reach the shell after the tap has finished: switching tabs replaces this panel.
        QPointer<HomeScreen> shell(&home);
        auto later = [shell](std::function<void(HomeScreen &)> action) {
            if (shell)
                QTimer::singleShot(0, shell, [shell, action] {
                    if (shell)
                        action(*shell);
                });
        };
        ControlPanelHomeScreen::Params params;
        params.onRunCheck = [later] { later([](HomeScreen &shell) { shell.startScan(); }); };
        params.onGuardTap = [later](const QString &id) {
            later([id](HomeScreen &shell) { shell.onGuardTap(id); });
        };
        params.onFactorTap = [later](const QString &key) {
            later([key](HomeScreen &shell) { shell.onFactorTap(key); });
        };
        return new ControlPanelHomeScreen(home.lastScanVerdict(), home.guards(), home.protectionStreak(),
                                          std::move(params));
    };
    hooks.securityCenter = [](HomeScreen &home) -> QWidget * {
        SecurityCenterScreen::Destinations destinations;
        destinations.settings = [] { return SettingsScreen::createStandalonePage(); };
        destinations.qrScanner = [] { return QrScannerScreen::createPage(); };
        destinations.urlProtection = [] { return new UrlProtectionScreen; };
        destinations.smsProtection = [] { return SmsProtectionScreen::createPage(); };
        destinations.appSecurity = [] { return appSecurityPage(); };
        return new SecurityCenterScreen(home.registry().get<SettingsProvider>(), std::move(destinations));
    };
    hooks.shields = [](HomeScreen &) -> QWidget * { return new ShieldsScreen; };
    hooks.guardSheets.insert(QStringLiteral("hidden_vpn"), [] { return new HiddenVpnProxyScreen; });
    hooks.guardSheets.insert(QStringLiteral("secure_call"), [] { return new SecureCallScreen; });
    hooks.guardSheets.insert(QStringLiteral("firewall"), [] { return NetworkFirewallScreen::createPage(); });
    hooks.runDeviceCheck = [](HomeScreen &home) {
        return HomeScanFlow::startScan(home, [](HomeScreen &shell, HomeScanFlow::ScanRunner runner) {
            return PrivacyCheckScreen::open(&shell, std::move(runner));
        });
    };
    // The dashboard's scan keeps deep scan and root access off.
    DashboardScreen::setScanPageFactory([]() -> QWidget * {
        return new ScanningScreen([](DeviceScanService::ProgressCallback onProgress) {
            return DeviceScanService::instance().performScan(false, false, std::move(onProgress));
        });
    });
    hooks.permissionSetup = []() -> QWidget * { return new PermissionSetupScreen; };
    hooks.runAutoScanIfDue = [] { return AutoScanScheduler::instance().runIfDue(); };
    SettingsScreen::setDesktopScannerSettingsPage(
        []() -> QWidget * { return new DesktopScannerSettingsScreen; });
    SettingsScreen::setDesktopPermissionsPage([]() -> QWidget * { return new DesktopPermissionsScreen; });
    hooks.drawerEntries = featureDrawerEntries();
    return hooks;
}

} // namespace kav::app
