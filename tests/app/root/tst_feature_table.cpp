#include "providers/provider_registry.h"
#include "root/app_providers.h"
#include "root/feature_table.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/home/home_hooks.h"
#include "screens/shields/shields_screen.h"

#include <QTest>
#include <QWidget>

#include <memory>
#include <stdexcept>

using namespace kav::app;

namespace {

// A holder of a feature that joins in a test.
class ProbeProvider : public QObject {
    Q_OBJECT
};

QStringList holderNames(const ProviderRegistry &registry)
{
    QStringList names = registry.entryTypeNames();
    names.replaceInStrings(QStringLiteral("kav::app::"), QString());
    return names;
}

struct DrawerRow {
    DrawerSection section;
    QString title;
    QString subtitle;
    QString icon;
    bool available;
    bool operator==(const DrawerRow &) const = default;
};

QList<DrawerRow> rowsOf(const QList<DrawerEntry> &entries)
{
    QList<DrawerRow> rows;
    for (const DrawerEntry &entry : entries)
        rows.append({entry.section, entry.title, entry.subtitle, entry.icon, entry.isAvailable()});
    return rows;
}

QString describe(const QList<DrawerRow> &rows)
{
    QStringList lines;
    for (const DrawerRow &row : rows)
        lines << QStringLiteral("%1 %2 / %3 / %4 %5")
                     .arg(static_cast<int>(row.section))
                     .arg(row.title, row.subtitle, row.icon, row.available ? "built" : "hidden");
    return lines.join(QLatin1Char('\n'));
}

QStringList titlesOf(const QList<DrawerEntry> &entries)
{
    QStringList titles;
    for (const DrawerEntry &entry : entries)
        titles << entry.title;
    return titles;
}

// Which of the Security Center's destinations are wired.
QStringList wiredDestinations(const SecurityCenterScreen::Destinations &d)
{
    QStringList names;
    const QList<std::pair<const char *, const ScreenFactory *>> fields{
        {"settings", &d.settings},
        {"qrScanner", &d.qrScanner},
        {"smsProtection", &d.smsProtection},
        {"urlProtection", &d.urlProtection},
        {"appSecurity", &d.appSecurity},
        {"intelligenceCore", &d.intelligenceCore},
        {"threatHunting", &d.threatHunting},
        {"darkWeb", &d.darkWeb},
        {"digitalFootprint", &d.digitalFootprint}};
    for (const auto &[name, factory] : fields)
        if (*factory)
            names << QString::fromLatin1(name);
    return names;
}

QStringList sortedKeys(const QHash<QString, ScreenFactory> &hash)
{
    QStringList keys = hash.keys();
    keys.sort();
    return keys;
}

// Runs every derivation of the table.
void deriveAll(const FeatureTable &table)
{
    ProviderRegistry registry;
    registerFeatureProviders(registry, table);
    drawerEntriesOf(table);
    homeHooksOf(table);
    wiredTaps(table);
}

QWidget *probePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("probePage"));
    return page;
}

} // namespace

class TestFeatureTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the table yields is what the application had before its features were gathered into it:
    // the registry's order, the drawer's entries with their sections and which of them are built, and
    // every place a feature is opened from.
    void yieldsTheApplicationsWiring()
    {
        // The registry's order and eagerness, now derived from the table, stay pinned by
        // TestProviderRegistry::appHoldersInOrder.
        ProviderRegistry registry;
        registerAppProviders(registry);

        using S = DrawerSection;
        const QList<DrawerRow> drawer{
            {S::top, "Dashboard", "Real-time threat overview", "widget_5", true},
            {S::protection, "SMS Protection", "Phishing & scam text detection", "chat_dots", true},
            {S::protection, "URL Protection", "Malicious link scanner", "link_round", true},
            {S::protection, "QR Scanner", "Safe QR code scanning", "qr_code", true},
            {S::protection, "Scam Detection", "AI text, URL & call scam analysis", "danger_triangle", true},
            {S::security, "App Security", "Installed app analysis", "smartphone", true},
            {S::security, "Network Security", "Wi-Fi & network protection", "wi_fi_router", true},
            {S::security, "Dark Web Monitor", "Credential breach detection", "incognito", true},
            {S::security, "Rogue AP Detection", "Evil twin & fake hotspots", "wi_fi_router_round", true},
            {S::security, "Network Firewall", "Per-app network rules", "shield_network", true},
            {S::security, "Device Security", "Anti-theft, SIM & OS protection", "smartphone", true},
            {S::security, "Forensics", "Spyware & Pegasus analysis", "magnifer", true},
            {S::intelligence, "Intelligence Core", "Threat intel browsing & IOC check", "structure", true},
            {S::intelligence, "MITRE ATT&CK", "Threat framework mapping", "widget_4", true},
            {S::intelligence, "Threat Hunting", "Proactive threat detection", "magnifer_bug", true},
            {S::intelligence, "Supply Chain", "Dependency vulnerabilities", "box", true},
            {S::intelligence, "Threat Graph", "Entity relationship explorer", "graph_new", true},
            {S::intelligence, "Correlation", "Cross-indicator correlation engine", "routing", true},
            {S::intelligence, "ML Analysis", "Anomaly detection & insights", "cpu", true},
            {S::intelligence, "Campaigns", "Tracked threat campaigns", "flag", true},
            {S::intelligence, "Threat Actors", "APT & actor profiles", "users_group_rounded", true},
            {S::identityPrivacy, "Identity Protection", "Credit & identity monitoring", "user_id", true},
            {S::identityPrivacy, "Social Media", "Account security monitoring", "share", true},
            {S::identityPrivacy, "Privacy Protection", "Permission & tracker audit", "shield_keyhole", true},
            {S::enterprise, "Executive Protection", "VIP & BEC fraud detection", "crown", true},
            {S::enterprise, "Enterprise Policy", "MDM & compliance policies", "clipboard_text", true},
            {S::enterprise, "Enterprise Overview", "Organization security status", "widget_5", true},
            {S::enterprise, "SIEM Integration", "Splunk, ELK, ArcSight", "server_square", true},
            {S::enterprise, "Compliance Reports", "SOC2, GDPR, HIPAA, PCI-DSS", "document_add", true},
            {S::enterprise, "STIX/TAXII", "Threat intelligence sharing", "transfer_horizontal", true},
            {S::enterprise, "Playbooks", "Automated response playbooks", "play_circle", true},
            {S::enterprise, "Webhooks", "Event notifications & delivery", "socket", true},
            {S::enterprise, "Integrations", "Third-party service connections", "plug_circle", true},
            {S::bottom, "Settings", "App configuration", "settings", true},
        };
        QCOMPARE(describe(rowsOf(featureDrawerEntries())), describe(drawer));

        QCOMPARE(wiredTaps(featureTable()), (QStringList{"dashboard:analytics",
                                                         "dashboard:scan",
                                                         "guard:breach",
                                                         "guard:firewall",
                                                         "guard:hidden_vpn",
                                                         "guard:secure_call",
                                                         "home:permissionSetup",
                                                         "securityCenter:appSecurity",
                                                         "securityCenter:darkWeb",
                                                         "securityCenter:digitalFootprint",
                                                         "securityCenter:intelligenceCore",
                                                         "securityCenter:qrScanner",
                                                         "securityCenter:settings",
                                                         "securityCenter:smsProtection",
                                                         "securityCenter:threatHunting",
                                                         "securityCenter:urlProtection",
                                                         "settings:desktopPermissions",
                                                         "settings:desktopScanner",
                                                         "shield:dark_web",
                                                         "shield:forensics",
                                                         "shield:hidden_vpn",
                                                         "shield:privacy",
                                                         "shield:scam",
                                                         "shield:secure_call"}));
        QCOMPARE(wiredDestinations(securityCenterDestinations(featureTable())),
                 (QStringList{"settings", "qrScanner", "smsProtection", "urlProtection", "appSecurity",
                              "intelligenceCore", "threatHunting", "darkWeb", "digitalFootprint"}));
        // The Protect tab opens what its screen opens by default, and the dark-web monitor.
        QStringList shieldPages = sortedKeys(ShieldsScreen::standardPages()) << "dark_web";
        shieldPages.sort();
        QCOMPARE(sortedKeys(shieldPagesOf(featureTable())), shieldPages);

        const HomeHooks hooks = HomeHooks::standard(registry);
        QCOMPARE(sortedKeys(hooks.guardSheets),
                 (QStringList{"breach", "firewall", "hidden_vpn", "secure_call"}));
        QVERIFY(hooks.guardHomePanel && hooks.securityCenter && hooks.desktopSecurity && hooks.settingsTab &&
                hooks.shields);
        QVERIFY(hooks.permissionSetup && hooks.runDeviceCheck && hooks.runAutoScanIfDue);
        // The breach tile's figure comes from the dark-web monitor.
        QVERIFY(hooks.exposedAccounts);
        // The Intel tab is the Intelligence Core page in its home-tab form, whose back button runs the
        // shell's way home.
        QVERIFY(hooks.intelligenceHome);
        int wentHome = 0;
        const std::unique_ptr<QWidget> intel(hooks.intelligenceHome([&wentHome] { ++wentHome; }));
        QCOMPARE(intel->objectName(), QStringLiteral("IntelligenceCoreScreen"));
        // The account's magic-link sign-in is wired.
        QVERIFY(hooks.isSignedIn && hooks.verifyMagicCode);
        QCOMPARE(describe(rowsOf(hooks.drawerEntries)), describe(drawer));
    }

    // A feature added to the table appears in the registry, the drawer and the shell's taps, each at
    // the position its entry names, and nothing else moves.
    void addedFeatureShowsEverywhere()
    {
        // The probe claims three taps; whichever features wire them today let go of them first, so the
        // probe joins as the first feature at each place.
        const QStringList claimed{"guard:sms_filter", "securityCenter:threatHunting", "shield:privacy"};
        FeatureTable table = featureTable();
        for (Feature &feature : table)
            feature.taps.removeIf([&](const FeatureTap &t) { return claimed.contains(t.tap.key()); });
        const FeatureTable before = table;
        const QStringList holdersBefore = [&] {
            ProviderRegistry registry;
            registerFeatureProviders(registry, table);
            return holderNames(registry);
        }();
        const QStringList drawerBefore = titlesOf(drawerEntriesOf(table));

        table.append(Feature{
            .id = QStringLiteral("probe"),
            .providers = {holder<ProbeProvider>(65, ProviderRegistry::construct<ProbeProvider>())},
            .drawer = {{35,
                        {DrawerSection::security, "Probe", "A feature that joins", "box",
                         [] { return probePage(); }}}},
            .taps = {{{TapPlace::guardSheet, "sms_filter"}, [] { return probePage(); }},
                     {{TapPlace::securityCenter, "threatHunting"}, [] { return probePage(); }},
                     {{TapPlace::shield, "privacy"}, [] { return probePage(); }}},
        });

        ProviderRegistry registry;
        registerFeatureProviders(registry, table);
        QStringList holders = holdersBefore;
        holders.insert(holders.indexOf("SettingsProvider") + 1, "ProbeProvider");
        QCOMPARE(holderNames(registry), holders);

        const QList<DrawerEntry> drawer = drawerEntriesOf(table);
        QStringList titles = drawerBefore;
        titles.insert(titles.indexOf("Dark Web Monitor") + 1, "Probe");
        QCOMPARE(titlesOf(drawer), titles);
        QVERIFY(titlesOf(visibleDrawerEntries(drawer, false)).contains("Probe"));

        const HomeHooks hooks = homeHooksOf(table);
        QVERIFY(titlesOf(hooks.drawerEntries).contains("Probe"));
        const std::unique_ptr<QWidget> sheet(hooks.guardSheets.value("sms_filter")());
        QCOMPARE(sheet->objectName(), QStringLiteral("probePage"));
        QVERIFY(securityCenterDestinations(table).threatHunting);
        QVERIFY(!securityCenterDestinations(before).threatHunting);
        QVERIFY(shieldPagesOf(table).contains("privacy"));
        QVERIFY(wiredTaps(table).contains("securityCenter:threatHunting"));
        // What was there keeps its place.
        QVERIFY(hooks.guardSheets.contains("firewall"));
        QCOMPARE(wiredTaps(table).size(), wiredTaps(before).size() + 3);
    }

    // A table that contradicts itself is refused when the application is wired from it, instead of a
    // holder landing at a position that depends on the table's order or a tap that never opens.
    void contradictoryTableRefused()
    {
        const auto sheet = [] { return probePage(); };
        const QList<std::pair<const char *, std::function<void(FeatureTable &)>>> cases{
            {"two holders at one position",
             [](FeatureTable &t) {
                 t.append({.id = "probe",
                           .providers = {
                               holder<ProbeProvider>(60, ProviderRegistry::construct<ProbeProvider>())}});
             }},
            {"two drawer entries at one position",
             [sheet](FeatureTable &t) {
                 t.append(
                     {.id = "probe", .drawer = {{30, {DrawerSection::security, "Probe", "", "box", sheet}}}});
             }},
            {"a tap that two features claim",
             [sheet](FeatureTable &t) {
                 t.append({.id = "probe", .taps = {{{TapPlace::guardSheet, "firewall"}, sheet}}});
             }},
            {"a guard that does not exist",
             [sheet](FeatureTable &t) {
                 t.append({.id = "probe", .taps = {{{TapPlace::guardSheet, "fire_wall"}, sheet}}});
             }},
            {"a Security Center control that does not exist",
             [sheet](FeatureTable &t) {
                 t.append({.id = "probe", .taps = {{{TapPlace::securityCenter, "darkweb"}, sheet}}});
             }},
            {"a shield that does not exist",
             [sheet](FeatureTable &t) {
                 t.append({.id = "probe", .taps = {{{TapPlace::shield, "vpn"}, sheet}}});
             }},
            {"a tap without a screen",
             [](FeatureTable &t) {
                 t.append({.id = "probe", .taps = {{{TapPlace::guardSheet, "sms_filter"}, {}}}});
             }},
            {"a tab that another feature fills",
             [](FeatureTable &t) {
                 t.append({.id = "probe",
                           .tabs = {{HomeTab::settings, [](HomeScreen &) { return probePage(); }}}});
             }},
            {"a second Intel tab",
             [](FeatureTable &t) {
                 t.append({.id = "probe",
                           .tabs = {{.tab = HomeTab::intelligence,
                                     .createPage = [](std::function<void()>) { return probePage(); }}}});
             }},
            {"an Intel tab without its page",
             [](FeatureTable &t) {
                 t.append({.id = "probe",
                           .tabs = {{HomeTab::intelligence, [](HomeScreen &) { return probePage(); }}}});
             }},
            {"a second device check",
             [](FeatureTable &t) {
                 t.append({.id = "probe", .deviceCheck = [](HomeScreen &) -> QCoro::Task<> { co_return; }});
             }},
        };
        for (const auto &[what, spoil] : cases) {
            FeatureTable table = featureTable();
            spoil(table);
            bool refused = false;
            try {
                deriveAll(table);
            } catch (const std::logic_error &) {
                refused = true;
            }
            QVERIFY2(refused, what);
        }
        deriveAll(featureTable()); // this build's table is consistent
    }
};

QTEST_MAIN(TestFeatureTable)
#include "tst_feature_table.moc"
