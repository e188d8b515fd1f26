#pragma once
// The anti-theft console of this installation: how the backend sees the device (secure, lost or
// stolen, last seen, score, OS vulnerabilities), the health of the local agent, the remote actions
// (locate, lock, ring, wipe) with the commands recently issued, the anti-theft settings, the photos
// taken after failed unlocks, the reported locations and the SIM cards with their change events.
// Everything comes from the root DeviceSecurityProvider; the screen renders again on each change and
// asks the provider to initialise (or refresh) after its first turn.
#include "presentation/kit/feature_screen.h"

#include <QPointer>

namespace kav::app {

class DeviceSecurityProvider;
struct AntiTheftSettings;
struct DeviceLocation;
struct SIMChangeEvent;
struct SIMInfo;

class DeviceSecurityScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit DeviceSecurityScreen(DeviceSecurityProvider &provider, QWidget *parent = nullptr);

    // The screen over the root's provider, built once the page sits below the root (the drawer's entry).
    static QWidget *createPage();

    // The dialogs, opened as the controls open them (tests drive them too).
    void showMarkDialog(bool stolen);
    void showLockDialog();
    void showWipeDialog();
    void showEnableWipeDialog();
    void showSelfiesDialog();
    // The agent's status lines (location, SIM, background, last error).
    void showAgentDetails();

protected:
    void render() override;

private:
    void renderStatus(Column &column);
    void renderAntiTheft(Column &column);
    void renderLocation(Column &column);
    void renderSim(Column &column);
    QWidget *statusCard();
    QWidget *agentCard();
    QList<std::pair<QString, QString>> agentLines() const;
    QWidget *scoreCard();
    QWidget *quickActions();
    QWidget *settingsTile(const QString &title, const QString &subtitle, const QString &icon,
                          const QColor &colour, bool value, std::function<void(bool)> onChange);
    QWidget *locationCard(const DeviceLocation &location, bool current);
    QWidget *simCard(const SIMInfo &sim);
    QWidget *simEventCard(const SIMChangeEvent &event);
    void change(std::function<void(AntiTheftSettings &)> edit);
    void run(std::function<QCoro::Task<>(DeviceSecurityProvider &)> action, const char *what);
    // A dialog with a text field: `confirmed` gets the text; `accept` says whether it may close.
    void showFieldDialog(const QString &title, const QString &lead, const QString &prompt,
                         const QString &hint, const QString &confirmLabel, Ink confirmInk,
                         std::function<bool(const QString &)> accept,
                         std::function<void(const QString &)> confirmed, const QString &routeName);

    DeviceSecurityProvider &m_provider;
    QPointer<QWidget> m_recover;
};

} // namespace kav::app
