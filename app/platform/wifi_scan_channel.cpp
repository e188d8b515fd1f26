#include "platform/wifi_scan_channel.h"

#include "platform/platform_reply.h"

namespace kav::app {

QCoro::Task<QList<QVariantMap>> WifiScanChannel::scanWifiNetworks()
{
    const QString method = QStringLiteral("scanWifiNetworks");
    const QVariant reply = co_await platform::channel(kName).invokeMethod(method);
    QList<QVariantMap> accessPoints;
    if (reply.isNull())
        co_return accessPoints;
    if (reply.typeId() != QMetaType::QVariantList)
        throw WifiScanReplyError("scanWifiNetworks: the native side answered something other than a list");
    for (const QVariant &element : reply.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            throw WifiScanReplyError("scanWifiNetworks: an access point that is not a record");
        accessPoints << element.toMap();
    }
    co_return accessPoints;
}

} // namespace kav::app
