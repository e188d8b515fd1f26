#pragma once
// Whether this device's traffic is being rerouted right now through a VPN tunnel or a proxy, and
// which installed VPN apps could be doing it. Reads only what an ordinary app may see: on the desktop
// the process environment's proxy variables, and on Linux also the network plug-in's tunnel
// interfaces, NetworkManager VPN connections and desktop proxy settings; on a phone the native scan engine's
// network findings and the installed apps over the system channel. Changes nothing and talks to no server.
// Proxy values are shown without their credentials and never logged.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kav::app {

enum class TriState { yes, no, unknown };
enum class RerouteVerdict { active, clear, inconclusive, unavailable };
// The platform the detector runs on.
enum class DetectorPlatform { android, ios, gnuLinux, macos, windows, other };

struct InstalledVpnApp {
    QString packageName;
    QString appName;
    bool isNexwal = false;
    bool operator==(const InstalledVpnApp &) const = default;
};
size_t qHash(const InstalledVpnApp &app, size_t seed = 0);

struct VpnProxyStatus {
    RerouteVerdict verdict = RerouteVerdict::unavailable;
    TriState tunnel = TriState::unknown;
    TriState proxy = TriState::unknown;
    std::optional<QString> proxyHost;
    // Where the proxy was found ("environment", "GNOME", "KDE"), when one was.
    std::optional<QString> proxySource;
    // The tunnels seen: interface names, then NetworkManager's VPN connection names.
    QStringList tunnelNames;
    QList<InstalledVpnApp> installedVpnApps;
    QString deviceLabel;
    QStringList limitations;
    std::optional<QString> error;

    QList<InstalledVpnApp> otherVpnApps() const;
    bool nexwalInstalled() const;
};

using ProxySignal = std::pair<std::optional<QString>, TriState>;

class VpnProxyDetector {
public:
    // The environment as name -> value (names compared ignoring case on Windows).
    VpnProxyDetector(DetectorPlatform platform, QHash<QString, QString> environment);

    static DetectorPlatform currentPlatform();
    static QHash<QString, QString> processEnvironment();

    // One detection; a missing native handler or a platform error gives an unavailable status.
    QCoro::Task<VpnProxyStatus> detect() const;
    // Opens the system's VPN settings; false where that cannot be done (always on Windows).
    QCoro::Task<bool> openSystemVpnSettings() const;

    static ProxySignal proxyFromEnvironment(const QHash<QString, QString> &environment,
                                            bool namesIgnoreCase = false);
    static ProxySignal proxyFromThreats(const QList<QVariantMap> &threats);
    static TriState tunnelFromThreats(const QList<QVariantMap> &threats);
    static QList<InstalledVpnApp> classifyInstalledVpnApps(const QList<QVariantMap> &apps);
    static RerouteVerdict verdictFor(TriState tunnel, TriState proxy);
    // The proxy's address for display: host, and the port unless it is the scheme's default; never
    // credentials, path or query.
    static QString prettyProxyHost(const QString &value);
    static const QStringList &knownVpnPackages();

private:
    VpnProxyStatus detectDesktop() const;
    QCoro::Task<VpnProxyStatus> detectLinux() const;
    QCoro::Task<VpnProxyStatus> detectAndroid() const;
    QCoro::Task<VpnProxyStatus> detectIos() const;
    static VpnProxyStatus unavailable(const QString &deviceLabel, std::optional<QString> error = {});

    DetectorPlatform m_platform;
    QHash<QString, QString> m_environment;
};

} // namespace kav::app
