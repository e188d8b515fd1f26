#pragma once
// The dashboard's threat-intelligence card: threats blocked today and this week, indicator counts of
// the three top severities, and a warning when active campaigns target the device. The whole card
// is one button.
#include "models/api/dashboard_models.h"
#include "presentation/widgets/glass_card.h"

#include <QString>

#include <functional>
#include <optional>

namespace kav::app {

// "1 active threat targeting your device", "3 active threats targeting your device".
QString campaignWarningText(qint64 count);

class ThreatStatsCard : public GlassCard {
    Q_OBJECT
public:
    ThreatStatsCard(std::optional<ThreatStats> stats, std::optional<ThreatOverview> threats, bool isLoading,
                    std::function<void()> onTap, QWidget *parent = nullptr);
};

} // namespace kav::app
