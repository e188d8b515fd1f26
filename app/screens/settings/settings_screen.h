#pragma once
// The settings screens: the hub and its sub-screens for protection, scans, notifications, privacy,
// the server connection and the VPN hand-off. Every screen is a thin view over SettingsProvider:
// each control hands the provider a copy of the current record with one field changed, and the
// screen shows the provider's values again whenever it notifies. There is no save button.
#include "presentation/kit/feature_screen.h"
#include "presentation/navigation/navigator.h"
#include "services/vpn/nexwal_handoff_controller.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;

namespace kav::app {

class BrandButton;
class GlassPage;
class HourSelector;
class SettingsLinkTile;
class SettingsProvider;
class SettingsSwitchTile;
class StyledLabel;
class ThemeModeSelector;
struct ConfirmSheetArgs;

// The destructive confirmation sheet of the settings screens: `body` in the muted sheet text, a
// "Cancel" button and the red `confirmLabel` button. Completes with true only when confirmed.
QCoro::Task<bool> showDangerSheet(const QWidget *context, const QString &title, const QString &body,
                                  const QString &confirmLabel);

// Resets every setting and clears the preference store (SettingsProvider::resetAllSettings), awaited
// to its end; then shows `success` on `navigator`, or `failurePrefix` followed by the error.
QCoro::Task<> resetAndReport(QPointer<Navigator> navigator, SettingsProvider &settings, QString success,
                             QString failurePrefix);

// What a snack bar says before the error when a change of the settings could not be stored.
inline const QString kSettingsSaveFailure = QStringLiteral("Failed to save settings: ");

// The hub of every user setting, in titled sections. As the home shell's Settings tab (`embedded`)
// the list leaves room for the shell's header and tab bar; as a page it has its own header.
class SettingsScreen : public FeatureScreen {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *()>;
    // Pages of other parts of the application opened from the hub. Until one is set its tile is
    // shown without an action.
    static void setDesktopScannerSettingsPage(PageFactory factory);
    static void setDesktopPermissionsPage(PageFactory factory);

    // Insertion point of the account section (sign-in state, account security, sign-out): a builder
    // given the hub; its widget is placed first in the list. None is set until the account subsystem
    // is there; the hub then starts with the Appearance section.
    using AccountSectionBuilder = std::function<QWidget *(SettingsScreen &hub)>;
    static void setAccountSectionBuilder(AccountSectionBuilder builder);

    explicit SettingsScreen(SettingsProvider &settings, bool embedded = false, QWidget *parent = nullptr);

    // The hub as a page of its own for callers that have no state holders at hand (the feature
    // drawer): it finds SettingsProvider through the registry of the root it is pushed under.
    static QWidget *createStandalonePage();

    bool isEmbedded() const { return m_embedded; }
    SettingsProvider &settings() const { return m_settings; }
    // The hub's own page (its padding follows where it is shown).
    GlassPage *page() const { return m_page; }
    // The section headers' titles, top to bottom.
    QStringList sectionTitles() const;
    SettingsLinkTile *tile(const QString &title) const;
    SettingsSwitchTile *expertModeSwitch() const { return m_expert; }
    ThemeModeSelector *themeSelector() const { return m_theme; }

    // The confirmation and the reset itself; completes after the result snack bar was asked for.
    QCoro::Task<> confirmReset();

protected:
    void render() override;

private:
    void open(QWidget *page);

    SettingsProvider &m_settings;
    bool m_embedded;
    GlassPage *m_page = nullptr;
    QList<StyledLabel *> m_sectionTitles;
    QList<SettingsLinkTile *> m_tiles;
    SettingsSwitchTile *m_expert = nullptr;
    ThemeModeSelector *m_theme = nullptr;
};

// A settings sub-screen whose switches each show one flag of a settings record. It shows the
// provider's values again whenever the provider notifies.
class SettingsSwitchScreen : public FeatureScreen {
    Q_OBJECT
public:
    QList<SettingsSwitchTile *> switches() const { return m_switches; }
    // Stores a change: `change` runs one of the provider's updates. A write that fails is said in a
    // snack bar; the page then shows the provider's values again.
    void save(std::function<QCoro::Task<>(SettingsProvider &)> change, const char *what);

protected:
    SettingsSwitchScreen(SettingsProvider &settings, QWidget *parent);

    // Shows the provider's current values.
    void render() override = 0;
    // Shows the values now and after every change; the last step of a subclass's constructor.
    void followSettings();

    SettingsProvider &m_settings;
    QList<SettingsSwitchTile *> m_switches;
};

// The protection features on and off.
class ProtectionSettingsScreen : public SettingsSwitchScreen {
    Q_OBJECT
public:
    explicit ProtectionSettingsScreen(SettingsProvider &settings, QWidget *parent = nullptr);

private:
    void render() override;
};

// The automatic device scan, its frequency and the deep-scan flag.
class ScanSettingsScreen : public SettingsSwitchScreen {
    Q_OBJECT
public:
    explicit ScanSettingsScreen(SettingsProvider &settings, QWidget *parent = nullptr);

    QWidget *frequencyCard() const { return m_frequencyCard; }
    QComboBox *frequencyBox() const { return m_frequency; }

private:
    void render() override;

    QWidget *m_frequencyCard = nullptr;
    QWidget *m_frequencyGap = nullptr;
    QComboBox *m_frequency = nullptr;
};

// The notification switches and the quiet hours.
class NotificationSettingsScreen : public SettingsSwitchScreen {
    Q_OBJECT
public:
    explicit NotificationSettingsScreen(SettingsProvider &settings, QWidget *parent = nullptr);

    QWidget *quietHoursCard() const { return m_quietCard; }
    HourSelector *startSelector() const { return m_start; }
    HourSelector *endSelector() const { return m_end; }

    // Opens the time picker for the start (or end) hour and stores the chosen hour.
    QCoro::Task<> pickHour(bool start);

private:
    void render() override;

    QWidget *m_quietCard = nullptr;
    QWidget *m_quietGap = nullptr;
    HourSelector *m_start = nullptr;
    HourSelector *m_end = nullptr;
};

// The privacy switches and the deletion of all locally stored data.
class PrivacySettingsScreen : public SettingsSwitchScreen {
    Q_OBJECT
public:
    explicit PrivacySettingsScreen(SettingsProvider &settings, QWidget *parent = nullptr);

    SettingsLinkTile *exportTile() const { return m_export; }
    SettingsLinkTile *deleteTile() const { return m_delete; }

    QCoro::Task<> confirmDeleteAll();
    // Why "Biometric Lock" cannot be switched on here.
    static QString biometricUnavailableText();

private:
    void render() override;

    // Whether this system can verify the user (unknown until its check has answered).
    std::optional<bool> m_biometricAvailable;
    SettingsLinkTile *m_export = nullptr;
    SettingsLinkTile *m_delete = nullptr;
};

// The custom backend server, API key, time-out, live stream switch and the connection test. The
// server address is stored only when it is https, or http on a loopback host; otherwise the screen
// says why it refuses it.
class ApiSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ApiSettingsScreen(SettingsProvider &settings, QWidget *parent = nullptr);

    SettingsSwitchTile *customServerSwitch() const { return m_custom; }
    SettingsSwitchTile *webSocketSwitch() const { return m_webSocket; }
    QWidget *serverCards() const { return m_serverCards; }
    QLineEdit *urlField() const { return m_url; }
    QLineEdit *apiKeyField() const { return m_apiKey; }
    // The reason shown under the address field (empty while the address is accepted).
    QString urlProblemText() const;
    QComboBox *timeoutBox() const { return m_timeout; }
    BrandButton *testButton() const { return m_test; }

    QCoro::Task<> testConnection();

private:
    void refresh();
    void fillFields();
    void urlEdited(const QString &text);

    SettingsProvider &m_settings;
    SettingsSwitchTile *m_custom = nullptr;
    SettingsSwitchTile *m_webSocket = nullptr;
    QWidget *m_serverCards = nullptr;
    QLineEdit *m_url = nullptr;
    QLineEdit *m_apiKey = nullptr;
    StyledLabel *m_urlProblem = nullptr;
    QComboBox *m_timeout = nullptr;
    BrandButton *m_test = nullptr;
};

// Explains that the VPN tunnel comes from the Nexwal app and hands the user over to it.
class VpnSettingsScreen : public QWidget {
    Q_OBJECT
public:
    explicit VpnSettingsScreen(QWidget *parent = nullptr);
    // With the launcher functions the hand-off uses (tests).
    VpnSettingsScreen(NexwalHandoffController::LaunchFunction launch,
                      NexwalHandoffController::CanLaunchFunction canLaunch, QWidget *parent = nullptr);

    BrandButton *openButton() const { return m_open; }

    // One hand-off with a fresh controller, disposed afterwards.
    QCoro::Task<> openNexwal();

private:
    NexwalHandoffController::LaunchFunction m_launch;
    NexwalHandoffController::CanLaunchFunction m_canLaunch;
    BrandButton *m_open = nullptr;
};

} // namespace kav::app
