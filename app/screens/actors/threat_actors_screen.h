#pragma once
// The threat actors page: the backend's actor profiles, narrowed by a category chip and a name or
// alias search, each with a details sheet. It owns its holder and loads one page when opened.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class ThreatActorsProvider;
struct ThreatActor;

class ThreatActorsScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ThreatActorsScreen(QWidget *parent = nullptr);

    ThreatActorsProvider &provider() const { return *m_provider; }
    void showActor(const ThreatActor &actor);
    void showSearchDialog();

protected:
    void render() override;

private:
    void load();
    QWidget *actorCard(const ThreatActor &actor);

    ThreatActorsProvider *m_provider;
};

} // namespace kav::app
