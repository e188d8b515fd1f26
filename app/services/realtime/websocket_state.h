#pragma once
// The states of the realtime stream's connection.
#include <QMetaType>
#include <QString>

namespace kav::app {

enum class WebSocketState { disconnected, connecting, connected, reconnecting, error };

// The state's name ("disconnected", "connecting", ...), its text form wherever one is shown or stored.
QString webSocketStateName(WebSocketState state);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::WebSocketState)
