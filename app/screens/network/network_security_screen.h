#pragma once
// The page of Wi-Fi, VPN and DNS security: four tabs (WiFi, VPN, DNS, Stats) over the network provider,
// rebuilt whenever it notifies. The WiFi tab shows the joined network, the active threats, the scan
// button and the nearby networks (filtered by the page's search); the VPN tab explains the hand-off to
// the separate VPN app and lists the published servers; the DNS tab runs the DNS security check and
// guides to encrypted DNS; the Stats tab shows the counters and three recommendations.
#include "models/api/network_models.h"
#include "models/network/wifi_dns_models.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace kav::app {

class NetworkProvider;

// One public threat-blocking resolver the DNS tab offers to copy.
struct DnsProviderEntry {
    QString name;
    QString host; // its private-DNS (DNS over TLS) host name
    QString description;
};

class NetworkSecurityScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit NetworkSecurityScreen(NetworkProvider &provider, QWidget *parent = nullptr);
    ~NetworkSecurityScreen() override;

    // The drawer's entry: a page that builds the screen over the root's network provider.
    static QWidget *createPage();
    static const QList<DnsProviderEntry> &dnsProviders();

    QString searchQuery() const { return m_query; }
    // Stores the query and rebuilds the WiFi tab.
    void onSearchChanged(const QString &query);
    // Loads the VPN server list (again); also what "Retry" does.
    QCoro::Task<> loadVpnServers();
    // Opens the details sheet of a nearby network.
    void showNetworkDetails(const WifiNetwork &network);
    // The sheet's content for `network` (the caller owns it).
    static QWidget *buildNetworkDetails(const WifiNetwork &network);

    // The content of each tab as it is now (rebuilt on every change).
    QWidget *wifiTab() const { return m_wifiContent; }
    QWidget *vpnTab() const { return m_vpnContent; }
    QWidget *dnsTab() const { return m_dnsContent; }
    QWidget *statsTab() const { return m_statsContent; }

protected:
    void render() override;
    void searchChanged(const QString &text) override;

private:
    // Replaces the content of tab `index` by `content` and returns it.
    QWidget *fillTab(int index, QWidget *content);
    void renderVpn();
    QWidget *buildWifiTab();
    QWidget *buildVpnTab();
    QWidget *buildDnsTab();
    QWidget *buildStatsTab();
    QWidget *buildVpnServerList();
    QWidget *buildDnsCheckResultCard(const DnsCheckResult &result);
    QWidget *buildDnsProviderCard(const DnsProviderEntry &entry);
    void copyHost(const QString &host);

    QPointer<NetworkProvider> m_provider;
    QWidget *m_wifiContent = nullptr;
    QWidget *m_vpnContent = nullptr;
    QWidget *m_dnsContent = nullptr;
    QWidget *m_statsContent = nullptr;

    QString m_query;
    std::optional<QList<VpnServer>> m_servers;
    bool m_loadingServers = false;
    std::optional<QString> m_serverError;
};

} // namespace kav::app
