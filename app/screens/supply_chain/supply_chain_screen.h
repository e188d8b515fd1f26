#pragma once
// The supply-chain page: the libraries of other makers inside the user's apps, as known
// vulnerabilities (CVEs), trackers by category and all libraries by category, under a summary header,
// with the title bar's control that starts a full app scan and a search that narrows each tab. It
// reads the application's SupplyChainProvider, renders again on every change and initialises the
// provider on every opening. Until an app was scanned the tabs say why nothing was (on this system the
// apps cannot be scanned), never "no vulnerabilities" or a summary of zeros.
#include "presentation/kit/feature_screen.h"

class QVBoxLayout;

namespace kav::app {

class SupplyChainProvider;

class SupplyChainScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit SupplyChainScreen(SupplyChainProvider &provider, QWidget *parent = nullptr);

    // Medium haptic feedback, then a full app scan unless one runs.
    void startScan();

    // "1 critical vulnerability alert", "5 critical vulnerability alerts".
    static QString alertBannerText(int alerts);

protected:
    void render() override;

private:
    void renderHeader();
    void renderCves(Column &column);
    void renderTrackers(Column &column);
    void renderLibraries(Column &column);

    SupplyChainProvider &m_provider;
    QVBoxLayout *m_header = nullptr;
};

} // namespace kav::app
