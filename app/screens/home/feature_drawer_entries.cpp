#include "screens/home/feature_drawer_entries.h"

#include "providers/app_security_provider.h"
#include "providers/forensics_provider.h"
#include "providers/network_firewall_provider.h"
#include "providers/provider_registry.h"
#include "providers/supply_chain_provider.h"
#include "screens/app_security/app_security_screen.h"
#include "screens/dashboard_screen.h"
#include "screens/enterprise/executive_protection_screen.h"
#include "screens/forensics/forensics_screen.h"
#include "screens/network/network_firewall_screen.h"
#include "screens/network/network_security_screen.h"
#include "screens/qr_scanner/qr_scanner_screen.h"
#include "screens/rogue_ap/rogue_ap_screen.h"
#include "screens/scam/scam_detection_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/sms_protection/sms_protection_screen.h"
#include "screens/supply_chain/supply_chain_screen.h"
#include "screens/url_protection/url_protection_screen.h"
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
    using S = DrawerSection;
    // The screen factories join as the feature screens are built; until then the entry stays hidden.
    // Destinations, in order: DashboardScreen; SmsProtectionScreen, UrlProtectionScreen, QrScannerScreen,
    // ScamDetectionScreen; AppSecurityScreen, NetworkSecurityScreen, DarkWebScreen, RogueAPScreen,
    // NetworkFirewallScreen, DeviceSecurityScreen, ForensicsScreen; IntelligenceCoreScreen (neither
    // embedded nor the home tab), MitreScreen, ThreatHuntingScreen, SupplyChainScreen, ThreatGraphScreen,
    // CorrelationScreen, MLAnalysisScreen, CampaignsScreen, ThreatActorsScreen; IdentityProtectionScreen,
    // SocialMediaScreen, PrivacyProtectionScreen; ExecutiveProtectionScreen, EnterprisePolicyScreen,
    // EnterpriseOverviewScreen, SiemIntegrationScreen, ComplianceReportingScreen, StixTaxiiScreen,
    // PlaybooksScreen, WebhooksScreen, IntegrationsScreen; SettingsScreen (not embedded).
    static const QList<DrawerEntry> entries{
        {S::top, QStringLiteral("Dashboard"), QStringLiteral("Real-time threat overview"),
         QStringLiteral("widget_5"), [] { return new DashboardScreen; }},

        {S::protection, QStringLiteral("SMS Protection"), QStringLiteral("Phishing & scam text detection"),
         QStringLiteral("chat_dots"), [] { return SmsProtectionScreen::createPage(); }},
        {S::protection, QStringLiteral("URL Protection"), QStringLiteral("Malicious link scanner"),
         QStringLiteral("link_round"), [] { return new UrlProtectionScreen; }},
        {S::protection, QStringLiteral("QR Scanner"), QStringLiteral("Safe QR code scanning"),
         QStringLiteral("qr_code"), [] { return QrScannerScreen::createPage(); }},
        {S::protection, QStringLiteral("Scam Detection"), QStringLiteral("AI text, URL & call scam analysis"),
         QStringLiteral("danger_triangle"), [] { return ScamDetectionScreen::createPage(); }},

        {S::security, QStringLiteral("App Security"), QStringLiteral("Installed app analysis"),
         QStringLiteral("smartphone"), [] { return appSecurityPage(); }},
        {S::security, QStringLiteral("Network Security"), QStringLiteral("Wi-Fi & network protection"),
         QStringLiteral("wi_fi_router"), [] { return NetworkSecurityScreen::createPage(); }},
        {S::security,
         QStringLiteral("Dark Web Monitor"),
         QStringLiteral("Credential breach detection"),
         QStringLiteral("incognito"),
         {}},
        {S::security, QStringLiteral("Rogue AP Detection"), QStringLiteral("Evil twin & fake hotspots"),
         QStringLiteral("wi_fi_router_round"), [] { return RogueAPScreen::createPage(); }},
        {S::security, QStringLiteral("Network Firewall"), QStringLiteral("Per-app network rules"),
         QStringLiteral("shield_network"), [] { return NetworkFirewallScreen::createPage(); }},
        {S::security,
         QStringLiteral("Device Security"),
         QStringLiteral("Anti-theft, SIM & OS protection"),
         QStringLiteral("smartphone"),
         {}},
        {S::security, QStringLiteral("Forensics"), QStringLiteral("Spyware & Pegasus analysis"),
         QStringLiteral("magnifer"), [] { return forensicsPage(); }},

        {S::intelligence,
         QStringLiteral("Intelligence Core"),
         QStringLiteral("Threat intel browsing & IOC check"),
         QStringLiteral("structure"),
         {}},
        {S::intelligence,
         QStringLiteral("MITRE ATT&CK"),
         QStringLiteral("Threat framework mapping"),
         QStringLiteral("widget_4"),
         {}},
        {S::intelligence,
         QStringLiteral("Threat Hunting"),
         QStringLiteral("Proactive threat detection"),
         QStringLiteral("magnifer_bug"),
         {}},
        {S::intelligence, QStringLiteral("Supply Chain"), QStringLiteral("Dependency vulnerabilities"),
         QStringLiteral("box"), [] { return supplyChainPage(); }},
        {S::intelligence,
         QStringLiteral("Threat Graph"),
         QStringLiteral("Entity relationship explorer"),
         QStringLiteral("graph_new"),
         {}},
        {S::intelligence,
         QStringLiteral("Correlation"),
         QStringLiteral("Cross-indicator correlation engine"),
         QStringLiteral("routing"),
         {}},
        {S::intelligence,
         QStringLiteral("ML Analysis"),
         QStringLiteral("Anomaly detection & insights"),
         QStringLiteral("cpu"),
         {}},
        {S::intelligence,
         QStringLiteral("Campaigns"),
         QStringLiteral("Tracked threat campaigns"),
         QStringLiteral("flag"),
         {}},
        {S::intelligence,
         QStringLiteral("Threat Actors"),
         QStringLiteral("APT & actor profiles"),
         QStringLiteral("users_group_rounded"),
         {}},

        {S::identityPrivacy,
         QStringLiteral("Identity Protection"),
         QStringLiteral("Credit & identity monitoring"),
         QStringLiteral("user_id"),
         {}},
        {S::identityPrivacy,
         QStringLiteral("Social Media"),
         QStringLiteral("Account security monitoring"),
         QStringLiteral("share"),
         {}},
        {S::identityPrivacy,
         QStringLiteral("Privacy Protection"),
         QStringLiteral("Permission & tracker audit"),
         QStringLiteral("shield_keyhole"),
         {}},

        {S::enterprise, QStringLiteral("Executive Protection"), QStringLiteral("VIP & BEC fraud detection"),
         QStringLiteral("crown"), [] { return ExecutiveProtectionScreen::createPage(); }},
        {S::enterprise,
         QStringLiteral("Enterprise Policy"),
         QStringLiteral("MDM & compliance policies"),
         QStringLiteral("clipboard_text"),
         {}},
        {S::enterprise,
         QStringLiteral("Enterprise Overview"),
         QStringLiteral("Organization security status"),
         QStringLiteral("widget_5"),
         {}},
        {S::enterprise,
         QStringLiteral("SIEM Integration"),
         QStringLiteral("Splunk, ELK, ArcSight"),
         QStringLiteral("server_square"),
         {}},
        {S::enterprise,
         QStringLiteral("Compliance Reports"),
         QStringLiteral("SOC2, GDPR, HIPAA, PCI-DSS"),
         QStringLiteral("document_add"),
         {}},
        {S::enterprise,
         QStringLiteral("STIX/TAXII"),
         QStringLiteral("Threat intelligence sharing"),
         QStringLiteral("transfer_horizontal"),
         {}},
        {S::enterprise,
         QStringLiteral("Playbooks"),
         QStringLiteral("Automated response playbooks"),
         QStringLiteral("play_circle"),
         {}},
        {S::enterprise,
         QStringLiteral("Webhooks"),
         QStringLiteral("Event notifications & delivery"),
         QStringLiteral("socket"),
         {}},
        {S::enterprise,
         QStringLiteral("Integrations"),
         QStringLiteral("Third-party service connections"),
         QStringLiteral("plug_circle"),
         {}},

        {S::bottom, QStringLiteral("Settings"), QStringLiteral("App configuration"),
         QStringLiteral("settings"), [] { return SettingsScreen::createStandalonePage(); }},
    };
    return entries;
}

} // namespace kav::app
