#include "services/security/vpn_proxy_detector.h"

#include "platform/network_reroute.h"
#include "platform/system_channel.h"

#include <kavengine/channels.h>

#include <QDebug>
#include <QProcessEnvironment>
#include <QSet>
#include <QUrl>

#include <algorithm>

namespace kav::app {
namespace {

const char *const kProxyVariables[] = {"HTTPS_PROXY", "https_proxy", "ALL_PROXY",
                                       "all_proxy",   "HTTP_PROXY",  "http_proxy"};

QString lower(const QVariant &value)
{
    return value.toString().toLower();
}

bool isNetworkFinding(const QVariantMap &finding)
{
    return lower(finding.value(QStringLiteral("type"))) == QLatin1String("network");
}

QString couldNotRun(const SystemChannelError &error)
{
    const QString reason = error.message().isEmpty() ? error.code() : error.message();
    return QStringLiteral("The on-device scan could not run: ") + reason + u'.';
}

// The value with any "user:pass@" before its host cut out.
QString withoutCredentials(const QString &value)
{
    const qsizetype scheme = value.indexOf(QLatin1String("://"));
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    qsizetype end = value.size();
    for (const QChar stop : {u'/', u'?', u'#'}) {
        const qsizetype at = value.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    const qsizetype at = value.lastIndexOf(u'@', end - 1);
    if (at < start)
        return value;
    return value.left(start) + value.mid(at + 1);
}

} // namespace

size_t qHash(const InstalledVpnApp &app, size_t seed)
{
    return qHashMulti(seed, app.packageName, app.appName, app.isNexwal);
}

QList<InstalledVpnApp> VpnProxyStatus::otherVpnApps() const
{
    QList<InstalledVpnApp> others;
    for (const InstalledVpnApp &app : installedVpnApps)
        if (!app.isNexwal)
            others << app;
    return others;
}

bool VpnProxyStatus::nexwalInstalled() const
{
    return std::any_of(installedVpnApps.cbegin(), installedVpnApps.cend(),
                       [](const InstalledVpnApp &app) { return app.isNexwal; });
}

VpnProxyDetector::VpnProxyDetector(DetectorPlatform platform, QHash<QString, QString> environment)
    : m_platform(platform), m_environment(std::move(environment))
{
}

DetectorPlatform VpnProxyDetector::currentPlatform()
{
#if defined(Q_OS_ANDROID)
    return DetectorPlatform::android;
#elif defined(Q_OS_IOS)
    return DetectorPlatform::ios;
#elif defined(Q_OS_WIN)
    return DetectorPlatform::windows;
#elif defined(Q_OS_MACOS)
    return DetectorPlatform::macos;
#elif defined(Q_OS_LINUX)
    return DetectorPlatform::gnuLinux;
#else
    return DetectorPlatform::other;
#endif
}

QHash<QString, QString> VpnProxyDetector::processEnvironment()
{
    QHash<QString, QString> environment;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString &name : process.keys())
        environment.insert(name, process.value(name));
    return environment;
}

const QStringList &VpnProxyDetector::knownVpnPackages()
{
    static const QStringList packages{
        "com.nordvpn.android",
        "com.expressvpn.vpn",
        "com.surfshark.vpnclient.android",
        "ch.protonvpn.android",
        "com.cloudflare.onedotonedotonedotone",
        "com.wireguard.android",
        "net.mullvad.mullvadvpn",
        "com.windscribe.vpn",
        "com.tunnelbear.android.tunnelbear",
        "com.privateinternetaccess.android",
        "de.mobileconcepts.cyberghost",
        "com.anchorfree.hotspotshield",
        "hotspotshield.android.vpn",
        "com.atlasvpn.android",
        "com.ixolit.ipvanish",
        "com.avira.vpn",
        "com.avast.android.vpn",
        "com.hidemyass.hidemyassprovpn",
        "com.privatix.android",
        "org.torproject.android",
    };
    return packages;
}

QCoro::Task<VpnProxyStatus> VpnProxyDetector::detect() const
{
    switch (m_platform) {
    case DetectorPlatform::android:
        co_return co_await detectAndroid();
    case DetectorPlatform::ios:
        co_return co_await detectIos();
    case DetectorPlatform::gnuLinux:
        co_return co_await detectLinux();
    case DetectorPlatform::macos:
    case DetectorPlatform::windows:
        co_return detectDesktop();
    case DetectorPlatform::other:
        break;
    }
    co_return unavailable(QStringLiteral("This device"));
}

VpnProxyStatus VpnProxyDetector::detectDesktop() const
{
    VpnProxyStatus status;
    std::tie(status.proxyHost, status.proxy) =
        proxyFromEnvironment(m_environment, m_platform == DetectorPlatform::windows);
    if (status.proxy == TriState::yes)
        status.proxySource = QStringLiteral("environment");
    status.tunnel = TriState::unknown;
    status.verdict = verdictFor(status.tunnel, status.proxy);
    status.deviceLabel = QStringLiteral("This PC");
    status.limitations = {
        QStringLiteral("Desktop VPN-tunnel detection needs a system helper that isn’t wired up yet."),
        QStringLiteral("The proxy check reads environment variables; a proxy set only in system network "
                       "settings may not show up here.")};
    return status;
}

QCoro::Task<VpnProxyStatus> VpnProxyDetector::detectLinux() const
{
    VpnProxyStatus status = detectDesktop();
    NetworkReroute reroute;
    try {
        reroute = co_await NetworkRerouteChannel::getReroute();
    } catch (const engine::MissingPluginException &) {
        co_return status; // no Linux network plug-in: the environment alone, as on any desktop
    } catch (const engine::PlatformException &error) {
        qDebug().noquote() << QStringLiteral("Hidden VPN check: the network plug-in failed: ") + error.code();
        co_return status;
    }
    status.tunnelNames = reroute.tunnels + reroute.vpnConnections.value_or(QStringList());
    status.tunnel = status.tunnelNames.isEmpty() ? TriState::no : TriState::yes;
    if (status.proxy != TriState::yes && !reroute.proxies.isEmpty()) {
        status.proxy = TriState::yes;
        status.proxySource = reroute.proxies.constFirst().source;
        status.proxyHost = prettyProxyHost(reroute.proxies.constFirst().value);
    }
    status.verdict = verdictFor(status.tunnel, status.proxy);
    status.limitations.clear();
    if (!reroute.vpnConnections)
        status.limitations << QStringLiteral(
            "NetworkManager isn’t running, so only tunnel interfaces (tun, tap, wg, ppp, ipsec) are "
            "checked; an IPsec VPN without an interface of its own won’t show up.");
    status.limitations << QStringLiteral(
        "The proxy check reads environment variables and the GNOME and KDE proxy settings; a proxy set "
        "inside one application (such as a browser’s own setting) isn’t visible here.");
    co_return status;
}

QCoro::Task<VpnProxyStatus> VpnProxyDetector::detectAndroid() const
{
    const QString label = QStringLiteral("This phone");
    QList<QVariantMap> threats;
    QList<QVariantMap> apps;
    try {
        threats = co_await SystemChannel::runScan(NativeScan::network);
        apps = co_await SystemChannel::getInstalledApps();
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::missingHandler)
            co_return unavailable(label, QStringLiteral("The on-device scan engine is not part of this build "
                                                        "(native channel \"%1\" is not registered).")
                                             .arg(QString::fromLatin1(SystemChannel::kName)));
        co_return unavailable(label, couldNotRun(error));
    }
    VpnProxyStatus status;
    status.tunnel = tunnelFromThreats(threats);
    status.installedVpnApps = classifyInstalledVpnApps(apps);
    status.proxy = TriState::unknown;
    status.verdict = verdictFor(status.tunnel, status.proxy);
    status.deviceLabel = label;
    status.limitations = {
        QStringLiteral("Android does not let an app read the system HTTP-proxy setting, so a "
                       "proxy can’t be confirmed here."),
        QStringLiteral("Android never tells an app which VPN app owns an active tunnel.")};
    co_return status;
}

QCoro::Task<VpnProxyStatus> VpnProxyDetector::detectIos() const
{
    const QString label = QStringLiteral("This iPhone");
    QList<QVariantMap> threats;
    try {
        threats = co_await SystemChannel::runScan(NativeScan::network);
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::missingHandler)
            co_return unavailable(label,
                                  QStringLiteral("The on-device scan engine is not part of this build."));
        co_return unavailable(label, couldNotRun(error));
    }
    VpnProxyStatus status;
    std::tie(status.proxyHost, status.proxy) = proxyFromThreats(threats);
    status.tunnel = TriState::unknown;
    status.verdict = verdictFor(status.tunnel, status.proxy);
    status.deviceLabel = label;
    status.limitations = {
        QStringLiteral("iOS can’t confirm an active VPN tunnel from inside the app."),
        QStringLiteral("iOS can’t name which app owns a VPN or proxy."),
        QStringLiteral(
            "Only a plain HTTP proxy is visible; encrypted (HTTPS) or auto-config (PAC) proxies can’t "
            "be checked.")};
    co_return status;
}

VpnProxyStatus VpnProxyDetector::unavailable(const QString &deviceLabel, std::optional<QString> error)
{
    VpnProxyStatus status;
    status.verdict = RerouteVerdict::unavailable;
    status.deviceLabel = deviceLabel;
    status.limitations = {QStringLiteral("Hidden VPN & proxy detection isn’t available on this device.")};
    status.error = std::move(error);
    return status;
}

QCoro::Task<bool> VpnProxyDetector::openSystemVpnSettings() const
{
    if (m_platform == DetectorPlatform::windows)
        co_return false;
    try {
        co_return co_await SystemChannel::openVpnSettings();
    } catch (const SystemChannelError &) {
        co_return false;
    }
}

ProxySignal VpnProxyDetector::proxyFromEnvironment(const QHash<QString, QString> &environment,
                                                   bool namesIgnoreCase)
{
    const auto lookup = [&](const QString &name) -> QString {
        if (const auto it = environment.constFind(name); it != environment.cend())
            return *it;
        if (namesIgnoreCase) {
            for (auto it = environment.cbegin(); it != environment.cend(); ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    return it.value();
        }
        return {};
    };
    for (const char *name : kProxyVariables) {
        const QString value = lookup(QString::fromLatin1(name)).trimmed();
        if (!value.isEmpty())
            return {prettyProxyHost(value), TriState::yes};
    }
    return {std::nullopt, TriState::no};
}

QString VpnProxyDetector::prettyProxyHost(const QString &value)
{
    const QString trimmed = value.trimmed();
    const QString text =
        trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return withoutCredentials(trimmed);
    const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
    const int port = url.port();
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("http")    ? 80
                            : scheme == QLatin1String("https") ? 443
                                                               : -1;
    if (port < 0 || port == defaultPort)
        return host;
    return host + u':' + QString::number(port);
}

ProxySignal VpnProxyDetector::proxyFromThreats(const QList<QVariantMap> &threats)
{
    for (const QVariantMap &finding : threats) {
        if (!isNetworkFinding(finding))
            continue;
        const bool proxy =
            lower(finding.value(QStringLiteral("id"))).startsWith(QLatin1String("net_proxy")) ||
            lower(finding.value(QStringLiteral("name"))).contains(QLatin1String("proxy"));
        if (!proxy)
            continue;
        const QVariant metadata = finding.value(QStringLiteral("metadata"));
        if (metadata.typeId() == QMetaType::QVariantMap) {
            const QString host = metadata.toMap().value(QStringLiteral("proxy_host")).toString();
            if (!host.isEmpty())
                return {host, TriState::yes};
        }
        const QString path = finding.value(QStringLiteral("path")).toString();
        if (!path.isEmpty())
            return {path, TriState::yes};
        return {std::nullopt, TriState::yes};
    }
    return {std::nullopt, TriState::no};
}

TriState VpnProxyDetector::tunnelFromThreats(const QList<QVariantMap> &threats)
{
    for (const QVariantMap &finding : threats) {
        if (!isNetworkFinding(finding))
            continue;
        if (finding.value(QStringLiteral("path")).toString().toUpper() == QLatin1String("VPN") ||
            lower(finding.value(QStringLiteral("name"))).contains(QLatin1String("vpn")))
            return TriState::yes;
    }
    return TriState::no;
}

QList<InstalledVpnApp> VpnProxyDetector::classifyInstalledVpnApps(const QList<QVariantMap> &apps)
{
    static const QSet<QString> known(knownVpnPackages().cbegin(), knownVpnPackages().cend());
    QSet<QString> seen;
    QList<InstalledVpnApp> result;
    for (const QVariantMap &app : apps) {
        const QString package = app.value(QStringLiteral("packageName")).toString();
        if (package.isEmpty() || seen.contains(package))
            continue;
        seen.insert(package);
        const QVariant name = app.value(QStringLiteral("appName"));
        const QString appName = name.isNull() ? package : name.toString();
        const bool isNexwal = package.startsWith(QLatin1String("com.nexwal."));
        if (isNexwal || known.contains(package) || package.toLower().contains(QLatin1String("vpn")) ||
            appName.toLower().contains(QLatin1String("vpn")))
            result << InstalledVpnApp{package, appName, isNexwal};
    }
    std::stable_sort(result.begin(), result.end(), [](const InstalledVpnApp &a, const InstalledVpnApp &b) {
        if (a.isNexwal != b.isNexwal)
            return a.isNexwal;
        return a.appName.toLower() < b.appName.toLower();
    });
    return result;
}

RerouteVerdict VpnProxyDetector::verdictFor(TriState tunnel, TriState proxy)
{
    if (tunnel == TriState::yes || proxy == TriState::yes)
        return RerouteVerdict::active;
    if (tunnel == TriState::unknown && proxy == TriState::unknown)
        return RerouteVerdict::unavailable;
    if (tunnel == TriState::unknown || proxy == TriState::unknown)
        return RerouteVerdict::inconclusive;
    return RerouteVerdict::clear;
}

} // namespace kav::app
