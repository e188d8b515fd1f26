#include "root/feature_table.h"

#include "providers/account_provider.h"
#include "providers/app_security_provider.h"
#include "providers/code_signing_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/desktop_security_provider.h"
#include "providers/executive_protection_provider.h"
#include "providers/forensics_provider.h"
#include "providers/host_firewall_provider.h"
#include "providers/network_firewall_provider.h"
#include "providers/network_provider.h"
#include "providers/qr_provider.h"
#include "providers/rogue_ap_provider.h"
#include "providers/scam_detection_provider.h"
#include "providers/settings_provider.h"
#include "providers/sms_provider.h"
#include "providers/supply_chain_provider.h"
#include "providers/url_provider.h"
#include "screens/account/account_section.h"
#include "screens/dashboard_screen.h"
#include "screens/desktop/desktop_permissions_screen.h"
#include "screens/desktop/desktop_scanner_settings_screen.h"
#include "screens/desktop/desktop_security_screen.h"
#include "screens/enterprise/executive_protection_screen.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/home/home_scan_flow.h"
#include "screens/home/home_screen.h"
#include "screens/network/network_firewall_screen.h"
#include "screens/network/network_security_screen.h"
#include "screens/permission_setup_screen.h"
#include "screens/qr_scanner/qr_scanner_screen.h"
#include "screens/rogue_ap/rogue_ap_screen.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/shields/hidden_vpn_proxy_screen.h"
#include "screens/shields/secure_call_screen.h"
#include "screens/shields/shields_screen.h"
#include "screens/sms_protection/sms_protection_screen.h"
#include "screens/url_protection/url_protection_screen.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"

#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace kav::app {

namespace {

using R = ProviderRegistry;
using S = DrawerSection;

// A drawer entry whose screen is not built yet: it keeps its position and stays hidden.
DrawerSlot planned(DrawerSection section, int rank, const char *title, const char *subtitle, const char *icon)
{
    return {rank,
            {section, QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(icon), {}}};
}

DrawerSlot entry(DrawerSection section, int rank, const char *title, const char *subtitle, const char *icon,
                 ScreenFactory screen)
{
    return {rank,
            {section, QString::fromUtf8(title), QString::fromUtf8(subtitle), QString::fromUtf8(icon),
             std::move(screen)}};
}

FeatureTap tap(TapPlace place, const char *name, ScreenFactory screen)
{
    return {{place, QString::fromLatin1(name)}, std::move(screen)};
}

// The registry's order, outermost first (keys in steps of ten, so a holder that joins takes a free key
// between its neighbours): 10 QrProvider, 20 SmsProvider, 30 UrlProvider, 40 AppSecurityProvider,
// 50 NetworkProvider, 60 SettingsProvider, 70 ProtectionStreakController, 80 LastScanVerdictController,
// 90 ExecutiveProtectionProvider, 100 SupplyChainProvider, 110 NetworkFirewallProvider,
// 120 RogueAPProvider, 130 DesktopSecurityProvider, 140 HostFirewallProvider, 150 CodeSigningProvider,
// 160 DashboardProvider, 170 ForensicsProvider, 180 ScamDetectionProvider, 190 AccountProvider (eager).
// The holders of the features still to come (exposure monitoring, anti-theft and app lock, threat hunting,
// the intelligence analyst screens, the enterprise console) take their places in this order as they join.
FeatureTable buildTable()
{
    return {
        // --- the home shell's own holders
        {.id = QStringLiteral("home"),
         .providers = {holder<ProtectionStreakController>(
                           70, R::constructThenStart<ProtectionStreakController>(
                                   &ProtectionStreakController::load, "ProtectionStreakController.load")),
                       holder<LastScanVerdictController>(
                           80, R::constructThenStart<LastScanVerdictController>(
                                   &LastScanVerdictController::load, "LastScanVerdictController.load"))}},
        // Never initialised here: the page that shows the dashboard keeps its own instance.
        {.id = QStringLiteral("dashboard"),
         .providers = {holder<DashboardProvider>(160, R::construct<DashboardProvider>())},
         .drawer = {entry(S::top, 10, "Dashboard", "Real-time threat overview", "widget_5",
                          [] { return new DashboardScreen; })}},
        // The device check of the home shell and the dashboard's scan, which keeps deep scan and root
        // access off.
        {.id = QStringLiteral("deviceCheck"),
         .taps = {tap(TapPlace::dashboard, "scan",
                      []() -> QWidget * {
                          return new ScanningScreen([](DeviceScanService::ProgressCallback onProgress) {
                              return DeviceScanService::instance().performScan(false, false,
                                                                               std::move(onProgress));
                          });
                      })},
         .deviceCheck =
             [](HomeScreen &home) {
                 return HomeScanFlow::startScan(home, [](HomeScreen &shell, HomeScanFlow::ScanRunner runner) {
                     return PrivacyCheckScreen::open(&shell, std::move(runner));
                 });
             }},
        {.id = QStringLiteral("permissionSetup"),
         .taps = {tap(TapPlace::homeShell, "permissionSetup",
                      []() -> QWidget * { return new PermissionSetupScreen; })}},

        // --- Protection
        {.id = QStringLiteral("sms"),
         .providers = {holder<SmsProvider>(
             20, R::constructThenStart<SmsProvider>(&SmsProvider::init, "SmsProvider.init"))},
         .drawer = {entry(S::protection, 10, "SMS Protection", "Phishing & scam text detection", "chat_dots",
                          [] { return SmsProtectionScreen::createPage(); })},
         .taps = {tap(TapPlace::securityCenter, "smsProtection",
                      [] { return SmsProtectionScreen::createPage(); })}},
        // The link screen keeps its own instance; this one is never initialised here.
        {.id = QStringLiteral("url"),
         .providers = {holder<UrlProvider>(30, R::construct<UrlProvider>())},
         .drawer = {entry(S::protection, 20, "URL Protection", "Malicious link scanner", "link_round",
                          [] { return new UrlProtectionScreen; })},
         .taps = {tap(TapPlace::securityCenter, "urlProtection", [] { return new UrlProtectionScreen; })}},
        // Loads its stored history itself when constructed.
        {.id = QStringLiteral("qr"),
         .providers = {holder<QrProvider>(10, R::construct<QrProvider>())},
         .drawer = {entry(S::protection, 30, "QR Scanner", "Safe QR code scanning", "qr_code",
                          [] { return QrScannerScreen::createPage(); })},
         .taps = {tap(TapPlace::securityCenter, "qrScanner", [] { return QrScannerScreen::createPage(); })}},
        // Its screen loads the pattern catalogue each time it opens.
        {.id = QStringLiteral("scam"),
         .providers = {holder<ScamDetectionProvider>(180, R::construct<ScamDetectionProvider>())},
         .drawer = {entry(S::protection, 40, "Scam Detection", "AI text, URL & call scam analysis",
                          "danger_triangle", [] { return ScamDetectionScreen::createPage(); })},
         .taps = {tap(TapPlace::shield, "scam", [] { return ScamDetectionScreen::createPage(); })}},

        // --- Security
        {.id = QStringLiteral("appSecurity"),
         .providers = {holder<AppSecurityProvider>(
             40, R::constructThenStart<AppSecurityProvider>(&AppSecurityProvider::init,
                                                            "AppSecurityProvider.init"))},
         .drawer = {entry(S::security, 10, "App Security", "Installed app analysis", "smartphone",
                          [] { return appSecurityPage(); })},
         .taps = {tap(TapPlace::securityCenter, "appSecurity", [] { return appSecurityPage(); })}},
        {.id = QStringLiteral("network"),
         .providers = {holder<NetworkProvider>(50, R::construct<NetworkProvider>())},
         .drawer = {entry(S::security, 20, "Network Security", "Wi-Fi & network protection", "wi_fi_router",
                          [] { return NetworkSecurityScreen::createPage(); })}},
        // The firewall and rogue access-point screens initialise their holders each time they open.
        {.id = QStringLiteral("rogueAp"),
         .providers = {holder<RogueAPProvider>(120, R::construct<RogueAPProvider>())},
         .drawer = {entry(S::security, 40, "Rogue AP Detection", "Evil twin & fake hotspots",
                          "wi_fi_router_round", [] { return RogueAPScreen::createPage(); })}},
        {.id = QStringLiteral("networkFirewall"),
         .providers = {holder<NetworkFirewallProvider>(110, R::construct<NetworkFirewallProvider>())},
         .drawer = {entry(S::security, 50, "Network Firewall", "Per-app network rules", "shield_network",
                          [] { return NetworkFirewallScreen::createPage(); })},
         .taps = {tap(TapPlace::guardSheet, "firewall", [] { return NetworkFirewallScreen::createPage(); })}},
        {.id = QStringLiteral("forensics"),
         .providers = {holder<ForensicsProvider>(170, R::construct<ForensicsProvider>())},
         .drawer = {entry(S::security, 70, "Forensics", "Spyware & Pegasus analysis", "magnifer",
                          [] { return forensicsPage(); })},
         .taps = {tap(TapPlace::shield, "forensics", [] { return forensicsPage(); })}},
        {.id = QStringLiteral("hiddenVpn"),
         .taps = {tap(TapPlace::guardSheet, "hidden_vpn", [] { return new HiddenVpnProxyScreen; }),
                  tap(TapPlace::shield, "hidden_vpn", [] { return new HiddenVpnProxyScreen; })}},
        {.id = QStringLiteral("secureCall"),
         .taps = {tap(TapPlace::guardSheet, "secure_call", [] { return new SecureCallScreen; }),
                  tap(TapPlace::shield, "secure_call", [] { return new SecureCallScreen; })}},
        // This computer's scan (the Scan tab), its firewall and the signature checks of its tabs. The
        // desktop security screen starts the work of the holder it first looks up.
        {.id = QStringLiteral("desktopSecurity"),
         .providers = {holder<DesktopSecurityProvider>(130, R::construct<DesktopSecurityProvider>()),
                       holder<HostFirewallProvider>(140, R::construct<HostFirewallProvider>()),
                       holder<CodeSigningProvider>(150, R::construct<CodeSigningProvider>())},
         .taps = {tap(TapPlace::settings, "desktopScanner",
                      []() -> QWidget * { return new DesktopScannerSettingsScreen; }),
                  tap(TapPlace::settings, "desktopPermissions",
                      []() -> QWidget * { return new DesktopPermissionsScreen; })},
         .tabs = {{HomeTab::desktopSecurity,
                   [](HomeScreen &home) -> QWidget
                                            * {
                                                ProviderRegistry &providers = home.registry();
                                                return new DesktopSecurityScreen(
                                                    providers.get<DesktopSecurityProvider>(),
                                                    {&providers.get<HostFirewallProvider>(),
                                                     &providers.get<CodeSigningProvider>()},
                                                    true);
                                            }}}},

        // --- Intelligence (pro mode)
        {.id = QStringLiteral("supplyChain"),
         .providers = {holder<SupplyChainProvider>(100, R::construct<SupplyChainProvider>())},
         .drawer = {entry(S::intelligence, 40, "Supply Chain", "Dependency vulnerabilities", "box",
                          [] { return supplyChainPage(); })}},

        // --- Enterprise (pro mode). Its screen initialises the engine.
        {.id = QStringLiteral("executiveProtection"),
         .providers = {holder<ExecutiveProtectionProvider>(90, R::construct<ExecutiveProtectionProvider>())},
         .drawer = {entry(S::enterprise, 10, "Executive Protection", "VIP & BEC fraud detection", "crown",
                          [] { return ExecutiveProtectionScreen::createPage(); })}},

        // The optional account: restores a stored sign-in at start; its pages open from the settings
        // hub's Account section, and links handed to the home shell sign in through it.
        {.id = QStringLiteral("account"),
         .providers = {holder<AccountProvider>(
             190, R::constructThenStart<AccountProvider>(&AccountProvider::init, "AccountProvider.init"),
             true)},
         .signedIn = [](HomeScreen &home) { return home.registry().get<AccountProvider>().isSignedIn(); },
         .magicLinkSignIn = [](HomeScreen &home,
                               QString code) { return signInFromMagicLink(home, std::move(code)); },
         .settingsAccountSection = [](SettingsScreen &hub) { return accountSettingsSection(hub); }},

        {.id = QStringLiteral("settings"),
         .providers = {holder<SettingsProvider>(
             60, R::constructThenStart<SettingsProvider>(&SettingsProvider::init, "SettingsProvider.init"))},
         .drawer = {entry(S::bottom, 10, "Settings", "App configuration", "settings",
                          [] { return SettingsScreen::createStandalonePage(); })},
         .taps = {tap(TapPlace::securityCenter, "settings",
                      [] { return SettingsScreen::createStandalonePage(); })},
         .tabs = {{HomeTab::settings,
                   [](HomeScreen &home) -> QWidget
                                            * {
                                                return new SettingsScreen(
                                                    home.registry().get<SettingsProvider>(), true);
                                            }}}},

        // --- Features still to come: their drawer entries hold their positions, hidden, until their
        // screens exist.
        {.id = QStringLiteral("exposureMonitoring"),
         .drawer = {planned(S::security, 30, "Dark Web Monitor", "Credential breach detection", "incognito"),
                    planned(S::identityPrivacy, 10, "Identity Protection", "Credit & identity monitoring",
                            "user_id"),
                    planned(S::identityPrivacy, 20, "Social Media", "Account security monitoring", "share"),
                    planned(S::identityPrivacy, 30, "Privacy Protection", "Permission & tracker audit",
                            "shield_keyhole")}},
        {.id = QStringLiteral("antiTheft"),
         .drawer = {planned(S::security, 60, "Device Security", "Anti-theft, SIM & OS protection",
                            "smartphone")}},
        {.id = QStringLiteral("threatHunting"),
         .drawer = {planned(S::intelligence, 30, "Threat Hunting", "Proactive threat detection",
                            "magnifer_bug")}},
        {.id = QStringLiteral("intelligence"),
         .drawer = {planned(S::intelligence, 10, "Intelligence Core", "Threat intel browsing & IOC check",
                            "structure"),
                    planned(S::intelligence, 20, "MITRE ATT&CK", "Threat framework mapping", "widget_4"),
                    planned(S::intelligence, 50, "Threat Graph", "Entity relationship explorer", "graph_new"),
                    planned(S::intelligence, 60, "Correlation", "Cross-indicator correlation engine",
                            "routing"),
                    planned(S::intelligence, 70, "ML Analysis", "Anomaly detection & insights", "cpu"),
                    planned(S::intelligence, 80, "Campaigns", "Tracked threat campaigns", "flag"),
                    planned(S::intelligence, 90, "Threat Actors", "APT & actor profiles",
                            "users_group_rounded")}},
        {.id = QStringLiteral("enterpriseConsole"),
         .drawer =
             {planned(S::enterprise, 20, "Enterprise Policy", "MDM & compliance policies", "clipboard_text"),
              planned(S::enterprise, 30, "Enterprise Overview", "Organization security status", "widget_5"),
              planned(S::enterprise, 40, "SIEM Integration", "Splunk, ELK, ArcSight", "server_square"),
              planned(S::enterprise, 50, "Compliance Reports", "SOC2, GDPR, HIPAA, PCI-DSS", "document_add"),
              planned(S::enterprise, 60, "STIX/TAXII", "Threat intelligence sharing", "transfer_horizontal"),
              planned(S::enterprise, 70, "Playbooks", "Automated response playbooks", "play_circle"),
              planned(S::enterprise, 80, "Webhooks", "Event notifications & delivery", "socket"),
              planned(S::enterprise, 90, "Integrations", "Third-party service connections", "plug_circle")}},
    };
}

[[noreturn]] void refuse(const QString &what)
{
    throw std::logic_error(("Feature table: " + what).toStdString());
}

using DestinationField = ScreenFactory SecurityCenterScreen::Destinations::*;

const QHash<QString, DestinationField> &destinationFields()
{
    using D = SecurityCenterScreen::Destinations;
    static const QHash<QString, DestinationField> fields{
        {QStringLiteral("settings"), &D::settings},
        {QStringLiteral("qrScanner"), &D::qrScanner},
        {QStringLiteral("smsProtection"), &D::smsProtection},
        {QStringLiteral("urlProtection"), &D::urlProtection},
        {QStringLiteral("appSecurity"), &D::appSecurity},
        {QStringLiteral("intelligenceCore"), &D::intelligenceCore},
        {QStringLiteral("threatHunting"), &D::threatHunting},
        {QStringLiteral("darkWeb"), &D::darkWeb},
        {QStringLiteral("digitalFootprint"), &D::digitalFootprint},
    };
    return fields;
}

// Whether `place` has a control called `name`.
bool placeHas(TapPlace place, const QString &name)
{
    switch (place) {
    case TapPlace::guardSheet:
        return QStringList{"firewall", "sms_filter", "breach", "hidden_vpn", "secure_call"}.contains(name);
    case TapPlace::shield:
        return std::any_of(ShieldsScreen::shields().cbegin(), ShieldsScreen::shields().cend(),
                           [&name](const ShieldsScreen::Shield &shield) { return shield.id == name; });
    case TapPlace::securityCenter:
        return destinationFields().contains(name);
    case TapPlace::settings:
        return name == QLatin1String("desktopScanner") || name == QLatin1String("desktopPermissions");
    case TapPlace::dashboard:
        return name == QLatin1String("scan") || name == QLatin1String("analytics");
    case TapPlace::homeShell:
        return name == QLatin1String("permissionSetup");
    }
    return false;
}

// Every tap of the table by key, checked: each names a control its place has, once, with a screen.
QHash<QString, ScreenFactory> checkedTaps(const FeatureTable &table)
{
    QHash<QString, ScreenFactory> taps;
    for (const Feature &feature : table)
        for (const FeatureTap &featureTap : feature.taps) {
            const QString key = featureTap.tap.key();
            if (!placeHas(featureTap.tap.place, featureTap.tap.name))
                refuse(feature.id + " wires " + key + ", which its place does not have");
            if (!featureTap.screen)
                refuse(feature.id + " wires " + key + " to no screen");
            if (taps.contains(key))
                refuse(feature.id + " wires " + key + ", which another feature wires already");
            taps.insert(key, featureTap.screen);
        }
    return taps;
}

// The taps of one place, by name.
QHash<QString, ScreenFactory> tapsAt(const FeatureTable &table, TapPlace place)
{
    QHash<QString, ScreenFactory> taps;
    const QString prefix = TapId{place, {}}.key();
    const QHash<QString, ScreenFactory> all = checkedTaps(table);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.key().startsWith(prefix))
            taps.insert(it.key().mid(prefix.size()), it.value());
    return taps;
}

} // namespace

QString TapId::key() const
{
    switch (place) {
    case TapPlace::guardSheet:
        return QStringLiteral("guard:") + name;
    case TapPlace::shield:
        return QStringLiteral("shield:") + name;
    case TapPlace::securityCenter:
        return QStringLiteral("securityCenter:") + name;
    case TapPlace::settings:
        return QStringLiteral("settings:") + name;
    case TapPlace::dashboard:
        return QStringLiteral("dashboard:") + name;
    case TapPlace::homeShell:
        return QStringLiteral("home:") + name;
    }
    return name;
}

const FeatureTable &featureTable()
{
    static const FeatureTable table = buildTable();
    return table;
}

void registerFeatureProviders(ProviderRegistry &registry, const FeatureTable &table)
{
    QList<ProviderSlot> ordered;
    for (const Feature &feature : table)
        ordered.append(feature.providers);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const ProviderSlot &a, const ProviderSlot &b) { return a.order < b.order; });
    for (qsizetype i = 1; i < ordered.size(); ++i)
        if (ordered[i].order == ordered[i - 1].order)
            refuse(ordered[i - 1].typeName + " and " + ordered[i].typeName + " share the position " +
                   QString::number(ordered[i].order));
    for (const ProviderSlot &slot : ordered)
        slot.add(registry);
}

QList<DrawerEntry> drawerEntriesOf(const FeatureTable &table)
{
    QList<DrawerSlot> ordered;
    for (const Feature &feature : table)
        ordered.append(feature.drawer);
    const auto place = [](const DrawerSlot &slot) { return std::pair(slot.entry.section, slot.rank); };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&place](const DrawerSlot &a, const DrawerSlot &b) { return place(a) < place(b); });
    QList<DrawerEntry> entries;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        if (i > 0 && place(ordered[i]) == place(ordered[i - 1]))
            refuse("the drawer entries " + ordered[i - 1].entry.title + " and " + ordered[i].entry.title +
                   " share a position");
        entries.append(ordered[i].entry);
    }
    return entries;
}

SecurityCenterScreen::Destinations securityCenterDestinations(const FeatureTable &table)
{
    SecurityCenterScreen::Destinations destinations;
    const QHash<QString, ScreenFactory> taps = tapsAt(table, TapPlace::securityCenter);
    for (auto it = taps.cbegin(); it != taps.cend(); ++it)
        destinations.*destinationFields().value(it.key()) = it.value();
    return destinations;
}

QHash<QString, ScreenFactory> shieldPagesOf(const FeatureTable &table)
{
    return tapsAt(table, TapPlace::shield);
}

HomeHooks homeHooksOf(const FeatureTable &table)
{
    HomeHooks hooks;
    for (const Feature &feature : table) {
        for (const FeatureTab &tab : feature.tabs) {
            HomeHooks::TabFactory &slot =
                tab.tab == HomeTab::desktopSecurity ? hooks.desktopSecurity : hooks.settingsTab;
            if (slot)
                refuse(feature.id + " fills a tab that another feature fills already");
            slot = tab.create;
        }
        if (feature.deviceCheck) {
            if (hooks.runDeviceCheck)
                refuse(feature.id + " brings a second device check");
            hooks.runDeviceCheck = feature.deviceCheck;
        }
        if (feature.signedIn || feature.magicLinkSignIn) {
            if (hooks.isSignedIn || hooks.verifyMagicCode)
                refuse(feature.id + " brings a second magic-link sign-in");
            hooks.isSignedIn = feature.signedIn;
            hooks.verifyMagicCode = feature.magicLinkSignIn;
        }
    }
    hooks.guardSheets = tapsAt(table, TapPlace::guardSheet);
    hooks.permissionSetup = tapsAt(table, TapPlace::homeShell).value(QStringLiteral("permissionSetup"));
    hooks.securityCenter = [destinations = securityCenterDestinations(table)](HomeScreen &home) -> QWidget * {
        return new SecurityCenterScreen(home.registry().get<SettingsProvider>(), destinations);
    };
    hooks.shields = [pages = shieldPagesOf(table)](HomeScreen &) -> QWidget * {
        return new ShieldsScreen(pages);
    };
    hooks.drawerEntries = drawerEntriesOf(table);
    return hooks;
}

void installPageFactories(const FeatureTable &table)
{
    // Only what the table has is set, so a page handed over elsewhere is not taken away.
    const QHash<QString, ScreenFactory> dashboard = tapsAt(table, TapPlace::dashboard);
    if (dashboard.contains(QStringLiteral("scan")))
        DashboardScreen::setScanPageFactory(dashboard.value(QStringLiteral("scan")));
    if (dashboard.contains(QStringLiteral("analytics")))
        DashboardScreen::setAnalyticsPageFactory(dashboard.value(QStringLiteral("analytics")));
    for (const Feature &feature : table)
        if (feature.settingsAccountSection)
            SettingsScreen::setAccountSectionBuilder(feature.settingsAccountSection);
    const QHash<QString, ScreenFactory> settings = tapsAt(table, TapPlace::settings);
    if (settings.contains(QStringLiteral("desktopScanner")))
        SettingsScreen::setDesktopScannerSettingsPage(settings.value(QStringLiteral("desktopScanner")));
    if (settings.contains(QStringLiteral("desktopPermissions")))
        SettingsScreen::setDesktopPermissionsPage(settings.value(QStringLiteral("desktopPermissions")));
}

QStringList wiredTaps(const FeatureTable &table)
{
    QStringList keys = checkedTaps(table).keys();
    keys.sort();
    return keys;
}

} // namespace kav::app
