#pragma once
// A snapshot of the realtime link's health, for the dashboard.
#include "platform/connectivity_source.h"
#include "services/realtime/websocket_state.h"

#include <QDateTime>
#include <QJsonObject>

#include <optional>

namespace kav::app {

struct ConnectionHealth {
    bool isConnected = false;
    WebSocketState state = WebSocketState::disconnected;
    bool hasNetwork = false;
    ConnectivityResults connectivityResults;
    std::optional<QDateTime> lastHealthCheck;
    qint64 eventsReceived = 0;
    std::optional<QDateTime> lastEventTime;

    // The first connectivity type, or none for an empty list.
    std::optional<ConnectivityType> networkType() const;
    // "WiFi", "Mobile", "Ethernet", "VPN", "Bluetooth", "Satellite", "Other"; "None" for none or no entry.
    QString networkTypeText() const;

    // {"is_connected", "state", "has_network", "network_type", "last_health_check", "events_received",
    //  "last_event_time"}; absent values are null.
    QJsonObject toJson() const;
};

} // namespace kav::app
