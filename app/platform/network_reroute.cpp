#include "platform/network_reroute.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {

QStringList texts(const QVariant &value, const QString &method)
{
    QStringList list;
    for (const QVariant &item : platform::expectList(value, method))
        list << platform::expectString(item, method);
    return list;
}

} // namespace

QCoro::Task<NetworkReroute> NetworkRerouteChannel::getReroute()
{
    const QString method = QStringLiteral("getReroute");
    const QVariant reply = co_await platform::channel(kName).invokeMethod(method);
    const QVariantMap answer = platform::expectMap(reply, method);
    NetworkReroute reroute;
    reroute.tunnels = texts(answer.value(QStringLiteral("tunnels"), QVariantList()), method);
    if (answer.contains(QStringLiteral("vpnConnections")))
        reroute.vpnConnections = texts(answer.value(QStringLiteral("vpnConnections")), method);
    for (const QVariant &item :
         platform::expectList(answer.value(QStringLiteral("proxies"), QVariantList()), method)) {
        const QVariantMap proxy = platform::expectMap(item, method);
        reroute.proxies << DesktopProxySetting{
            platform::expectString(proxy.value(QStringLiteral("source")), method),
            platform::expectString(proxy.value(QStringLiteral("value")), method)};
    }
    co_return reroute;
}

} // namespace kav::app
