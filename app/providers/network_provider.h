#pragma once
// The state holder of Wi-Fi and DNS security: the network the device is joined to and the access
// points nearby (from the native Wi-Fi component), the threats derived from them by the local rules
// (evil twin, insecure connection) and by the backend's audit of the current network, four counters,
// and the DNS security check (canary look-ups through the system resolver, an optional one-off leak
// canary, the backend's verdict).
//
// Without the native Wi-Fi component (always so on the desktop) scans and the current-network query
// end quietly with nothing found; the DNS check still runs, without the configured-servers hint.
// Nothing is persisted. Every operation ends with changed(); none throws.
#include "models/api/network_models.h"
#include "models/network/wifi_dns_models.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

namespace kav::app {

// The published VPN servers, or why they could not be read (the list is then empty).
struct VpnServerList {
    QList<VpnServer> servers;
    std::optional<QString> failure;
};

class NetworkProvider : public QObject {
    Q_OBJECT
public:
    // The backend's raw server list (tests replace it); the default asks the backend client.
    using VpnServerFetch = std::function<QCoro::Task<QJsonArray>()>;

    // The public canary host names, looked up in this order (Cloudflare's, then Google's resolver
    // service), and the time allowed for each look-up.
    static const QStringList &canaryHosts();
    static constexpr std::chrono::milliseconds kLookupTimeout{8000};
    // The backend paths of the DNS check.
    static const QString DnsCheckPath;
    static const QString DnsLeakConfigPath;

    explicit NetworkProvider(QObject *parent = nullptr);
    ~NetworkProvider() override;

    const std::optional<WifiNetwork> &currentNetwork() const { return m_currentNetwork; }
    QList<WifiNetwork> nearbyNetworks() const { return m_nearby; }
    QList<NetworkThreat> threats() const { return m_threats; }
    // Every threat the provider makes is active, so this equals threats().
    QList<NetworkThreat> activeThreats() const;
    // The nearby networks on an open or WEP network, in list order.
    QList<WifiNetwork> openNetworks() const;
    // True without a current network; otherwise whether it is neither open nor WEP.
    bool isCurrentNetworkSecure() const;
    NetworkSecurityStats stats() const { return m_stats; }
    bool isScanning() const { return m_scanning; }
    // Whether the last call to the native Wi-Fi component found no handler for it (always so on the
    // desktop): the screens then say that Wi-Fi networks cannot be listed here.
    bool isWifiUnavailable() const { return m_wifiUnavailable; }

    void setVpnServerFetch(VpnServerFetch fetch) { m_vpnServerFetch = std::move(fetch); }
    // Reads the VPN server list; never fails (a failure is an empty list with its reason, logged).
    // Elements that are not objects are left out.
    QCoro::Task<VpnServerList> fetchVpnServers();

    const std::optional<DnsCheckResult> &dnsCheckResult() const { return m_dnsResult; }
    bool isCheckingDns() const { return m_checkingDns; }
    const std::optional<QString> &dnsError() const { return m_dnsError; }

    // Scans for nearby networks, re-runs the local rules and the backend audit, and counts the scan.
    // Does nothing while a scan runs or when network protection is switched off.
    QCoro::Task<> scanNetworks();
    // Reads the network the device is joined to; a failure keeps the previous one.
    QCoro::Task<> refreshNetworkInfo();
    // Removes every threat with `id` and recounts; nothing happens for an unknown id.
    void dismissThreat(const QString &id);
    // One DNS security check; its outcome is read from dnsCheckResult(), dnsError() and threats().
    QCoro::Task<> runDnsCheck();

    // 32 characters from "0123456789abcdef", from the system's cryptographically secure generator.
    static QString generateLeakCanaryToken();
    // Whether `zone` can carry a leak canary: a host name of letters, digits and inner hyphens in
    // labels of 1 to 63 characters, short enough that the token and a dot still fit in 253.
    static bool isUsableCanaryZone(const QString &zone);
    // The backend's DNS-check answer read strictly (a present key of the wrong kind throws
    // JsonTypeError), with the local look-ups and hint added.
    static DnsCheckResult readDnsCheckAnswer(const QJsonObject &answer, QList<DnsCanaryResolution> lookups,
                                             std::optional<QString> resolverHint);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> isProtectionEnabledByUser();
    void checkForThreats();
    void syncDnsHijackThreat();
    QCoro::Task<> auditCurrentNetwork();
    void updateStats(bool countScan = false);
    QCoro::Task<std::optional<QString>> leakCanaryZone();
    QCoro::Task<> performDnsCheck();
    void noteWifiOutcome(const std::exception *failure);

    std::optional<WifiNetwork> m_currentNetwork;
    QList<WifiNetwork> m_nearby;
    QList<NetworkThreat> m_threats;
    NetworkSecurityStats m_stats;
    bool m_scanning = false;
    bool m_wifiUnavailable = false;

    std::optional<DnsCheckResult> m_dnsResult;
    bool m_checkingDns = false;
    std::optional<QString> m_dnsError;
    // None: not asked yet; empty: the backend offers no leak check.
    std::optional<QString> m_leakZone;
    VpnServerFetch m_vpnServerFetch;
};

} // namespace kav::app
