#pragma once
// Identity protection: the protection score with its grade, quick figures, the self-reported credit
// freezes with links to the bureaus' own freeze pages and the recommendations (Overview); the watched
// identifiers grouped by kind (Assets); the alerts, active ones first (Alerts). A failed load or scan
// is shown with its reason and a retry, never as an empty clean list. Reads the application's
// IdentityProtectionProvider, which it initialises at every opening.
#include "models/exposure/identity_records.h"
#include "presentation/kit/feature_screen.h"

#include <QUrl>

#include <functional>

namespace kav::app {

class IdentityProtectionProvider;

class IdentityProtectionScreen : public FeatureScreen {
    Q_OBJECT
public:
    // Opens a web address; answers false when the desktop could not (the platform's URL launcher by
    // default).
    using OpenUrl = std::function<QCoro::Task<bool>(QUrl url)>;

    explicit IdentityProtectionScreen(IdentityProtectionProvider &provider, OpenUrl openUrl = {},
                                      QWidget *parent = nullptr);

    static QWidget *createPage();

    void showAddAssetSheet();
    void confirmRemoval(const identity::MonitoredAsset &asset);
    // Opens the bureau's official freeze page in the browser; a failure is told in a snack bar.
    QCoro::Task<> openOfficialFreezePage(identity::CreditBureau bureau);

protected:
    void render() override;

private:
    void renderOverview(Column &column);
    void renderAssets(Column &column);
    void renderAlerts(Column &column);
    QWidget *scoreCard();
    QWidget *quickStats();
    QWidget *freezeCard();
    QWidget *assetCard(const identity::MonitoredAsset &asset);
    QWidget *alertCard(const identity::IdentityAlert &alert);
    // The state shown in place of a tab's content, or nullptr when the tab shows its content.
    QWidget *blockingState();

    IdentityProtectionProvider &m_provider;
    OpenUrl m_openUrl;
    QWidget *m_actionHolder = nullptr;
    QWidget *m_action = nullptr;
    bool m_showsSpinner = false;
};

} // namespace kav::app
