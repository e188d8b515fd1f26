#include "network_info/network_info_plugin.h"

#include "network_info/linux_net_text.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroProcess>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>

#include <sys/socket.h>

namespace kav::plugins {

namespace {

const QString kNmService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kNmPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kNmDeviceInterface = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kNmWirelessInterface = QStringLiteral("org.freedesktop.NetworkManager.Device.Wireless");
const QString kNmAccessPointInterface = QStringLiteral("org.freedesktop.NetworkManager.AccessPoint");
const QString kNmActiveInterface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kResolvedService = QStringLiteral("org.freedesktop.resolve1");
const QString kResolvedPath = QStringLiteral("/org/freedesktop/resolve1");
const QString kResolvedManager = QStringLiteral("org.freedesktop.resolve1.Manager");
constexpr unsigned kDeviceTypeWifi = 2;

// All properties of one object's interface; nothing when the service does not answer.
QCoro::Task<std::optional<QVariantMap>> properties(QDBusConnection bus, QString service, QString path,
                                                   QString interface, int timeoutMs)
{
    if (!bus.isConnected())
        co_return std::nullopt;
    QDBusMessage message = QDBusMessage::createMethodCall(
        service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    message << interface;
    const QDBusMessage reply = co_await bus.asyncCall(message, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    const QVariant first = reply.arguments().constFirst();
    if (!first.canConvert<QDBusArgument>())
        co_return std::nullopt;
    co_return qdbus_cast<QVariantMap>(first.value<QDBusArgument>());
}

QList<QDBusObjectPath> objectPaths(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QList<QDBusObjectPath>>(value.value<QDBusArgument>());
    return value.value<QList<QDBusObjectPath>>();
}

bool isObject(const QDBusObjectPath &path)
{
    return !path.path().isEmpty() && path.path() != QLatin1String("/");
}

// One access point as the Wi-Fi records carry it.
QVariantMap accessPointRecord(const QVariantMap &ap, bool connected)
{
    const QString ssid = QString::fromUtf8(ap.value(QStringLiteral("Ssid")).toByteArray());
    const auto flag = [&](const char *name) { return ap.value(QString::fromLatin1(name)).toUInt(); };
    return {{QStringLiteral("ssid"), ssid},
            {QStringLiteral("bssid"), ap.value(QStringLiteral("HwAddress")).toString().toLower()},
            {QStringLiteral("security"),
             linux_net::securityName(flag("Flags"), flag("WpaFlags"), flag("RsnFlags"))},
            {QStringLiteral("signal_strength"),
             linux_net::percentToDbm(ap.value(QStringLiteral("Strength")).toInt())},
            {QStringLiteral("frequency"), ap.value(QStringLiteral("Frequency")).toInt()},
            {QStringLiteral("is_connected"), connected},
            {QStringLiteral("is_hidden"), ssid.isEmpty()}};
}

struct WifiDevice {
    QDBusObjectPath activeAccessPoint;
    QList<QDBusObjectPath> accessPoints;
};

// NetworkManager's Wi-Fi devices; nothing when NetworkManager does not answer or knows no Wi-Fi
// device (a machine without Wi-Fi has no Wi-Fi component to report on).
QCoro::Task<std::optional<QList<WifiDevice>>> wifiDevices(const NetworkInfoSources &sources)
{
    const auto manager =
        co_await properties(sources.systemBus, kNmService, kNmPath,
                            QStringLiteral("org.freedesktop.NetworkManager"), sources.dbusTimeoutMs);
    if (!manager)
        co_return std::nullopt;
    QList<WifiDevice> devices;
    for (const QDBusObjectPath &path : objectPaths(manager->value(QStringLiteral("Devices")))) {
        const auto device = co_await properties(sources.systemBus, kNmService, path.path(),
                                                kNmDeviceInterface, sources.dbusTimeoutMs);
        if (!device || device->value(QStringLiteral("DeviceType")).toUInt() != kDeviceTypeWifi)
            continue;
        const auto wireless = co_await properties(sources.systemBus, kNmService, path.path(),
                                                  kNmWirelessInterface, sources.dbusTimeoutMs);
        if (!wireless)
            continue;
        devices << WifiDevice{wireless->value(QStringLiteral("ActiveAccessPoint")).value<QDBusObjectPath>(),
                              objectPaths(wireless->value(QStringLiteral("AccessPoints")))};
    }
    if (devices.isEmpty())
        co_return std::nullopt;
    co_return devices;
}

// The DNS servers systemd-resolved uses (global ones first, then each link's), each once; nothing
// when it does not answer.
QCoro::Task<std::optional<QStringList>> resolvedServers(const NetworkInfoSources &sources)
{
    const auto manager = co_await properties(sources.systemBus, kResolvedService, kResolvedPath,
                                             kResolvedManager, sources.dbusTimeoutMs);
    if (!manager)
        co_return std::nullopt;
    const QVariant dns = manager->value(QStringLiteral("DNS"));
    if (!dns.canConvert<QDBusArgument>())
        co_return std::nullopt;
    struct Entry {
        int link;
        QString address;
    };
    QList<Entry> entries;
    const QDBusArgument argument = dns.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        int link = 0;
        int family = 0;
        QByteArray bytes;
        argument.beginStructure();
        argument >> link >> family >> bytes;
        argument.endStructure();
        QHostAddress address;
        if (family == AF_INET && bytes.size() == 4)
            address.setAddress(quint32((quint8(bytes[0]) << 24) | (quint8(bytes[1]) << 16) |
                                       (quint8(bytes[2]) << 8) | quint8(bytes[3])));
        else if (family == AF_INET6 && bytes.size() == 16)
            address.setAddress(reinterpret_cast<const quint8 *>(bytes.constData()));
        if (!address.isNull())
            entries << Entry{link, address.toString()};
    }
    argument.endArray();
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return (a.link != 0) < (b.link != 0); });
    QStringList servers;
    for (const Entry &entry : entries)
        if (!servers.contains(entry.address))
            servers << entry.address;
    co_return servers;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Far larger than any real file of these kinds; a bound on what a damaged one can cost.
    return QString::fromUtf8(file.read(1 << 20));
}

// Interfaces that are up and named like a VPN tunnel's.
QStringList tunnelInterfaces(const QString &folder)
{
    QStringList tunnels;
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        if (!linux_net::isTunnelInterface(name))
            continue;
        // IFF_UP in the interface's flags; an unreadable value counts as up (it exists).
        bool ok = false;
        const uint flags =
            readText(folder + u'/' + name + QStringLiteral("/flags")).trimmed().toUInt(&ok, 16);
        if (!ok || (flags & 0x1))
            tunnels << name;
    }
    return tunnels;
}

// NetworkManager's active VPN and WireGuard connections by name; nothing when it does not answer.
QCoro::Task<std::optional<QStringList>> vpnConnections(const NetworkInfoSources &sources)
{
    const auto manager =
        co_await properties(sources.systemBus, kNmService, kNmPath,
                            QStringLiteral("org.freedesktop.NetworkManager"), sources.dbusTimeoutMs);
    if (!manager)
        co_return std::nullopt;
    QStringList names;
    for (const QDBusObjectPath &path : objectPaths(manager->value(QStringLiteral("ActiveConnections")))) {
        const auto active = co_await properties(sources.systemBus, kNmService, path.path(),
                                                kNmActiveInterface, sources.dbusTimeoutMs);
        if (!active)
            continue;
        const QString type = active->value(QStringLiteral("Type")).toString();
        if (active->value(QStringLiteral("Vpn")).toBool() || type == QLatin1String("vpn") ||
            type == QLatin1String("wireguard"))
            names << active->value(QStringLiteral("Id")).toString();
    }
    co_return names;
}

// One "gsettings get SCHEMA KEY" (no shell); nothing when it fails or takes too long.
QCoro::Task<std::optional<QString>> gsettings(QString program, QString schema, QString key, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // Built before the co_await: GCC 12 mishandles a braced list inside one.
    const QStringList arguments{QStringLiteral("get"), schema, key};
    co_await qCoro(process).start(program, arguments);
    if (process.state() == QProcess::NotRunning)
        co_return std::nullopt;
    const bool finished = co_await qCoro(process).waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        co_return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        co_return std::nullopt;
    co_return linux_net::gsettingsValue(QString::fromUtf8(process.readAllStandardOutput()));
}

// GNOME's proxy: a manual proxy as "host:port", an automatic configuration's address, or nothing.
QCoro::Task<std::optional<QString>> gnomeProxy(const NetworkInfoSources &sources)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty())
        co_return std::nullopt;
    const QString base = QStringLiteral("org.gnome.system.proxy");
    const auto mode = co_await gsettings(program, base, QStringLiteral("mode"), sources.toolTimeoutMs);
    if (mode == QLatin1String("auto")) {
        const auto url =
            co_await gsettings(program, base, QStringLiteral("autoconfig-url"), sources.toolTimeoutMs);
        co_return url && !url->isEmpty() ? *url : QStringLiteral("automatic");
    }
    if (mode != QLatin1String("manual"))
        co_return std::nullopt;
    const QStringList kinds{QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("socks")};
    for (const QString &kind : kinds) {
        const QString schema = base + u'.' + kind;
        const auto host = co_await gsettings(program, schema, QStringLiteral("host"), sources.toolTimeoutMs);
        if (!host || host->isEmpty())
            continue;
        const auto port = co_await gsettings(program, schema, QStringLiteral("port"), sources.toolTimeoutMs);
        co_return port && port->toInt() > 0 ? *host + u':' + *port : *host;
    }
    co_return std::nullopt;
}

// An answer that is always given (never "not implemented").
QCoro::Task<std::optional<QVariant>> always(QCoro::Task<QVariant> task)
{
    co_return co_await task;
}

QString kioslavercPath(const NetworkInfoSources &sources)
{
    if (!sources.kioslaverc.isEmpty())
        return sources.kioslaverc;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kioslaverc");
}

} // namespace

NetworkInfoPlugin::NetworkInfoPlugin(engine::BinaryMessenger *messenger, NetworkInfoSources sources,
                                     QObject *parent)
    : QObject(parent), m_sources(std::move(sources)), m_wifi(messenger, QString::fromLatin1(kWifiChannel)),
      m_reroute(messenger, QString::fromLatin1(kRerouteChannel))
{
    m_wifi.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"getCurrentNetwork")
            answer(currentNetwork(), std::move(result));
        else if (call.method == u"scanNetworks" || call.method == u"scanWifiNetworks")
            answer(accessPoints(), std::move(result));
        else if (call.method == u"getDnsServers")
            answer(always(dnsServers()), std::move(result));
        else
            result.notImplemented();
    });
    m_reroute.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"getReroute")
            answer(always(reroute()), std::move(result));
        else
            result.notImplemented();
    });
}

NetworkInfoPlugin::~NetworkInfoPlugin()
{
    *m_alive = false;
    m_wifi.setMethodCallHandler({});
    m_reroute.setMethodCallHandler({});
}

void NetworkInfoPlugin::answer(QCoro::Task<std::optional<QVariant>> task, engine::MethodResult result)
{
    [](QCoro::Task<std::optional<QVariant>> task, engine::MethodResult result,
       std::shared_ptr<bool> alive) -> QCoro::Task<> {
        std::optional<QVariant> value;
        try {
            value = co_await task;
        } catch (const std::exception &error) {
            result.error(QStringLiteral("ERROR"), QString::fromUtf8(error.what()));
            co_return;
        }
        if (!*alive || !value)
            result.notImplemented();
        else
            result.success(*value);
    }(std::move(task), std::move(result), m_alive);
}

QCoro::Task<std::optional<QVariant>> NetworkInfoPlugin::currentNetwork()
{
    const NetworkInfoSources sources = m_sources;
    const auto devices = co_await wifiDevices(sources);
    if (!devices)
        co_return std::nullopt;
    for (const WifiDevice &device : *devices) {
        if (!isObject(device.activeAccessPoint))
            continue;
        const auto ap = co_await properties(sources.systemBus, kNmService, device.activeAccessPoint.path(),
                                            kNmAccessPointInterface, sources.dbusTimeoutMs);
        if (ap)
            co_return QVariant(accessPointRecord(*ap, true));
    }
    co_return QVariant(); // not joined to a Wi-Fi network
}

QCoro::Task<std::optional<QVariant>> NetworkInfoPlugin::accessPoints()
{
    const NetworkInfoSources sources = m_sources;
    const auto devices = co_await wifiDevices(sources);
    if (!devices)
        co_return std::nullopt;
    QVariantList records;
    for (const WifiDevice &device : *devices) {
        for (const QDBusObjectPath &path : device.accessPoints) {
            const auto ap = co_await properties(sources.systemBus, kNmService, path.path(),
                                                kNmAccessPointInterface, sources.dbusTimeoutMs);
            if (ap)
                records << accessPointRecord(*ap, path == device.activeAccessPoint);
        }
    }
    co_return QVariant(records);
}

QCoro::Task<QVariant> NetworkInfoPlugin::dnsServers()
{
    const NetworkInfoSources sources = m_sources;
    const auto resolved = co_await resolvedServers(sources);
    const QStringList servers = resolved && !resolved->isEmpty()
                                    ? *resolved
                                    : linux_net::parseResolvConf(readText(sources.resolvConf));
    co_return servers.isEmpty() ? QVariant() : QVariant(servers);
}

QCoro::Task<QVariant> NetworkInfoPlugin::reroute()
{
    const NetworkInfoSources sources = m_sources;
    QVariantMap answer{{QStringLiteral("tunnels"), tunnelInterfaces(sources.interfacesFolder)}};
    if (const auto vpns = co_await vpnConnections(sources))
        answer.insert(QStringLiteral("vpnConnections"), *vpns);
    QVariantList proxies;
    if (const auto gnome = co_await gnomeProxy(sources))
        proxies << QVariantMap{{QStringLiteral("source"), QStringLiteral("GNOME")},
                               {QStringLiteral("value"), *gnome}};
    if (const auto kde = linux_net::kdeProxy(linux_net::parseKioslaverc(readText(kioslavercPath(sources)))))
        proxies << QVariantMap{{QStringLiteral("source"), QStringLiteral("KDE")},
                               {QStringLiteral("value"), *kde}};
    answer.insert(QStringLiteral("proxies"), proxies);
    co_return answer;
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavNetworkInfoPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::NetworkInfoPlugin>(registrar->messenger()));
}
