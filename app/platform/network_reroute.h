#pragma once
// The client of the Linux network plug-in's "kavandor/network_reroute" channel: what could be
// rerouting this machine's traffic (tunnel interfaces, NetworkManager's active VPN connections, the
// desktop's proxy settings). Failures come as the engine's exceptions: MissingPluginException where
// nothing serves the channel, PlatformException otherwise ("malformed-reply" for a wrong answer).
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct DesktopProxySetting {
    QString source; // "GNOME", "KDE"
    QString value;  // the proxy's address as configured (may carry credentials: never log it)
    bool operator==(const DesktopProxySetting &) const = default;
};

struct NetworkReroute {
    QStringList tunnels;                       // interfaces that are up and named like a tunnel's
    std::optional<QStringList> vpnConnections; // none: NetworkManager did not answer
    QList<DesktopProxySetting> proxies;
};

class NetworkRerouteChannel {
public:
    static constexpr const char *kName = "kavandor/network_reroute";
    static QCoro::Task<NetworkReroute> getReroute();
};

} // namespace kav::app
