#pragma once
// The dark-web monitor: check an e-mail address (Email) or a password (Password) for breaches, read
// the breach alerts (Alerts) and the counters with every monitored asset (Stats); add, pause, resume
// and remove monitored assets. Everything shown comes from the application's DarkWebProvider; the
// forms keep their text across renders.
#include "models/api/exposure_models.h"
#include "models/exposure/darkweb_models.h"
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class DarkWebProvider;
class EmailCheckInput;
class PasswordCheckInput;

class DarkWebScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit DarkWebScreen(DarkWebProvider &provider, QWidget *parent = nullptr);

    // A page that builds the screen over the registry's provider once it is placed.
    static QWidget *createPage();

    void showAddAssetSheet(darkweb::AssetType preselected = darkweb::AssetType::email);
    void showBreachDetails(const BreachInfo &breach);
    void showAssetBreaches(const darkweb::MonitoredAsset &asset, const QList<BreachInfo> &breaches);
    void confirmRemoval(const darkweb::MonitoredAsset &asset);

    // The recommendations of a breach's details, in order.
    static QStringList recommendations(const BreachInfo &breach);

protected:
    void render() override;

private:
    void renderEmail();
    void renderPassword();
    void renderAlerts(Column &column);
    void renderStats(Column &column);
    QWidget *assetList(const QList<darkweb::MonitoredAsset> &assets);
    void openAssetBreaches(const darkweb::MonitoredAsset &asset);

    DarkWebProvider &m_provider;
    EmailCheckInput *m_emailInput = nullptr;
    PasswordCheckInput *m_passwordInput = nullptr;
    QWidget *m_emailResults = nullptr;
    QWidget *m_passwordResults = nullptr;
};

} // namespace kav::app
