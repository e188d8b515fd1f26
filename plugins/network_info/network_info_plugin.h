#pragma once
// Linux's answers for the network checks, from the system's own services:
// - "com.kav.andor/wifi": the joined Wi-Fi network and the access points in range from NetworkManager
//   (system D-Bus), and the DNS servers from systemd-resolved, else /etc/resolv.conf. A Wi-Fi method
//   asked while NetworkManager does not answer, or knows no Wi-Fi device, is not implemented, exactly
//   as if nothing served the channel; NetworkManager is asked at each call, so one started later is
//   found.
// - "kavandor/network_reroute" ("getReroute"): what could be rerouting traffic: tunnel interfaces,
//   NetworkManager's active VPN connections and the desktop's proxy settings (GNOME, KDE). The proxy
//   environment variables are the module's to read (it shares this process's environment).
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace kav::plugins {

inline constexpr char kWifiChannel[] = "com.kav.andor/wifi";
inline constexpr char kRerouteChannel[] = "kavandor/network_reroute";

// Where the answers come from; the defaults are the system's, tests point them at fakes.
struct NetworkInfoSources {
    QDBusConnection systemBus = QDBusConnection::systemBus();
    QString resolvConf = QStringLiteral("/etc/resolv.conf");
    QString interfacesFolder = QStringLiteral("/sys/class/net");
    QString kioslaverc; // empty: ~/.config/kioslaverc (XDG_CONFIG_HOME)
    int dbusTimeoutMs = 3000;
    int toolTimeoutMs = 3000;
};

class NetworkInfoPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    explicit NetworkInfoPlugin(engine::BinaryMessenger *messenger, NetworkInfoSources sources = {},
                               QObject *parent = nullptr);
    ~NetworkInfoPlugin() override;

    // The answers themselves (nothing: not implemented here). Public for the tests.
    QCoro::Task<std::optional<QVariant>> currentNetwork();
    QCoro::Task<std::optional<QVariant>> accessPoints();
    QCoro::Task<QVariant> dnsServers();
    QCoro::Task<QVariant> reroute();

private:
    void answer(QCoro::Task<std::optional<QVariant>> task, engine::MethodResult result);

    NetworkInfoSources m_sources;
    engine::MethodChannel m_wifi;
    engine::MethodChannel m_reroute;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavNetworkInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
