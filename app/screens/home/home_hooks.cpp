#include "screens/home/home_hooks.h"

#include "root/feature_table.h"
#include "screens/home/control_panel_home_screen.h"
#include "screens/home/home_screen.h"
#include "services/security/auto_scan_scheduler.h"

#include <QPointer>
#include <QTimer>

namespace kav::app {

HomeHooks HomeHooks::standard([[maybe_unused]] ProviderRegistry &registry)
{
    // Everything that opens a feature comes from the feature table; what stays here is the shell's own.
    const FeatureTable &table = featureTable();
    HomeHooks hooks = homeHooksOf(table);
    installPageFactories(table);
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
    hooks.runAutoScanIfDue = [] { return AutoScanScheduler::instance().runIfDue(); };
    return hooks;
}

} // namespace kav::app
