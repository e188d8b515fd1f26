#pragma once
// The enterprise overview page: the organisation's counters in four sections (Zero Trust, device
// management, SIEM, compliance). It owns its holder and loads on every opening; a backend without the
// enterprise feature shows every counter as a dash, any other failure an error view with Retry. The
// counters reload from the header's Refresh, and by pulling the page down past its top (or F5,
// Ctrl+R) while they show.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class EnterpriseOverviewProvider;
class PullToRefresh;

class EnterpriseOverviewScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit EnterpriseOverviewScreen(QWidget *parent = nullptr);

    EnterpriseOverviewProvider &provider() const { return *m_provider; }

protected:
    void render() override;

private:
    void load();

    EnterpriseOverviewProvider *m_provider;
    PullToRefresh *m_pull = nullptr;
};

} // namespace kav::app
