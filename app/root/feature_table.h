#pragma once
// The feature table: every feature of the application in one place, each with its state holders, its
// feature drawer entries and the taps that open its screens. The provider registry
// (registerAppProviders), the drawer (featureDrawerEntries), the home shell's hooks
// (HomeHooks::standard), the Security Center's destinations, the Protect tab's shields and the pages
// that the dashboard and the settings hub open are all derived from it, so a feature joins the
// application with one entry here plus its own files.
//
// Positions are explicit, so that a feature's entry can sit anywhere in the table: a holder carries
// its place in the registry's order (creation order; destruction runs in reverse), a drawer entry its
// rank within its section. A feature whose screens are not built yet keeps its drawer entries without
// a screen: they hold their positions and stay hidden.
#include "providers/provider_registry.h"
#include "screens/home/home_hooks.h"
#include "screens/security_center_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/home/drawer_entry.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kav::app {

class HomeScreen;

// A state holder and its place in the registry's order (lower first).
struct ProviderSlot {
    int order = 0;
    QString typeName; // for messages about a clash of positions
    std::function<void(ProviderRegistry &)> add;
};

// The slot for holder T: `create` makes it; an eager holder is created as soon as the root exists.
template<typename T> ProviderSlot holder(int order, ProviderRegistry::Factory<T> create, bool eager = false)
{
    return {
        order, QString::fromLatin1(T::staticMetaObject.className()),
        [create = std::move(create), eager](ProviderRegistry &registry) { registry.add<T>(create, eager); }};
}

// A drawer entry and its rank within its section (lower first); the sections keep their fixed order.
struct DrawerSlot {
    int rank = 0;
    DrawerEntry entry;
};

// Where a screen is opened from, and what the place calls it.
enum class TapPlace {
    guardSheet,     // a guard tile of the Guard home panel, by guard id; opens in a sheet
    shield,         // a card of the Protect tab, by shield id
    securityCenter, // a control of the Security Center: "settings", "qrScanner", "smsProtection",
                    // "urlProtection", "appSecurity", "intelligenceCore", "threatHunting", "darkWeb",
                    // "digitalFootprint"
    settings,       // a tile of the settings hub: "desktopScanner", "desktopPermissions"
    dashboard,      // the dashboard: "scan" ("Start Scan"), "analytics" (the statistics card)
    homeShell,      // the home shell: "permissionSetup" (pushed from the coverage shield)
};

struct TapId {
    TapPlace place = TapPlace::homeShell;
    QString name;

    // "guard:firewall", "shield:forensics", "securityCenter:qrScanner", "settings:desktopScanner",
    // "dashboard:scan", "home:permissionSetup".
    QString key() const;
    bool operator==(const TapId &) const = default;
};

struct FeatureTap {
    TapId tap;
    ScreenFactory screen;
};

// The home shell's tabs that a feature fills (the Home and Protect tabs are the shell's own, built
// from the taps above). The Intel tab (pro mode) replaces the whole page, header and tab bar included.
enum class HomeTab { desktopSecurity, settings, intelligence };

struct FeatureTab {
    HomeTab tab = HomeTab::settings;
    HomeHooks::TabFactory create;
    // The Intel tab's page instead of `create`: it is handed what its home button runs.
    std::function<QWidget *(std::function<void()> onHome)> createPage;
};

struct Feature {
    QString id;
    QList<ProviderSlot> providers;
    QList<DrawerSlot> drawer;
    QList<FeatureTap> taps;
    QList<FeatureTab> tabs;
    // The device check started from the home shell (at most one feature has it).
    std::function<QCoro::Task<>(HomeScreen &home)> deviceCheck;
    // Sign-in from a link handed to the home shell, and the settings hub's Account section (at most
    // one feature has them).
    HomeHooks::SignedInCheck signedIn;
    HomeHooks::MagicLinkSignIn magicLinkSignIn;
    SettingsScreen::AccountSectionBuilder settingsAccountSection;
    // The home breach guard's figure (at most one feature has it).
    HomeHooks::ExposedAccounts exposedAccounts;
};

using FeatureTable = QList<Feature>;

// This build's table.
const FeatureTable &featureTable();

// What the table yields. Each throws std::logic_error for a table that contradicts itself: two holders
// or two drawer entries of a section at one position, a tap that two features claim, a tap or tab that
// its place does not have, two device checks.
void registerFeatureProviders(ProviderRegistry &registry, const FeatureTable &table);
QList<DrawerEntry> drawerEntriesOf(const FeatureTable &table);
SecurityCenterScreen::Destinations securityCenterDestinations(const FeatureTable &table);
QHash<QString, ScreenFactory> shieldPagesOf(const FeatureTable &table);
// The shell's hooks that open features: tabs, Security Center, Protect tab, guard sheets, permission
// set-up, device check and the drawer. The shell's own hooks (the Guard home panel, the automatic
// check) are HomeHooks::standard's.
HomeHooks homeHooksOf(const FeatureTable &table);
// Hands the dashboard and the settings hub the pages the table has for them (process-wide).
void installPageFactories(const FeatureTable &table);
// The key of every tap the table wires, sorted.
QStringList wiredTaps(const FeatureTable &table);

} // namespace kav::app
