#include "root/feature_table.h"

#include "providers/account_provider.h"
#include "providers/app_security_provider.h"
#include "providers/code_signing_provider.h"
#include "providers/darkweb_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/desktop_security_provider.h"
#include "providers/device_security_provider.h"
#include "providers/digital_footprint_provider.h"
#include "providers/enterprise_policy_provider.h"
#include "providers/executive_protection_provider.h"
#include "providers/forensics_provider.h"
#include "providers/host_firewall_provider.h"
#include "providers/identity_protection_provider.h"
#include "providers/mitre_provider.h"
#include "providers/network_firewall_provider.h"
#include "providers/network_provider.h"
#include "providers/privacy_provider.h"
#include "providers/qr_provider.h"
#include "providers/rogue_ap_provider.h"
#include "providers/scam_detection_provider.h"
#include "providers/settings_provider.h"
#include "providers/sms_provider.h"
#include "providers/social_media_provider.h"
#include "providers/supply_chain_provider.h"
#include "providers/threat_hunting_provider.h"
#include "providers/url_provider.h"
#include "screens/account/account_section.h"
#include "screens/actors/threat_actors_screen.h"
#include "screens/analytics/analytics_dashboard_screen.h"
#include "screens/campaigns/campaigns_screen.h"
#include "screens/darkweb/darkweb_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/desktop/desktop_permissions_screen.h"
#include "screens/desktop/desktop_scanner_settings_screen.h"
#include "screens/desktop/desktop_security_screen.h"
#include "screens/device_security/device_security_screen.h"
#include "screens/enterprise/compliance_reporting_screen.h"
#include "screens/enterprise/enterprise_overview_screen.h"
#include "screens/enterprise/enterprise_policy_screen.h"
#include "screens/enterprise/executive_protection_screen.h"
#include "screens/enterprise/integrations_screen.h"
#include "screens/enterprise/playbooks_screen.h"
#include "screens/enterprise/siem_integration_screen.h"
#include "screens/enterprise/stix_taxii_screen.h"
#include "screens/enterprise/webhooks_screen.h"
#include "screens/footprint/digital_footprint_screen.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/home/home_scan_flow.h"
#include "screens/home/home_screen.h"
#include "screens/identity/identity_protection_screen.h"
#include "screens/intelligence/correlation_screen.h"
#include "screens/intelligence/intelligence_core_screen.h"
#include "screens/intelligence/mitre_screen.h"
#include "screens/intelligence/threat_graph_screen.h"
#include "screens/ml/ml_analysis_screen.h"
#include "screens/network/network_firewall_screen.h"
#include "screens/network/network_security_screen.h"
#include "screens/permission_setup_screen.h"
#include "screens/privacy/privacy_protection_screen.h"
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
#include "screens/social_media/social_media_screen.h"
#include "screens/threat_hunting/threat_hunting_screen.h"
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
// 155 DeviceSecurityProvider (eager), 160 DashboardProvider, 170 ForensicsProvider,
// 180 ScamDetectionProvider, 183 ThreatHuntingProvider, 185 DigitalFootprintProvider,
// 186 SocialMediaProvider, 187 PrivacyProvider, 190 AccountProvider (eager), 191 DarkWebProvider,
// 193 IdentityProtectionProvider, 235 MitreProvider, 240 EnterprisePolicyProvider. A holder that
// joins takes its place in this order.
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
        // Loads once, on its first lookup; opened from the drawer, the Security Center, the Protect tab's
        // "Identity & breach" card and, in a sheet, the home panel's breach tile.
        {.id = QStringLiteral("darkWeb"),
         .providers = {holder<DarkWebProvider>(
             191, R::constructThenStart<DarkWebProvider>(&DarkWebProvider::init, "DarkWebProvider.init"))},
         .drawer = {entry(S::security, 30, "Dark Web Monitor", "Credential breach detection", "incognito",
                          [] { return DarkWebScreen::createPage(); })},
         .taps = {tap(TapPlace::securityCenter, "darkWeb", [] { return DarkWebScreen::createPage(); }),
                  tap(TapPlace::guardSheet, "breach", [] { return DarkWebScreen::createPage(); }),
                  tap(TapPlace::shield, "dark_web", [] { return DarkWebScreen::createPage(); })},
         // The first look-up starts the monitor, which holds its cached assets at once.
         .exposedAccounts =
             [](HomeScreen &home) { return home.registry().get<DarkWebProvider>().exposedAccounts(); }},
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
        // The indicator workbench, the ATT&CK matrix, the threat graph and the correlation engine. The
        // pages keep providers of their own; the registry's ATT&CK holder is never loaded, and the graph's
        // lists live here so that they outlast the graph page.
        {
            .id = QStringLiteral("intelligence"),
            .providers = {holder<MitreProvider>(235, R::construct<MitreProvider>())},
            .drawer = {entry(S::intelligence, 10, "Intelligence Core", "Threat intel browsing & IOC check",
                             "structure", [] { return new IntelligenceCoreScreen; }),
                       entry(S::intelligence, 20, "MITRE ATT&CK", "Threat framework mapping", "widget_4",
                             [] { return new MitreScreen; }),
                       entry(S::intelligence, 50, "Threat Graph", "Entity relationship explorer", "graph_new",
                             [] { return ThreatGraphScreen::createPage(); }),
                       entry(S::intelligence, 60, "Correlation", "Cross-indicator correlation engine",
                             "routing", [] { return new CorrelationScreen; })},
            .taps = {tap(TapPlace::securityCenter, "intelligenceCore",
                         [] { return new IntelligenceCoreScreen; })},
            .tabs = {{.tab = HomeTab::intelligence,
                      .createPage = [](std::function<void()> onHome) -> QWidget * {
                          return new IntelligenceCoreScreen({.homeTab = true, .onHome = std::move(onHome)});
                      }}}},
        {.id = QStringLiteral("supplyChain"),
         .providers = {holder<SupplyChainProvider>(100, R::construct<SupplyChainProvider>())},
         .drawer = {entry(S::intelligence, 40, "Supply Chain", "Dependency vulnerabilities", "box",
                          [] { return supplyChainPage(); })}},
        // Created on first lookup, by its screen or the threat graph screen; its screen initialises it
        // at every opening. Key 183: after ScamDetectionProvider, with room for holders joining beside it.
        {.id = QStringLiteral("threatHunting"),
         .providers = {holder<ThreatHuntingProvider>(183, R::construct<ThreatHuntingProvider>())},
         .drawer = {entry(S::intelligence, 30, "Threat Hunting", "Proactive threat detection", "magnifer_bug",
                          [] { return ThreatHuntingScreen::createPage(); })},
         .taps = {tap(TapPlace::securityCenter, "threatHunting",
                      [] { return ThreatHuntingScreen::createPage(); })}},

        // --- Enterprise (pro mode). Its screen initialises the engine.
        {.id = QStringLiteral("executiveProtection"),
         .providers = {holder<ExecutiveProtectionProvider>(90, R::construct<ExecutiveProtectionProvider>())},
         .drawer = {entry(S::enterprise, 10, "Executive Protection", "VIP & BEC fraud detection", "crown",
                          [] { return ExecutiveProtectionScreen::createPage(); })}},

        // --- Identity & privacy. The identity screen initialises its holder at every opening.
        {.id = QStringLiteral("identityProtection"),
         .providers = {holder<IdentityProtectionProvider>(193, R::construct<IdentityProtectionProvider>())},
         .drawer = {entry(S::identityPrivacy, 10, "Identity Protection", "Credit & identity monitoring",
                          "user_id", [] { return IdentityProtectionScreen::createPage(); })}},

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

        // Personal data exposure: the digital footprint (from the Security Center), social media
        // monitoring and the tracker catalogue (also the Protect tab's "Who's watching you"). Each screen
        // starts its holder on every opening; the holders take 185, 186 and 187 in the registry's order.
        {.id = QStringLiteral("exposureMonitoring"),
         .providers = {holder<DigitalFootprintProvider>(185, R::construct<DigitalFootprintProvider>()),
                       holder<SocialMediaProvider>(186, R::construct<SocialMediaProvider>()),
                       holder<PrivacyProvider>(187, R::construct<PrivacyProvider>())},
         .drawer = {entry(S::identityPrivacy, 20, "Social Media", "Account security monitoring", "share",
                          [] { return SocialMediaScreen::createPage(); }),
                    entry(S::identityPrivacy, 30, "Privacy Protection", "Permission & tracker audit",
                          "shield_keyhole", [] { return PrivacyProtectionScreen::createPage(); })},
         .taps = {tap(TapPlace::securityCenter, "digitalFootprint",
                      [] { return DigitalFootprintScreen::createPage(); }),
                  tap(TapPlace::shield, "privacy", [] { return PrivacyProtectionScreen::createPage(); })}},
        // Created eagerly and initialised at once: it registers the device and starts the anti-theft
        // agent and push handling; its screen only refreshes it. Key 155: after the desktop holders,
        // before the dashboard.
        {.id = QStringLiteral("antiTheft"),
         .providers = {holder<DeviceSecurityProvider>(
             155,
             R::constructThenStart<DeviceSecurityProvider>(&DeviceSecurityProvider::init,
                                                           "DeviceSecurityProvider.init"),
             true)},
         .drawer = {entry(S::security, 60, "Device Security", "Anti-theft, SIM & OS protection", "smartphone",
                          [] { return DeviceSecurityScreen::createPage(); })}},
        // The analyst's ML, campaign and actor pages keep their data only while shown; the analytics
        // page reads the application's dashboard holder (the "dashboard" feature's).
        {.id = QStringLiteral("intelligenceAnalytics"),
         .drawer = {entry(S::intelligence, 70, "ML Analysis", "Anomaly detection & insights", "cpu",
                          []() -> QWidget * { return new MlAnalysisScreen; }),
                    entry(S::intelligence, 80, "Campaigns", "Tracked threat campaigns", "flag",
                          []() -> QWidget * { return new CampaignsScreen; }),
                    entry(S::intelligence, 90, "Threat Actors", "APT & actor profiles", "users_group_rounded",
                          []() -> QWidget * { return new ThreatActorsScreen; })},
         .taps = {tap(TapPlace::dashboard, "analytics",
                      [] { return AnalyticsDashboardScreen::createPage(); })}},
        // The enterprise and security-operations console. Only the policies live in the registry; every
        // other page keeps its state while it is shown.
        {.id = QStringLiteral("enterpriseConsole"),
         .providers = {holder<EnterprisePolicyProvider>(240, R::construct<EnterprisePolicyProvider>())},
         .drawer = {entry(S::enterprise, 20, "Enterprise Policy", "MDM & compliance policies",
                          "clipboard_text", [] { return EnterprisePolicyScreen::createPage(); }),
                    entry(S::enterprise, 40, "SIEM Integration", "Splunk, ELK, ArcSight", "server_square",
                          []() -> QWidget * { return new SiemIntegrationScreen; }),
                    entry(S::enterprise, 50, "Compliance Reports", "SOC2, GDPR, HIPAA, PCI-DSS",
                          "document_add", []() -> QWidget * { return new ComplianceReportingScreen; }),
                    entry(S::enterprise, 60, "STIX/TAXII", "Threat intelligence sharing",
                          "transfer_horizontal", []() -> QWidget * { return new StixTaxiiScreen; }),
                    entry(S::enterprise, 70, "Playbooks", "Automated response playbooks", "play_circle",
                          []() -> QWidget * { return new PlaybooksScreen; }),
                    entry(S::enterprise, 80, "Webhooks", "Event notifications & delivery", "socket",
                          []() -> QWidget * { return new WebhooksScreen; }),
                    entry(S::enterprise, 90, "Integrations", "Third-party service connections", "plug_circle",
                          []() -> QWidget * { return new IntegrationsScreen; })}},
        {.id = QStringLiteral("enterpriseOverview"),
         .drawer = {entry(S::enterprise, 30, "Enterprise Overview", "Organization security status",
                          "widget_5", []() -> QWidget * { return new EnterpriseOverviewScreen; })}},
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
            if (tab.tab == HomeTab::intelligence) {
                if (hooks.intelligenceHome)
                    refuse(feature.id + " fills a tab that another feature fills already");
                if (!tab.createPage)
                    refuse(feature.id + " fills the Intel tab with no page");
                hooks.intelligenceHome = tab.createPage;
                continue;
            }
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
        if (feature.exposedAccounts) {
            if (hooks.exposedAccounts)
                refuse(feature.id + " brings a second breach watch");
            hooks.exposedAccounts = feature.exposedAccounts;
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
