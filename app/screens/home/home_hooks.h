#pragma once
// Where the home shell hands over to features that are built on their own: the screens of its tabs,
// the sheets of the guard tiles, the permission set-up page, the device check, the automatic check
// scheduler and the account's magic-link sign-in.
//
// An empty hook means the feature is not part of this build. The shell then shows an empty page for a
// tab, opens nothing for a sheet or page, and skips the call; the first automatic check stays pending
// (not marked done) until the device check exists. standard() wires in what this build has: the
// feature taps from the feature table (root/feature_table.h), and the shell's own panel and automatic
// check; tests pass their own.
#include "screens/home/feature_drawer_entries.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kav::app {

class HomeScreen;
class ProviderRegistry;

struct HomeHooks {
    using TabFactory = std::function<QWidget *(HomeScreen &home)>;

    // Tab contents, created when the tab is shown. An empty factory, or one answering nullptr, leaves
    // an empty page.
    TabFactory guardHomePanel;  // Home tab, guard mode (the Guard home panel)
    TabFactory securityCenter;  // Home tab, pro mode
    TabFactory desktopSecurity; // Scan tab, embedded
    TabFactory settingsTab;     // Settings tab, embedded
    TabFactory shields;         // Protect tab, guard mode
    // Intel tab, pro mode: the whole page; `onHome` selects the Home tab.
    std::function<QWidget *(std::function<void()> onHome)> intelligenceHome;

    // Feature screens opened in a sheet by the guard tiles, by guard id ("firewall", "sms_filter",
    // "breach", "hidden_vpn", "secure_call").
    QHash<QString, ScreenFactory> guardSheets;
    // The permission set-up page, pushed from the coverage shield.
    ScreenFactory permissionSetup;
    // The breach guard's figure: how many watched e-mail addresses were found exposed, none while no
    // address is watched. Empty: no breach watch in this build (the guard asks to set one up).
    using ExposedAccounts = std::function<std::optional<int>(HomeScreen &home)>;
    ExposedAccounts exposedAccounts;

    // The device check flow (coverage gate, scan page, findings). It is handed the shell, whose
    // detectionCapability() and hasRoot() it reads.
    std::function<QCoro::Task<>(HomeScreen &home)> runDeviceCheck;
    // Starts the automatic device check when one is due.
    std::function<QCoro::Task<>()> runAutoScanIfDue;

    // Magic-link sign-in: whether an account is signed in now, and the sign-in with a code (true when
    // it signed the user in, false when the link failed, none when there is nothing to report: the
    // user declined a link this device did not ask for).
    using SignedInCheck = std::function<bool(HomeScreen &home)>;
    using MagicLinkSignIn = std::function<QCoro::Task<std::optional<bool>>(HomeScreen &home, QString code)>;
    SignedInCheck isSignedIn;
    MagicLinkSignIn verifyMagicCode;

    // The feature drawer's table (entries without a screen stay hidden).
    QList<DrawerEntry> drawerEntries;

    // What this build offers.
    static HomeHooks standard(ProviderRegistry &registry);
};

} // namespace kav::app
