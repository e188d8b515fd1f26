#pragma once
// The dashboard's recent-alerts card and its live threat feed card. Both are built once from plain
// inputs and only call the actions they are given.
#include "models/api/dashboard_models.h"
#include "presentation/widgets/glass_card.h"
#include "services/realtime/threat_event.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kav::app {

// How many alerts and live events the cards list at most.
inline constexpr int kShownAlerts = 5;
inline constexpr int kShownEvents = 10;

// The number of alerts not read yet (all of them, not only the shown ones).
qsizetype unreadAlertCount(const QList<RecentAlert> &alerts);
// "danger_circle" for critical, "danger_triangle" for high, "info_circle" otherwise.
QString alertSeverityIcon(SeverityLevel level);

class RecentAlertsWidget : public GlassCard {
    Q_OBJECT
public:
    // `alerts` is none when they could not be loaded: the card says so rather than "secure".
    RecentAlertsWidget(std::optional<QList<RecentAlert>> alerts, bool isLoading,
                       std::function<void(const QString &)> onAlertTap, QWidget *parent = nullptr);
};

class RealtimeEventsWidget : public GlassCard {
    Q_OBJECT
public:
    RealtimeEventsWidget(QList<ThreatEvent> events, bool isConnected, std::function<void()> onConnect,
                         QWidget *parent = nullptr);
};

} // namespace kav::app
