#pragma once
// The realtime link's state as a small pill (ConnectionIndicator) and as the connection sheet's card
// (ConnectionHealthCard), both built from a snapshot that they never update themselves.
#include "presentation/widgets/glass_card.h"
#include "services/realtime/connection_health.h"
#include "services/realtime/websocket_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kav::app {

class DashButton;

// "No network" without a network, else "Connected", "Connecting...", "Reconnecting...",
// "Connection error" or "Disconnected".
QString connectionStatusText(const ConnectionHealth &health);
// The health card's state icon: "danger_circle" on error, "refresh" while connecting or
// reconnecting, "cloud_storage" otherwise.
QString connectionStateIcon(WebSocketState state);

// An 8 x 8 dot whose opacity moves between 0.4 and 1.0 and back, one second each way, without end.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(const QColor &color, QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    double opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_opacity = 0.4;
    QVariantAnimation *m_animation;
};

// The compact pill: the state colour at 20 %, a dot (pulsing while connecting or reconnecting,
// glowing when connected) and a spinner or the state icon. It does not react to taps.
class ConnectionIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionIndicator(WebSocketState state, bool compact = true, QWidget *parent = nullptr);

    WebSocketState state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WebSocketState m_state;
};

class ConnectionHealthCard : public GlassCard {
    Q_OBJECT
public:
    ConnectionHealthCard(const ConnectionHealth &health, std::function<void()> onConnect,
                         std::function<void()> onDisconnect, QWidget *parent = nullptr);

    // The one action button: "Connect" while not connected, else "Disconnect".
    DashButton *actionButton() const { return m_action; }

private:
    DashButton *m_action = nullptr;
};

} // namespace kav::app
