#pragma once
// The threat-intelligence sources the backend collects from, by category, with each source's state,
// size, fetch interval and last fetch; a switch per source and the Add Source dialog. Opened from the
// Intelligence Core page's header; it owns its provider.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class IntelSourcesProvider;
struct IntelSource;

class IntelligenceSourcesScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit IntelligenceSourcesScreen(QWidget *parent = nullptr);

    IntelSourcesProvider &provider() const { return *m_provider; }
    void showAddSource();
    void toggle(const IntelSource &source, bool enabled);

protected:
    void render() override;

private:
    QWidget *sourceCard(const IntelSource &source);

    IntelSourcesProvider *m_provider;
    QWidget *m_refresh = nullptr;
};

} // namespace kav::app
