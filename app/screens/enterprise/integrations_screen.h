#pragma once
// The Integrations page: the backend's catalogue of outside-service integrations, connected ones
// first; connect one from its card or sheet, disconnect one from its sheet after a confirmation.
// Its state lives in an IntegrationsProvider of its own, dropped when the page closes.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class IntegrationsProvider;
struct Integration;

class IntegrationsScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit IntegrationsScreen(QWidget *parent = nullptr);

    IntegrationsProvider &provider() { return *m_provider; }
    void showIntegration(const Integration &integration);
    void confirmDisconnect(const QString &integrationId);

protected:
    void render() override;

private:
    QWidget *integrationCard(const Integration &integration);
    void connectIntegration(const QString &id);
    void reload();

    IntegrationsProvider *m_provider;
};

} // namespace kav::app
