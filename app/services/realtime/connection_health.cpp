#include "services/realtime/connection_health.h"

#include "core/iso_date_time.h"

namespace kav::app {

std::optional<ConnectivityType> ConnectionHealth::networkType() const
{
    if (connectivityResults.isEmpty())
        return std::nullopt;
    return connectivityResults.first();
}

QString ConnectionHealth::networkTypeText() const
{
    switch (networkType().value_or(ConnectivityType::none)) {
    case ConnectivityType::wifi:
        return QStringLiteral("WiFi");
    case ConnectivityType::mobile:
        return QStringLiteral("Mobile");
    case ConnectivityType::ethernet:
        return QStringLiteral("Ethernet");
    case ConnectivityType::vpn:
        return QStringLiteral("VPN");
    case ConnectivityType::bluetooth:
        return QStringLiteral("Bluetooth");
    case ConnectivityType::satellite:
        return QStringLiteral("Satellite");
    case ConnectivityType::other:
        return QStringLiteral("Other");
    case ConnectivityType::none:
        break;
    }
    return QStringLiteral("None");
}

QJsonObject ConnectionHealth::toJson() const
{
    const auto optionalTime = [](const std::optional<QDateTime> &time) {
        return time ? QJsonValue(toIsoString(*time)) : QJsonValue(QJsonValue::Null);
    };
    const auto type = networkType();
    return QJsonObject{
        {QLatin1String("is_connected"), isConnected},
        {QLatin1String("state"), webSocketStateName(state)},
        {QLatin1String("has_network"), hasNetwork},
        {QLatin1String("network_type"),
         type ? QJsonValue(connectivityTypeName(*type)) : QJsonValue(QJsonValue::Null)},
        {QLatin1String("last_health_check"), optionalTime(lastHealthCheck)},
        {QLatin1String("events_received"), eventsReceived},
        {QLatin1String("last_event_time"), optionalTime(lastEventTime)},
    };
}

} // namespace kav::app
