#pragma once
// The STIX/TAXII 2.1 page: the backend's TAXII servers, their collections and the STIX objects held
// in them, read only. Its state lives in a TaxiiProvider of its own, dropped when the page closes.
#include "models/api/secops_models.h"
#include "presentation/kit/feature_screen.h"
#include "providers/taxii_provider.h"

namespace kav::app {

class StixTaxiiScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit StixTaxiiScreen(QWidget *parent = nullptr);

    TaxiiProvider &provider() { return *m_provider; }
    void showServer(const TaxiiProvider::Server &server);
    void showObject(const TaxiiProvider::Object &object);

protected:
    void render() override;

private:
    bool renderState(Column &column);
    void renderServers(Column &column);
    void renderCollections(Column &column);
    void renderObjects(Column &column);
    void reload();

    TaxiiProvider *m_provider;
};

} // namespace kav::app
