#pragma once
// The SIEM Integration page: what the backend reports about its SIEM path, read only: the
// connections with their event rates, the event forwarders and the alerts. Its state lives in a
// SiemProvider of its own, dropped when the page closes.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class SiemProvider;
struct SiemConnection;

class SiemIntegrationScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit SiemIntegrationScreen(QWidget *parent = nullptr);

    SiemProvider &provider() { return *m_provider; }
    void showConnection(const SiemConnection &connection);

protected:
    void render() override;

private:
    bool renderState(Column &column);
    void renderConnections(Column &column);
    void renderForwarders(Column &column);
    void renderAlerts(Column &column);
    void reload();

    SiemProvider *m_provider;
};

} // namespace kav::app
