#include "screens/network/network_security_screen.h"

#include "core/async.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "providers/network_provider.h"
#include "providers/provider_registry.h"
#include "widgets/network/network_widgets.h"
#include "widgets/registry_bound_page.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor Pink = argb(Palette::pink);

QWidget *named(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A rounded box filled with `fill` around `content` (or fixed at `side` with `content` centred).
ColorBox *tinted(QWidget *content, const QColor &fill, qreal radius, Insets insets)
{
    auto *box = new ColorBox([fill] { return fill; }, radius);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(padded(content, insets));
    return box;
}

ColorBox *tile(QWidget *content, const QColor &fill, qreal radius, int side)
{
    auto *box = new ColorBox([fill] { return fill; }, radius);
    box->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return box;
}

// The pink tile of the VPN and DNS explanations.
ColorBox *pinkTile(const QString &name)
{
    return tile(icon(name, IconSize::large, Ink::secondary), AppColors::withAlpha(Pink, 40), 12, 44);
}

// A card of an icon tile beside a headline and its explanation.
GlassCard *explanationCard(const QString &iconName, const QString &headline, TextRole headlineRole,
                           const QString &explanation)
{
    return new GlassCard(
        row(Gap::md, {aligned(pinkTile(iconName), Qt::AlignTop),
                      fill(column(Gap::xs, {text(headline, headlineRole),
                                            text(explanation, TextRole::small, Ink::muted)}))}));
}

BrandButton *primaryButton(const QString &label, std::function<void()> action, const QString &name)
{
    auto *button = new BrandButton(label, action, BrandButtonVariant::primary, true);
    button->setObjectName(name);
    button->setAccessibleName(label);
    return button;
}

} // namespace

NetworkSecurityScreen::NetworkSecurityScreen(NetworkProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("NetworkSecurityScreen"), parent), m_provider(&provider)
{
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"),
        [this] {
            if (!m_provider)
                return;
            startDetached(m_provider->refreshNetworkInfo(), "NetworkProvider.refreshNetworkInfo");
            startDetached(m_provider->scanNetworks(), "NetworkProvider.scanNetworks");
        },
        IconSize::medium);
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search networks...");
    options.actions = {refreshButton};
    setUpTabs(QStringLiteral("Network Security"),
              {{QStringLiteral("WiFi"), QStringLiteral("wi_fi_router")},
               {QStringLiteral("VPN"), QStringLiteral("lock")},
               {QStringLiteral("DNS"), QStringLiteral("server")},
               {QStringLiteral("Stats"), QStringLiteral("chart")}},
              true, std::move(options), Gap::none);
    watch(provider);
    refresh();
    // Learn whether the native Wi-Fi component exists here, and load the published servers.
    startDetached(provider.refreshNetworkInfo(), "NetworkProvider.refreshNetworkInfo");
    startDetached(loadVpnServers(), "NetworkSecurityScreen.loadVpnServers");
}

NetworkSecurityScreen::~NetworkSecurityScreen() = default;

QWidget *NetworkSecurityScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("NetworkSecurityScreen"), [](ProviderRegistry &registry) {
        return new NetworkSecurityScreen(registry.get<NetworkProvider>());
    });
}

const QList<DnsProviderEntry> &NetworkSecurityScreen::dnsProviders()
{
    static const QList<DnsProviderEntry> providers{
        {QStringLiteral("Quad9"), QStringLiteral("dns.quad9.net"),
         QStringLiteral("Blocks known malware and phishing domains")},
        {QStringLiteral("Cloudflare Security"), QStringLiteral("security.cloudflare-dns.com"),
         QStringLiteral("Cloudflare 1.1.1.2 resolver with malware blocking")},
    };
    return providers;
}

QWidget *NetworkSecurityScreen::fillTab(int index, QWidget *content)
{
    Column &column = tab(index);
    column.clear();
    column.add(content);
    column.addStretch();
    // Shadows fade into the page's padding instead of being cut at the column's edges.
    hostCardShadows(content, column.content());
    return content;
}

void NetworkSecurityScreen::onSearchChanged(const QString &query)
{
    m_query = query;
    if (m_provider)
        m_wifiContent = fillTab(0, buildWifiTab());
}

void NetworkSecurityScreen::searchChanged(const QString &text)
{
    onSearchChanged(text);
}

void NetworkSecurityScreen::render()
{
    if (!m_provider)
        return;
    // Keyboard focus survives the rebuild on the control of the same name (the check or scan button,
    // a copy button).
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    m_wifiContent = fillTab(0, buildWifiTab());
    renderVpn();
    m_dnsContent = fillTab(2, buildDnsTab());
    m_statsContent = fillTab(3, buildStatsTab());
    if (!focusName.isEmpty()) {
        for (QWidget *content : {m_wifiContent, m_dnsContent}) {
            if (auto *again = content->findChild<QWidget *>(focusName)) {
                again->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void NetworkSecurityScreen::renderVpn()
{
    if (m_provider)
        m_vpnContent = fillTab(1, buildVpnTab());
}

QCoro::Task<> NetworkSecurityScreen::loadVpnServers()
{
    QPointer<NetworkSecurityScreen> self(this);
    m_loadingServers = true;
    m_serverError.reset();
    renderVpn();
    QPointer<NetworkProvider> provider = m_provider;
    VpnServerList list;
    // (not in a conditional expression: GCC 12 miscompiles a co_await there)
    if (provider)
        list = co_await provider->fetchVpnServers();
    if (!self)
        co_return;
    if (list.failure)
        m_serverError = QStringLiteral("Failed to load server list: ") + *list.failure;
    else
        m_servers = list.servers;
    m_loadingServers = false;
    renderVpn();
}

// ---- WiFi tab

QWidget *NetworkSecurityScreen::buildWifiTab()
{
    QList<Item> items{new CurrentNetworkCard(m_provider->currentNetwork(), m_provider->isWifiUnavailable())};

    const QList<NetworkThreat> threats = m_provider->activeThreats();
    if (!threats.isEmpty()) {
        items << headingLine(QStringLiteral("danger_triangle"),
                             QStringLiteral("Active Threats (%1)").arg(threats.size()), TextRole::title,
                             Ink::danger);
        for (const NetworkThreat &threat : threats) {
            QPointer<NetworkProvider> provider = m_provider;
            const QString id = threat.id;
            items << new NetworkThreatCard(threat, [provider, id] {
                // After the click has finished: dismissing rebuilds this tab, and the card with it.
                if (!provider)
                    return;
                QMetaObject::invokeMethod(
                    provider,
                    [provider, id] {
                        if (provider)
                            provider->dismissThreat(id);
                    },
                    Qt::QueuedConnection);
            });
        }
    }

    const bool scanning = m_provider->isScanning();
    QPointer<NetworkProvider> provider = m_provider;
    BrandButton *scan = primaryButton(
        scanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan Networks"),
        [provider] {
            if (provider)
                startDetached(provider->scanNetworks(), "NetworkProvider.scanNetworks");
        },
        QStringLiteral("scanButton"));
    scan->setLoading(scanning);
    items << scan;

    const QString heading =
        m_query.isEmpty() ? QStringLiteral("Nearby Networks") : QStringLiteral("Search Results");
    if (m_provider->isWifiUnavailable()) {
        // Nothing was scanned: no count of networks found, and the reason instead of an empty list.
        auto *note = new StateView;
        note->setObjectName(QStringLiteral("wifiUnavailableNote"));
        note->showUnavailable(
            QStringLiteral("Wi-Fi networks cannot be listed on this device: no native Wi-Fi "
                           "component is available, so nearby and joined networks were not "
                           "checked."));
        items << text(heading, TextRole::title) << card(note);
        return column(Gap::lg, items);
    }
    const QList<WifiNetwork> listed = listedNetworks(m_provider->nearbyNetworks(), m_query);
    QWidget *count = named(text(QStringLiteral("%1 found").arg(listed.size()), TextRole::label, Ink::muted),
                           QStringLiteral("networkCount"));
    items << row(Gap::sm, {fill(text(heading, TextRole::title)), count});

    if (listed.isEmpty()) {
        const bool searching = !m_query.isEmpty();
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("wi_fi_router"),
                         searching ? QStringLiteral("No matching networks")
                                   : QStringLiteral("No networks found"),
                         searching ? QStringLiteral("Try a different search term")
                                   : QStringLiteral("Tap scan to search for nearby networks"));
        items << card(empty);
    } else {
        for (const WifiNetwork &network : listed) {
            QPointer<NetworkSecurityScreen> self(this);
            items << new WifiNetworkCard(network, [self, network] {
                if (self)
                    self->showNetworkDetails(network);
            });
        }
    }
    return column(Gap::lg, items);
}

QWidget *NetworkSecurityScreen::buildNetworkDetails(const WifiNetwork &network)
{
    QList<Item> items{text(network.displayName(), TextRole::heading)};
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Security"), wifiSecurityLevelLabel(network.securityLevel)},
        {QStringLiteral("Signal Strength"), QStringLiteral("%1 dBm").arg(network.signalStrength)},
        {QStringLiteral("Frequency"), wifiBandText(network.frequency)},
        {QStringLiteral("BSSID"), network.bssid},
    };
    for (const auto &[label, value] : rows)
        items << row(Gap::md, {fill(text(label, TextRole::body, Ink::muted)), text(value, TextRole::strong)});
    if (!network.isSecure())
        items << named(
            tinted(row(Gap::sm,
                       {icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::danger),
                        fill(text(
                            QStringLiteral("This network is not secure. Avoid transmitting sensitive data."),
                            TextRole::small, Ink::danger))}),
                   AppColors::withAlpha(AppColors::errorInk(), 30), 12, Insets::all(Gap::md)),
            QStringLiteral("insecureWarning"));
    return padded(column(Gap::md, items), {Gap::xxl, Gap::sm, Gap::xxl, Gap::xxl});
}

void NetworkSecurityScreen::showNetworkDetails(const WifiNetwork &network)
{
    startDetached(
        [](QPointer<NetworkSecurityScreen> self, WifiNetwork shown) -> QCoro::Task<> {
            if (!self)
                co_return;
            co_await showAppSheet(self, buildNetworkDetails(shown));
        }(QPointer<NetworkSecurityScreen>(this), network),
        "NetworkSecurityScreen.showNetworkDetails");
}

// ---- VPN tab

QWidget *NetworkSecurityScreen::buildVpnTab()
{
    QList<Item> items{explanationCard(
        QStringLiteral("lock"), QStringLiteral("VPN protection is provided by Nexwal"), TextRole::title,
        QStringLiteral(
            "Kavandor does not run a VPN tunnel itself. To encrypt your traffic and hide your IP address, "
            "install and connect with the separate Nexwal app."))};
    items << text(QStringLiteral("Why use a VPN"), TextRole::title);
    const char *const benefits[][3] = {
        {"lock", "Encrypted Connection", "All your internet traffic is encrypted end-to-end"},
        {"eye_closed", "Hide IP Address", "Your real IP address is hidden from websites"},
        {"wi_fi_router", "Secure on Public WiFi", "Stay protected on unsecured networks"},
        {"globe", "Access Global Content", "Access content from anywhere in the world"},
    };
    for (const auto &benefit : benefits)
        items << explanationCard(QString::fromLatin1(benefit[0]), QString::fromLatin1(benefit[1]),
                                 TextRole::strong, QString::fromLatin1(benefit[2]));
    if (!m_provider->isCurrentNetworkSecure()) {
        auto *box = new GlassContainer(row(
            Gap::md,
            {aligned(icon(QStringLiteral("danger_triangle"), IconSize::large, Ink::secondary), Qt::AlignTop),
             fill(column(Gap::xs, {text(QStringLiteral("VPN Recommended"), TextRole::strong, Ink::secondary),
                                   text(QStringLiteral("You're on an unsecured network. Connect through "
                                                       "Nexwal for protection."),
                                        TextRole::small, Ink::secondary)}))}));
        box->setBorderRadius(16);
        box->setPadding(QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
        box->setTintColor(Pink);
        box->setObjectName(QStringLiteral("vpnRecommended"));
        items << box;
    }
    items << text(QStringLiteral("Nexwal Server Network"), TextRole::title);
    items << buildVpnServerList();
    return column(Gap::md, items);
}

QWidget *NetworkSecurityScreen::buildVpnServerList()
{
    if (m_loadingServers || m_serverError || !m_servers || m_servers->isEmpty()) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("vpnServerState"));
        if (m_loadingServers)
            state->showLoading(QStringLiteral("Loading servers..."));
        else if (m_serverError)
            state->showError(*m_serverError, [this] {
                startDetached(loadVpnServers(), "NetworkSecurityScreen.loadVpnServers");
            });
        else
            state->showEmpty(QStringLiteral("server"),
                             QStringLiteral("No VPN servers are currently published."), {});
        return card(state);
    }
    QList<Item> rows;
    for (const VpnServer &server : *m_servers) {
        QList<Item> texts{text(server.name.isEmpty() ? QStringLiteral("Unknown server") : server.name,
                               TextRole::strong, Ink::normal, Wrap::oneLine)};
        if (!server.place.isEmpty())
            texts << text(server.place, TextRole::label, Ink::muted);
        QList<Item> line{icon(QStringLiteral("server"), IconSize::large, Ink::secondary),
                         fill(column(Gap::xxs, texts))};
        if (!server.status.isEmpty()) {
            auto *status = new BrandTextLabel;
            status->setPlainText(server.status);
            const bool online = server.isOnline();
            status->setStyleFunction([online] {
                TextStyle style = textStyle(TextRole::label, online ? Ink::accent : Ink::muted);
                style.weight = 600;
                return style;
            });
            status->setObjectName(QStringLiteral("serverStatus"));
            line << status;
        }
        rows << new GlassCard(row(Gap::md, line));
    }
    return column(Gap::none, rows);
}

// ---- DNS tab

QWidget *NetworkSecurityScreen::buildDnsTab()
{
    QList<Item> items{explanationCard(
        QStringLiteral("server"), QStringLiteral("Secure DNS is set up in your device settings"),
        TextRole::strong,
        QStringLiteral(
            "Kavandor does not change your device DNS. You can enable encrypted, threat-blocking DNS at the "
            "operating-system level using the steps below."))};
    items << text(QStringLiteral("DNS Security Check"), TextRole::title);
    items << text(QStringLiteral("Resolves well-known canary domains through this device's DNS resolver and "
                                 "verifies the answers against known-good records."),
                  TextRole::small, Ink::muted);

    const bool checking = m_provider->isCheckingDns();
    QPointer<NetworkProvider> provider = m_provider;
    BrandButton *check = primaryButton(
        checking ? QStringLiteral("Checking DNS...") : QStringLiteral("Run DNS Hijack Check"),
        [provider] {
            if (provider)
                startDetached(provider->runDnsCheck(), "NetworkProvider.runDnsCheck");
        },
        QStringLiteral("dnsCheckButton"));
    check->setLoading(checking);
    items << check;

    if (const std::optional<QString> &error = m_provider->dnsError()) {
        QWidget *shown = named(text(*error, TextRole::small, Ink::danger), QStringLiteral("dnsError"));
        shown->setToolTip(*error);
        items << new GlassCard(row(
            Gap::sm, {icon(QStringLiteral("danger_circle"), IconSize::medium, Ink::danger), fill(shown)}));
    }
    if (const std::optional<DnsCheckResult> &result = m_provider->dnsCheckResult())
        items << buildDnsCheckResultCard(*result);

    items << text(QStringLiteral("How to Enable Private DNS"), TextRole::title);
    const QString steps[][3] = {
        {QStringLiteral("1"), QStringLiteral("Android"),
         QStringLiteral(
             "Open Settings > Network & internet > Private DNS, choose \"Private DNS provider hostname\" "
             "and paste a hostname from the list below.")},
        {QStringLiteral("2"), QStringLiteral("iOS / macOS"),
         QStringLiteral(
             "Secure DNS on Apple devices is configured through a DNS configuration profile from your "
             "chosen DNS provider.")},
        {QStringLiteral("3"), QStringLiteral("What it does"),
         QStringLiteral(
             "DNS queries are encrypted and known malware or phishing domains are blocked by the resolver "
             "before they load.")},
    };
    QList<Item> stepRows;
    for (const auto &step : steps) {
        QWidget *number = tile(text(step[0], TextRole::label, Ink::secondary, Wrap::oneLine),
                               AppColors::withAlpha(Pink, 40), 12, 24);
        stepRows << row(Gap::md, {aligned(number, Qt::AlignTop),
                                  fill(column(Gap::xxs, {text(step[1], TextRole::strong),
                                                         text(step[2], TextRole::small, Ink::muted)}))});
    }
    items << new GlassCard(column(Gap::md, stepRows));

    items << text(QStringLiteral("Threat-Blocking DNS Providers"), TextRole::title);
    items << text(
        QStringLiteral("Independent public resolvers (not operated by Kavandor). Tap to copy the hostname."),
        TextRole::small, Ink::muted);
    for (const DnsProviderEntry &entry : dnsProviders())
        items << buildDnsProviderCard(entry);
    return column(Gap::md, items);
}

QWidget *NetworkSecurityScreen::buildDnsCheckResultCard(const DnsCheckResult &result)
{
    QString iconName = QStringLiteral("info_circle");
    Ink ink = Ink::muted;
    QString headline = QStringLiteral("Hijack check not performed");
    if (result.hijackCheckPerformed()) {
        iconName = result.isHijacked ? QStringLiteral("danger_triangle") : QStringLiteral("shield_check");
        ink = result.isHijacked ? Ink::danger : Ink::accent;
        headline = result.isHijacked ? QStringLiteral("DNS hijacking detected")
                                     : QStringLiteral("No DNS hijacking detected");
    }
    QList<Item> items{
        row(Gap::md, {aligned(icon(iconName, IconSize::large, ink), Qt::AlignTop),
                      fill(column(Gap::xxs, {text(headline, TextRole::strong, ink),
                                             text(dnsHijackDetail(result), TextRole::small, Ink::muted)}))})};
    if (const std::optional<QString> confidence = dnsConfidenceLine(result))
        items << text(*confidence, TextRole::label, Ink::muted);
    if (result.providerName)
        items << text(QStringLiteral("Resolver provider: ") + *result.providerName, TextRole::small,
                      Ink::muted);
    for (const QString &issue : result.securityIssues)
        items << row(Gap::sm, {icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::secondary),
                               fill(text(issue, TextRole::small, Ink::secondary))});

    QWidget *leakText = text(dnsLeakLine(result), TextRole::label, Ink::muted);
    leakText->setToolTip(dnsLeakLine(result));
    items << tinted(
        row(Gap::sm, {icon(QStringLiteral("info_circle"), IconSize::small, Ink::muted), fill(leakText)}),
        AppColors::withOpacity(surfaceInk(), 0.04), 8, Insets::symmetric(Gap::sm, Gap::sm));

    if (!result.canaryResolutions.isEmpty()) {
        items << text(QStringLiteral("Measured on this device"), TextRole::label, Ink::muted);
        for (const DnsCanaryResolution &lookup : result.canaryResolutions)
            items << text(dnsCanaryLine(lookup), TextRole::mono, lookup.error ? Ink::secondary : Ink::muted);
    }
    if (result.resolverHint)
        items << text(QStringLiteral("Resolver: ") + *result.resolverHint, TextRole::mono, Ink::muted);
    return new GlassCard(named(column(Gap::sm, items), QStringLiteral("dnsResultCard")));
}

QWidget *NetworkSecurityScreen::buildDnsProviderCard(const DnsProviderEntry &entry)
{
    const QString host = entry.host;
    QWidget *copy = iconButton(
        QStringLiteral("copy"), QStringLiteral("Copy hostname"), [this, host] { copyHost(host); },
        IconSize::medium, Ink::muted);
    copy->setObjectName(QStringLiteral("copy:") + entry.host);
    return new GlassCard(
        row(Gap::md, {aligned(icon(QStringLiteral("server"), IconSize::large, Ink::secondary), Qt::AlignTop),
                      fill(column(Gap::xxs, {text(entry.name, TextRole::strong),
                                             text(entry.host, TextRole::mono, Ink::secondary),
                                             text(entry.description, TextRole::label, Ink::muted)})),
                      copy}));
}

void NetworkSecurityScreen::copyHost(const QString &host)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(host);
    if (isVisible())
        showSnackBar(this, QStringLiteral("Copied ") + host + QStringLiteral(" to clipboard"));
}

// ---- Stats tab

QWidget *NetworkSecurityScreen::buildStatsTab()
{
    QList<Item> rows{text(QStringLiteral("Security Recommendations"), TextRole::title)};
    const std::optional<WifiNetwork> &current = m_provider->currentNetwork();
    // Without the Wi-Fi component no network was looked at, so nothing is ticked off as done.
    const bool checked = !m_provider->isWifiUnavailable();
    const struct {
        QString text;
        QString icon;
        bool done;
    } recommendations[] = {
        {QStringLiteral("Connect to secured networks only"), QStringLiteral("lock"),
         checked && m_provider->isCurrentNetworkSecure()},
        {QStringLiteral("Use WPA2 or WPA3 encryption"), QStringLiteral("lock"),
         current && isStrongLevel(current->securityLevel)},
        {QStringLiteral("No active network threats"), QStringLiteral("shield_check"),
         checked && m_provider->activeThreats().isEmpty()},
    };
    for (const auto &recommendation : recommendations) {
        const bool done = recommendation.done;
        const QColor fillColour = done ? AppColors::withAlpha(argb(Palette::lime), 40) : Brand::surface2();
        auto *label = new BrandTextLabel;
        label->setPlainText(recommendation.text);
        label->setWordWrap(true);
        label->setStyleFunction(
            [done] { return textStyle(TextRole::body, done ? Ink::accent : Ink::muted); });
        if (done) {
            QFont font = label->font();
            font.setStrikeOut(true);
            label->setFont(font);
        }
        label->setObjectName(done ? QStringLiteral("recommendationDone")
                                  : QStringLiteral("recommendationOpen"));
        rows << row(Gap::md, {tile(icon(done ? QStringLiteral("check_circle") : recommendation.icon,
                                        IconSize::small, done ? Ink::accent : Ink::muted),
                                   fillColour, 8, 32),
                              fill(label)});
    }
    return column(Gap::lg, {new NetworkStatsCard(m_provider->stats()), new GlassCard(column(Gap::md, rows))});
}

} // namespace kav::app
