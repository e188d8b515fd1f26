#include "services/realtime/websocket_state.h"

namespace kav::app {

QString webSocketStateName(WebSocketState state)
{
    switch (state) {
    case WebSocketState::disconnected:
        return QStringLiteral("disconnected");
    case WebSocketState::connecting:
        return QStringLiteral("connecting");
    case WebSocketState::connected:
        return QStringLiteral("connected");
    case WebSocketState::reconnecting:
        return QStringLiteral("reconnecting");
    case WebSocketState::error:
        return QStringLiteral("error");
    }
    return QStringLiteral("error");
}

} // namespace kav::app
