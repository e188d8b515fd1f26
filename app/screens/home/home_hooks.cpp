#include "screens/home/home_hooks.h"

#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/dashboard_screen.h"
#include "screens/home/control_panel_home_screen.h"
#include "screens/home/home_scan_flow.h"
#include "screens/home/home_screen.h"
#include "screens/permission_setup_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "screens/security_center_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/security/auto_scan_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace kav::app {

HomeHooks HomeHooks::standard(ProviderRegistry &registry)
{
    Q_UNUSED(registry) // the feature holders are looked up here as their features join
    HomeHooks hooks;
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
        destinations.appSecurity = [] { return appSecurityPage(); };
        return new SecurityCenterScreen(home.registry().get<SettingsProvider>(), std::move(destinations));
    };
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
    hooks.drawerEntries = featureDrawerEntries();
    return hooks;
}

} // namespace kav::app
