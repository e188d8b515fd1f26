#pragma once
// The application-wide settings store: the five settings records, the theme mode, the app mode and
// the first-run flags, over the preference store. Screens read it and re-render on changed(); the
// settings screens change it by handing it a copy of a record with one field changed. Other features
// read several of its keys straight from the preference store (models/settings/settings_keys.h).
//
// Loading happens once: init() does its work the first time it is called, later calls return at
// once. A record replaced before the load has finished is kept: the load does not overwrite it, and
// init writes it once the stored values have been read.
#include "models/settings/app_mode.h"
#include "models/settings/settings_records.h"
#include "models/settings/theme_mode.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kav::app {

class KavandorApiClient;

class PreferenceStore;

// A value could not be written to the preference store, or the store could not be cleared.
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsProvider : public QObject {
    Q_OBJECT
public:
    explicit SettingsProvider(QObject *parent = nullptr);
    ~SettingsProvider() override;

    const ProtectionSettings &protectionSettings() const { return m_protection; }
    const NotificationSettings &notificationSettings() const { return m_notifications; }
    const PrivacySettings &privacySettings() const { return m_privacy; }
    const ScanSettings &scanSettings() const { return m_scan; }
    const ApiSettings &apiSettings() const { return m_api; }

    bool isLoading() const { return m_isLoading; }
    // The stored values have been read (or reading them failed and the defaults stay).
    bool isLoaded() const { return m_loadState == LoadState::Loaded; }
    // The values kept in the preference file have been read (or reading them failed and the defaults
    // stay); the ones kept in secure storage may still be loading. Enough to pick the first screen.
    bool plainValuesRead() const { return m_plainValuesRead; }
    ThemeMode themeMode() const { return m_themeMode; }
    AppMode appMode() const { return m_appMode; }
    bool isProMode() const { return m_appMode == AppMode::pro; }
    bool onboardingComplete() const { return m_onboardingComplete; }
    bool permissionsPrimed() const { return m_permissionsPrimed; }
    bool firstCheckDone() const { return m_firstCheckDone; }

    // Whether the daily automatic checkup is on, read when the returned lookup runs (so a probe built
    // once sees later changes). The lookup fails when this provider is gone.
    std::function<QCoro::Task<bool>()> autoScanEnabledLookup();

    // The custom backend address that the next start will use: the trimmed serverUrl when the custom
    // server is on and the address is https (or http on a loopback host); otherwise none.
    std::optional<QString> customServerUrl() const;
    // Why `text` cannot be the custom server address (a sentence for the user), or an empty text when
    // it can: https, or plain http only on a loopback host, and what the start accepts.
    static QString serverUrlProblem(const QString &text);

    // Loads everything once and pushes the notification switches into the notification service.
    // Never fails: a load failure keeps the defaults (or what was read before it) and is logged.
    QCoro::Task<> init();

    // Each replaces one record, notifies, then writes the record's keys; a failed write fails the
    // task (the record has changed already). Before the load the record is written by init instead.
    QCoro::Task<> updateProtection(ProtectionSettings settings);
    // Also pushes the switches into the notification service.
    QCoro::Task<> updateNotifications(NotificationSettings settings);
    // Also pushes hide-content into the notification service and the two switches into telemetry.
    QCoro::Task<> updatePrivacy(PrivacySettings settings);
    QCoro::Task<> updateScan(ScanSettings settings);
    // The API key, when the record has one, goes to secure storage; nothing else changes in the
    // running application.
    QCoro::Task<> updateApi(ApiSettings settings);

    // Whether the backend answers its health check; never fails (no answer is false).
    QCoro::Task<bool> testBackendConnection();
    // The client testBackendConnection asks (tests; not owned); nullptr means the process-wide one.
    void setApiClient(KavandorApiClient *client) { m_client = client; }

    // Unchanged values do nothing; otherwise keep, notify, then write.
    QCoro::Task<> setThemeMode(ThemeMode mode);
    QCoro::Task<> setAppMode(AppMode mode);
    QCoro::Task<> completeOnboarding();
    QCoro::Task<> completePriming();
    // Sets and stores the flag without notifying.
    QCoro::Task<> markFirstCheckDone();

    // Every record back to its defaults (notified at once), then every key of the preference store
    // removed and the API key deleted from secure storage. Completes when all of it is done; a
    // failure fails the task. Theme, app mode and the first-run flags keep their values in memory.
    QCoro::Task<> resetAllSettings();

Q_SIGNALS:
    void changed();

private:
    enum class LoadState { NotLoaded, Loading, Loaded };
    enum Record : unsigned {
        ProtectionRecord = 1,
        NotificationRecord = 2,
        PrivacyRecord = 4,
        ScanRecord = 8,
        ApiRecord = 16
    };

    PreferenceStore &store();
    QCoro::Task<> loadSettings();
    QCoro::Task<> syncNotificationService();
    QCoro::Task<> writePending();
    void writeProtection();
    void writeNotifications();
    void writePrivacy();
    void writeScan();
    QCoro::Task<> writeApi();

    PreferenceStore *m_store = nullptr;
    KavandorApiClient *m_client = nullptr;
    ProtectionSettings m_protection;
    NotificationSettings m_notifications;
    PrivacySettings m_privacy;
    ScanSettings m_scan;
    ApiSettings m_api;
    bool m_isLoading = false;
    ThemeMode m_themeMode = ThemeMode::system;
    AppMode m_appMode = AppMode::guard;
    bool m_onboardingComplete = false;
    bool m_permissionsPrimed = false;
    bool m_firstCheckDone = false;
    bool m_plainValuesRead = false;

    LoadState m_loadState = LoadState::NotLoaded;
    unsigned m_pending = 0; // records replaced before the load finished
    int m_resets = 0;       // counts resets, so a load that a reset overtook keeps the defaults
};

} // namespace kav::app
