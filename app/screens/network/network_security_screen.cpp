#include "screens/network/network_security_screen.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor Pink = argb(Palette::pink);

BrandTextLabel *text(const QString &value, const TextStyle &style, bool wrap = false)
{
    auto *label = new BrandTextLabel(value, style);
    label->setWordWrap(wrap);
    if (!wrap)
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

BrandTextLabel *muted(const QString &value, double size = 13, bool wrap = true)
{
    return text(value, BrandText::body(size, mutedInk()), wrap);
}

BrandTextLabel *title(const QString &value)
{
    return text(value, BrandText::title());
}

QHBoxLayout *row(int spacing)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A column widget with the given spacing.
QWidget *stack(QVBoxLayout *&layout, int spacing = 0)
{
    auto *widget = new QWidget;
    layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

GlassCard *card(QWidget *child)
{
    return new GlassCard(child);
}

// The pink tile of the VPN and DNS explanations.
NetworkFrame *pinkTile(const QString &icon)
{
    auto *tile = new NetworkFrame(AppColors::withAlpha(Pink, 40), std::nullopt, 12);
    tile->setFixedSize(44, 44);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new DuotoneIcon(icon, 22, AppColors::secondaryInk()), 0, Qt::AlignCenter);
    return tile;
}

// A card of an icon tile beside a headline and its explanation.
GlassCard *explanationCard(const QString &icon, const QString &headline, const TextStyle &headlineStyle,
                           const QString &explanation)
{
    auto *body = new QWidget;
    auto *line = row(14);
    body->setLayout(line);
    line->addWidget(pinkTile(icon), 0, Qt::AlignTop);
    QVBoxLayout *texts = nullptr;
    QWidget *column = stack(texts, 4);
    texts->addWidget(text(headline, headlineStyle));
    texts->addWidget(muted(explanation));
    line->addWidget(column, 1);
    return card(body);
}

IconButton *iconButton(const QString &icon, const QString &tip, std::function<QColor()> ink)
{
    auto *button = new IconButton(icon, 20, std::move(ink), {});
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    return button;
}

BrandButton *actionButton(const QString &label, std::function<void()> action, const QString &name)
{
    auto *button = new BrandButton(label, action, BrandButtonVariant::primary, true);
    button->setObjectName(name);
    button->setAccessibleName(label);
    return button;
}

// Replaces the content of a tab's column.
QWidget *refill(QWidget *host, QWidget *content)
{
    auto *layout = static_cast<QVBoxLayout *>(host->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(content);
    layout->addStretch(1);
    // Shadows fade into the page's padding instead of being cut at the column's edges.
    // (The column's parent is the scrolled holder, padding included.)
    hostCardShadows(content, host->parentWidget() ? host->parentWidget() : host);
    return content;
}

} // namespace

NetworkSecurityScreen::NetworkSecurityScreen(NetworkProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(&provider)
{
    setObjectName(QStringLiteral("NetworkSecurityScreen"));

    QList<GlassTab> tabs;
    const char *const names[][2] = {
        {"WiFi", "wi_fi_router"}, {"VPN", "lock"}, {"DNS", "server"}, {"Stats", "chart"}};
    for (const auto &name : names) {
        auto *host = new QWidget;
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_hosts << host;
        tabs << GlassTab{QString::fromLatin1(name[0]), QString::fromLatin1(name[1]),
                         makePageScroll(host, QMargins(16, 16, 16, 96))};
    }

    auto *refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), surfaceInk);
    connect(refresh, &IconButton::clicked, this, [this] {
        if (!m_provider)
            return;
        startDetached(m_provider->refreshNetworkInfo(), "NetworkProvider.refreshNetworkInfo");
        startDetached(m_provider->scanNetworks(), "NetworkProvider.scanNetworks");
    });
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search networks...");
    options.onSearchChanged = [this](const QString &query) { onSearchChanged(query); };
    options.actions = {refresh};
    m_page = new GlassTabPage(QStringLiteral("Network Security"), tabs, true, options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    connect(&provider, &NetworkProvider::changed, this, &NetworkSecurityScreen::rebuild);
    rebuild();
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

void NetworkSecurityScreen::onSearchChanged(const QString &query)
{
    m_query = query;
    if (m_provider)
        m_wifiContent = refill(m_hosts.at(0), buildWifiTab());
}

void NetworkSecurityScreen::rebuild()
{
    if (!m_provider)
        return;
    // Keyboard focus survives the rebuild on the control of the same name (the check or scan button,
    // a copy button).
    QWidget *focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    m_wifiContent = refill(m_hosts.at(0), buildWifiTab());
    rebuildVpn();
    m_dnsContent = refill(m_hosts.at(2), buildDnsTab());
    m_statsContent = refill(m_hosts.at(3), buildStatsTab());
    if (!focusName.isEmpty()) {
        for (QWidget *content : {m_wifiContent, m_dnsContent}) {
            if (auto *again = content->findChild<QWidget *>(focusName)) {
                again->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

void NetworkSecurityScreen::rebuildVpn()
{
    if (m_provider)
        m_vpnContent = refill(m_hosts.at(1), buildVpnTab());
}

QCoro::Task<> NetworkSecurityScreen::loadVpnServers()
{
    QPointer<NetworkSecurityScreen> self(this);
    m_loadingServers = true;
    m_serverError.reset();
    rebuildVpn();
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
    rebuildVpn();
}

// ---- WiFi tab

QWidget *NetworkSecurityScreen::buildWifiTab()
{
    QVBoxLayout *layout = nullptr;
    QWidget *tab = stack(layout, 16);
    layout->addWidget(new CurrentNetworkCard(m_provider->currentNetwork(), m_provider->isWifiUnavailable()));

    const QList<NetworkThreat> threats = m_provider->activeThreats();
    if (!threats.isEmpty()) {
        auto *heading = row(8);
        heading->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 20, AppColors::errorInk()));
        heading->addWidget(title(QStringLiteral("Active Threats (%1)").arg(threats.size())), 1);
        layout->addLayout(heading);
        for (const NetworkThreat &threat : threats) {
            QPointer<NetworkProvider> provider = m_provider;
            const QString id = threat.id;
            layout->addWidget(new NetworkThreatCard(threat, [provider, id] {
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
            }));
        }
    }

    const bool scanning = m_provider->isScanning();
    QPointer<NetworkProvider> provider = m_provider;
    auto *scan = actionButton(
        scanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan Networks"),
        [provider] {
            if (provider)
                startDetached(provider->scanNetworks(), "NetworkProvider.scanNetworks");
        },
        QStringLiteral("scanButton"));
    scan->setLoading(scanning);
    layout->addWidget(scan);

    const QList<WifiNetwork> listed = listedNetworks(m_provider->nearbyNetworks(), m_query);
    auto *header = row(8);
    header->addWidget(
        title(m_query.isEmpty() ? QStringLiteral("Nearby Networks") : QStringLiteral("Search Results")), 1);
    auto *count = text(QStringLiteral("%1 found").arg(listed.size()), BrandText::body(12, mutedInk()));
    count->setObjectName(QStringLiteral("networkCount"));
    count->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    header->addWidget(count);
    layout->addLayout(header);

    if (listed.isEmpty()) {
        QVBoxLayout *empty = nullptr;
        QWidget *body = stack(empty, 6);
        empty->addWidget(
            new DuotoneIcon(QStringLiteral("wi_fi_router"), 48, AppColors::withAlpha(mutedInk(), 100)), 0,
            Qt::AlignHCenter);
        const bool searching = !m_query.isEmpty();
        auto *headline =
            text(searching ? QStringLiteral("No matching networks") : QStringLiteral("No networks found"),
                 BrandText::body(15, surfaceInk(), 600));
        headline->setAlignment(Qt::AlignHCenter);
        empty->addWidget(headline);
        const bool unavailable = m_provider->isWifiUnavailable();
        if (searching || !unavailable) {
            // Scanning again cannot help without the Wi-Fi component; the note below says why.
            auto *hint = muted(searching ? QStringLiteral("Try a different search term")
                                         : QStringLiteral("Tap scan to search for nearby networks"));
            hint->setAlignment(Qt::AlignHCenter);
            empty->addWidget(hint);
        }
        if (unavailable) {
            auto *note =
                muted(QStringLiteral("Wi-Fi networks cannot be listed on this device: no native Wi-Fi "
                                     "component is available, so nearby and joined networks were not "
                                     "checked."),
                      12);
            note->setObjectName(QStringLiteral("wifiUnavailableNote"));
            note->setAlignment(Qt::AlignHCenter);
            empty->addWidget(note);
        }
        layout->addWidget(card(body));
    } else {
        for (const WifiNetwork &network : listed) {
            QPointer<NetworkSecurityScreen> self(this);
            layout->addWidget(new WifiNetworkCard(network, [self, network] {
                if (self)
                    self->showNetworkDetails(network);
            }));
        }
    }
    return tab;
}

QWidget *NetworkSecurityScreen::buildNetworkDetails(const WifiNetwork &network)
{
    QVBoxLayout *layout = nullptr;
    QWidget *sheet = stack(layout, 12);
    layout->setContentsMargins(24, 8, 24, 24);
    layout->addWidget(text(network.displayName(), BrandText::heading(20)));
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Security"), wifiSecurityLevelLabel(network.securityLevel)},
        {QStringLiteral("Signal Strength"), QStringLiteral("%1 dBm").arg(network.signalStrength)},
        {QStringLiteral("Frequency"), wifiBandText(network.frequency)},
        {QStringLiteral("BSSID"), network.bssid},
    };
    for (const auto &[label, value] : rows) {
        auto *line = row(12);
        line->addWidget(text(label, BrandText::body(14, mutedInk())), 1);
        auto *shown = text(value, BrandText::body(14, surfaceInk(), 600));
        shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        line->addWidget(shown);
        layout->addLayout(line);
    }
    if (!network.isSecure()) {
        auto *warning = new NetworkFrame(AppColors::withAlpha(AppColors::errorInk(), 30), std::nullopt, 12);
        auto *line = row(10);
        line->setContentsMargins(12, 12, 12, 12);
        warning->setLayout(line);
        line->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 18, AppColors::errorInk()));
        line->addWidget(text(QStringLiteral("This network is not secure. Avoid transmitting sensitive data."),
                             BrandText::body(13, AppColors::errorInk())),
                        1);
        warning->setObjectName(QStringLiteral("insecureWarning"));
        layout->addWidget(warning);
    }
    return sheet;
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
    QVBoxLayout *layout = nullptr;
    QWidget *tab = stack(layout, 12);
    layout->addWidget(explanationCard(
        QStringLiteral("lock"), QStringLiteral("VPN protection is provided by Nexwal"), BrandText::title(),
        QStringLiteral(
            "Kavandor does not run a VPN tunnel itself. To encrypt your traffic and hide your IP address, "
            "install and connect with the separate Nexwal app.")));
    layout->addWidget(title(QStringLiteral("Why use a VPN")));
    const char *const benefits[][3] = {
        {"lock", "Encrypted Connection", "All your internet traffic is encrypted end-to-end"},
        {"eye_closed", "Hide IP Address", "Your real IP address is hidden from websites"},
        {"wi_fi_router", "Secure on Public WiFi", "Stay protected on unsecured networks"},
        {"globe", "Access Global Content", "Access content from anywhere in the world"},
    };
    for (const auto &benefit : benefits)
        layout->addWidget(explanationCard(QString::fromLatin1(benefit[0]), QString::fromLatin1(benefit[1]),
                                          BrandText::body(14, surfaceInk(), 600),
                                          QString::fromLatin1(benefit[2])));
    if (!m_provider->isCurrentNetworkSecure()) {
        auto *box = new GlassContainer(nullptr);
        auto *body = new QWidget;
        auto *line = row(12);
        body->setLayout(line);
        line->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 22, AppColors::secondaryInk()), 0,
                        Qt::AlignTop);
        QVBoxLayout *texts = nullptr;
        QWidget *column = stack(texts, 4);
        texts->addWidget(
            text(QStringLiteral("VPN Recommended"), BrandText::body(14, AppColors::secondaryInk(), 700)));
        texts->addWidget(
            text(QStringLiteral("You're on an unsecured network. Connect through Nexwal for protection."),
                 BrandText::body(13, AppColors::secondaryInk()), true));
        line->addWidget(column, 1);
        box->setChild(body);
        box->setBorderRadius(16);
        box->setPadding(QMargins(16, 16, 16, 16));
        box->setTintColor(Pink);
        box->setObjectName(QStringLiteral("vpnRecommended"));
        layout->addWidget(box);
    }
    layout->addWidget(title(QStringLiteral("Nexwal Server Network")));
    layout->addWidget(buildVpnServerList());
    return tab;
}

QWidget *NetworkSecurityScreen::buildVpnServerList()
{
    if (m_loadingServers) {
        auto *loading = muted(QStringLiteral("Loading servers..."));
        loading->setAlignment(Qt::AlignHCenter);
        return card(loading);
    }
    if (m_serverError) {
        QVBoxLayout *layout = nullptr;
        QWidget *body = stack(layout, 8);
        layout->addWidget(text(*m_serverError, BrandText::body(13, AppColors::errorInk()), true));
        auto *retry = new QToolButton;
        retry->setText(QStringLiteral("Retry"));
        retry->setAutoRaise(true);
        retry->setCursor(Qt::PointingHandCursor);
        retry->setFocusPolicy(Qt::StrongFocus);
        retry->setObjectName(QStringLiteral("retryServers"));
        QPalette palette = retry->palette();
        palette.setColor(QPalette::ButtonText, AppColors::secondaryInk());
        retry->setPalette(palette);
        connect(retry, &QToolButton::clicked, this,
                [this] { startDetached(loadVpnServers(), "NetworkSecurityScreen.loadVpnServers"); });
        layout->addWidget(retry, 0, Qt::AlignLeft);
        return card(body);
    }
    if (!m_servers || m_servers->isEmpty()) {
        auto *none = muted(QStringLiteral("No VPN servers are currently published."));
        none->setAlignment(Qt::AlignHCenter);
        return card(none);
    }
    QVBoxLayout *layout = nullptr;
    QWidget *list = stack(layout, 0);
    for (const VpnServer &server : *m_servers) {
        auto *body = new QWidget;
        auto *line = row(12);
        body->setLayout(line);
        line->addWidget(new DuotoneIcon(QStringLiteral("server"), 22, AppColors::secondaryInk()));
        QVBoxLayout *texts = nullptr;
        QWidget *column = stack(texts, 2);
        texts->addWidget(text(server.name.isEmpty() ? QStringLiteral("Unknown server") : server.name,
                              BrandText::body(14, surfaceInk(), 600)));
        if (!server.place.isEmpty())
            texts->addWidget(muted(server.place, 12));
        line->addWidget(column, 1);
        if (!server.status.isEmpty()) {
            auto *shown =
                text(server.status,
                     BrandText::body(12, server.isOnline() ? AppColors::accentInk() : mutedInk(), 600));
            shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
            shown->setObjectName(QStringLiteral("serverStatus"));
            line->addWidget(shown);
        }
        layout->addWidget(card(body));
    }
    return list;
}

// ---- DNS tab

QWidget *NetworkSecurityScreen::buildDnsTab()
{
    QVBoxLayout *layout = nullptr;
    QWidget *tab = stack(layout, 12);
    layout->addWidget(explanationCard(
        QStringLiteral("server"), QStringLiteral("Secure DNS is set up in your device settings"),
        BrandText::body(14, surfaceInk(), 700),
        QStringLiteral(
            "Kavandor does not change your device DNS. You can enable encrypted, threat-blocking DNS at the "
            "operating-system level using the steps below.")));
    layout->addWidget(title(QStringLiteral("DNS Security Check")));
    layout->addWidget(
        muted(QStringLiteral("Resolves well-known canary domains through this device's DNS resolver and "
                             "verifies the answers against known-good records.")));

    const bool checking = m_provider->isCheckingDns();
    QPointer<NetworkProvider> provider = m_provider;
    auto *check = actionButton(
        checking ? QStringLiteral("Checking DNS...") : QStringLiteral("Run DNS Hijack Check"),
        [provider] {
            if (provider)
                startDetached(provider->runDnsCheck(), "NetworkProvider.runDnsCheck");
        },
        QStringLiteral("dnsCheckButton"));
    check->setLoading(checking);
    layout->addWidget(check);

    if (const std::optional<QString> &error = m_provider->dnsError()) {
        auto *body = new QWidget;
        auto *line = row(10);
        body->setLayout(line);
        line->addWidget(new DuotoneIcon(QStringLiteral("danger_circle"), 20, AppColors::errorInk()));
        auto *shown = text(*error, BrandText::body(13, AppColors::errorInk()), true);
        shown->setObjectName(QStringLiteral("dnsError"));
        shown->setToolTip(*error);
        line->addWidget(shown, 1);
        layout->addWidget(card(body));
    }
    if (const std::optional<DnsCheckResult> &result = m_provider->dnsCheckResult())
        layout->addWidget(buildDnsCheckResultCard(*result));

    layout->addWidget(title(QStringLiteral("How to Enable Private DNS")));
    QVBoxLayout *steps = nullptr;
    QWidget *stepsBody = stack(steps, 14);
    const QString steps1[][3] = {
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
    for (const auto &step : steps1) {
        auto *line = row(12);
        auto *number = new NetworkFrame(AppColors::withAlpha(Pink, 40), std::nullopt, 12);
        number->setFixedSize(24, 24);
        auto *numberLayout = new QVBoxLayout(number);
        numberLayout->setContentsMargins(0, 0, 0, 0);
        numberLayout->addWidget(
            new BrandTextLabel(step[0], BrandText::body(12, AppColors::secondaryInk(), 700)), 0,
            Qt::AlignCenter);
        line->addWidget(number, 0, Qt::AlignTop);
        QVBoxLayout *texts = nullptr;
        QWidget *column = stack(texts, 2);
        texts->addWidget(text(step[1], BrandText::body(14, surfaceInk(), 600)));
        texts->addWidget(muted(step[2]));
        line->addWidget(column, 1);
        steps->addLayout(line);
    }
    layout->addWidget(card(stepsBody));

    layout->addWidget(title(QStringLiteral("Threat-Blocking DNS Providers")));
    layout->addWidget(muted(QStringLiteral(
        "Independent public resolvers (not operated by Kavandor). Tap to copy the hostname.")));
    for (const DnsProviderEntry &entry : dnsProviders())
        layout->addWidget(buildDnsProviderCard(entry));
    return tab;
}

QWidget *NetworkSecurityScreen::buildDnsCheckResultCard(const DnsCheckResult &result)
{
    QVBoxLayout *layout = nullptr;
    QWidget *body = stack(layout, 10);
    body->setObjectName(QStringLiteral("dnsResultCard"));
    const QColor mutedColor = mutedInk();

    QString icon = QStringLiteral("info_circle");
    QColor color = mutedColor;
    QString headline = QStringLiteral("Hijack check not performed");
    if (result.hijackCheckPerformed()) {
        icon = result.isHijacked ? QStringLiteral("danger_triangle") : QStringLiteral("shield_check");
        color = result.isHijacked ? AppColors::errorInk() : AppColors::accentInk();
        headline = result.isHijacked ? QStringLiteral("DNS hijacking detected")
                                     : QStringLiteral("No DNS hijacking detected");
    }
    auto *head = row(12);
    head->addWidget(new DuotoneIcon(icon, 24, color), 0, Qt::AlignTop);
    QVBoxLayout *texts = nullptr;
    QWidget *column = stack(texts, 2);
    texts->addWidget(text(headline, BrandText::body(15, color, 700)));
    texts->addWidget(muted(dnsHijackDetail(result)));
    head->addWidget(column, 1);
    layout->addLayout(head);

    if (const std::optional<QString> confidence = dnsConfidenceLine(result))
        layout->addWidget(muted(*confidence, 12));
    if (result.providerName)
        layout->addWidget(muted(QStringLiteral("Resolver provider: ") + *result.providerName));
    for (const QString &issue : result.securityIssues) {
        auto *line = row(8);
        line->addWidget(new DuotoneIcon(QStringLiteral("danger_triangle"), 16, AppColors::secondaryInk()));
        line->addWidget(text(issue, BrandText::body(13, AppColors::secondaryInk())), 1);
        layout->addLayout(line);
    }

    auto *leak = new NetworkFrame(AppColors::withOpacity(surfaceInk(), 0.04), std::nullopt, 8);
    auto *leakLine = row(8);
    leakLine->setContentsMargins(10, 8, 10, 8);
    leak->setLayout(leakLine);
    leakLine->addWidget(new DuotoneIcon(QStringLiteral("info_circle"), 16, mutedColor));
    auto *leakText = text(dnsLeakLine(result), BrandText::body(12, mutedColor));
    leakText->setToolTip(dnsLeakLine(result));
    leakLine->addWidget(leakText, 1);
    layout->addWidget(leak);

    if (!result.canaryResolutions.isEmpty()) {
        layout->addWidget(
            text(QStringLiteral("Measured on this device"), BrandText::body(12, mutedColor, 600)));
        for (const DnsCanaryResolution &lookup : result.canaryResolutions)
            layout->addWidget(text(dnsCanaryLine(lookup),
                                   BrandText::mono(12, lookup.error ? AppColors::secondaryInk() : mutedColor),
                                   true));
    }
    if (result.resolverHint)
        layout->addWidget(
            text(QStringLiteral("Resolver: ") + *result.resolverHint, BrandText::mono(12, mutedColor), true));
    return card(body);
}

QWidget *NetworkSecurityScreen::buildDnsProviderCard(const DnsProviderEntry &entry)
{
    auto *body = new QWidget;
    auto *line = row(12);
    body->setLayout(line);
    line->addWidget(new DuotoneIcon(QStringLiteral("server"), 22, AppColors::secondaryInk()), 0,
                    Qt::AlignTop);
    QVBoxLayout *texts = nullptr;
    QWidget *column = stack(texts, 2);
    texts->addWidget(text(entry.name, BrandText::body(14, surfaceInk(), 600)));
    texts->addWidget(text(entry.host, BrandText::mono(13, AppColors::secondaryInk()), true));
    texts->addWidget(muted(entry.description, 12));
    line->addWidget(column, 1);
    auto *copy = iconButton(QStringLiteral("copy"), QStringLiteral("Copy hostname"), mutedInk);
    copy->setObjectName(QStringLiteral("copy:") + entry.host);
    const QString host = entry.host;
    connect(copy, &IconButton::clicked, this, [this, host] { copyHost(host); });
    line->addWidget(copy, 0, Qt::AlignVCenter);
    return card(body);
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
    QVBoxLayout *layout = nullptr;
    QWidget *tab = stack(layout, 16);
    layout->addWidget(new NetworkStatsCard(m_provider->stats()));

    QVBoxLayout *rows = nullptr;
    QWidget *body = stack(rows, 12);
    rows->addWidget(title(QStringLiteral("Security Recommendations")));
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
        auto *line = row(12);
        const QColor tile =
            recommendation.done ? AppColors::withAlpha(argb(Palette::lime), 40) : Brand::surface2();
        auto *box = new NetworkFrame(tile, std::nullopt, 8);
        box->setFixedSize(32, 32);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->addWidget(
            new DuotoneIcon(recommendation.done ? QStringLiteral("check_circle") : recommendation.icon, 18,
                            recommendation.done ? AppColors::accentInk() : mutedInk()),
            0, Qt::AlignCenter);
        line->addWidget(box);
        auto *label = text(recommendation.text,
                           BrandText::body(14, recommendation.done ? AppColors::accentInk() : mutedInk()));
        if (recommendation.done) {
            QFont font = label->font();
            font.setStrikeOut(true);
            label->setFont(font);
        }
        label->setObjectName(recommendation.done ? QStringLiteral("recommendationDone")
                                                 : QStringLiteral("recommendationOpen"));
        line->addWidget(label, 1);
        rows->addLayout(line);
    }
    layout->addWidget(card(body));
    return tab;
}

} // namespace kav::app
