#pragma once
// The home panel's "LIVE TODAY" card. It shows the same fixed content in every state.
#include "presentation/widgets/glass_card.h"

namespace kav::app {

class LiveActivityCard : public GlassCard {
    Q_OBJECT
public:
    explicit LiveActivityCard(QWidget *parent = nullptr);
};

} // namespace kav::app
