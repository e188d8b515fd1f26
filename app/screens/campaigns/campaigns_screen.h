#pragma once
// The threat campaigns page: the active and the critical campaigns, a statistics card and every
// loaded campaign (History), each with a details sheet. It owns its holder and loads one page when
// opened; the header's filter toggles between active campaigns only and all of them.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class CampaignsProvider;
struct Campaign;

class CampaignsScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit CampaignsScreen(QWidget *parent = nullptr);

    CampaignsProvider &provider() const { return *m_provider; }
    void showCampaign(const Campaign &campaign);

protected:
    void render() override;

private:
    void load();
    void toggle();
    void renderList(Column &column, const QList<Campaign> &campaigns);
    void renderStats(Column &column);
    QWidget *campaignCard(const Campaign &campaign);

    CampaignsProvider *m_provider;
    QWidget *m_activeOnly = nullptr;
    QWidget *m_all = nullptr;
};

} // namespace kav::app
