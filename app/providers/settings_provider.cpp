#include "providers/settings_provider.h"

#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "services/notifications/notification_service.h"
#include "services/telemetry/telemetry_service.h"

#include <QDebug>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <limits>

namespace kav::app {

namespace k = settings_keys;

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void check(bool written, const char *name)
{
    if (!written)
        throw SettingsWriteError(std::string("Could not save the preference \"") + name + '"');
}

int intOr(const PreferenceStore &store, const char *name, int fallback)
{
    // Held within int's range: a larger stored number must not wrap round to an unrelated value.
    return int(std::clamp<qint64>(store.intOr(key(name), fallback), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

ProtectionSettings readProtection(const PreferenceStore &s)
{
    const ProtectionSettings d;
    return ProtectionSettings(s.boolOr(key(k::protSms), d.smsProtectionEnabled()),
                              s.boolOr(key(k::protUrl), d.urlProtectionEnabled()),
                              s.boolOr(key(k::protQr), d.qrProtectionEnabled()),
                              s.boolOr(key(k::protApp), d.appSecurityEnabled()),
                              s.boolOr(key(k::protNetwork), d.networkProtectionEnabled()),
                              s.boolOr(key(k::protDarkWeb), d.darkWebMonitoringEnabled()),
                              s.boolOr(key(k::protRealtime), d.realTimeAlertsEnabled()),
                              s.boolOr(key(k::protAutoBlock), d.autoBlockThreats()));
}

NotificationSettings readNotifications(const PreferenceStore &s)
{
    const NotificationSettings d;
    return NotificationSettings(
        s.boolOr(key(k::notifPush), d.pushNotificationsEnabled()),
        s.boolOr(key(k::notifThreats), d.threatAlertsEnabled()),
        s.boolOr(key(k::notifBreaches), d.breachAlertsEnabled()),
        s.boolOr(key(k::notifScan), d.scanCompletedAlerts()), s.boolOr(key(k::notifSound), d.soundEnabled()),
        s.boolOr(key(k::notifVibration), d.vibrationEnabled()),
        s.boolOr(key(k::notifQuiet), d.quietHoursEnabled()),
        intOr(s, k::notifQuietStart, d.quietHoursStart()), intOr(s, k::notifQuietEnd, d.quietHoursEnd()));
}

PrivacySettings readPrivacy(const PreferenceStore &s)
{
    const PrivacySettings d;
    return PrivacySettings(s.boolOr(key(k::privAnalytics), d.analyticsEnabled()),
                           s.boolOr(key(k::privCrash), d.crashReportingEnabled()),
                           s.boolOr(key(k::privShare), d.shareAnonymousData()),
                           s.boolOr(key(k::privLocal), d.localDataOnly()),
                           s.boolOr(key(k::privBiometric), d.biometricLockEnabled()),
                           intOr(s, k::privLockTimeout, d.lockTimeoutMinutes()),
                           s.boolOr(key(k::privHideNotif), d.hideNotificationContent()));
}

ScanSettings readScan(const PreferenceStore &s)
{
    const ScanSettings d;
    return ScanSettings(
        s.boolOr(key(k::scanAuto), d.autoScanEnabled()), intOr(s, k::scanFreq, d.scanFrequencyHours()),
        s.boolOr(key(k::scanWifi), d.scanOnWifiOnly()), s.boolOr(key(k::scanDeep), d.deepScanEnabled()));
}

} // namespace

SettingsProvider::SettingsProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<bool> SettingsProvider::testBackendConnection()
{
    KavandorApiClient &client = m_client ? *m_client : KavandorApiClient::instance();
    co_return co_await client.testConnection();
}

SettingsProvider::~SettingsProvider() = default;

PreferenceStore &SettingsProvider::store()
{
    if (!m_store)
        m_store = &PreferenceStore::instance();
    return *m_store;
}

std::optional<QString> SettingsProvider::customServerUrl() const
{
    if (!m_api.useCustomServer())
        return std::nullopt;
    return acceptedBackendUrl(m_api.serverUrl(), BackendUrlKind::Http);
}

QString SettingsProvider::serverUrlProblem(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter the server address, for example https://api.example.com");
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return QStringLiteral("Not a complete address: start it with https:// followed by the server's name");
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" && !isLoopbackHost(url.host()))
        return QStringLiteral("Plain http is not encrypted and is accepted only for this computer "
                              "(localhost or 127.0.0.1); use https://");
    if (scheme != u"https" && scheme != u"http")
        return QStringLiteral("Only https:// addresses are accepted");
    // The same check the application applies to a stored address at start.
    if (!acceptedBackendUrl(trimmed))
        return QStringLiteral("This address cannot be used as the server address");
    return {};
}

// ---- loading ----

QCoro::Task<> SettingsProvider::init()
{
    if (m_loadState != LoadState::NotLoaded)
        co_return;
    m_loadState = LoadState::Loading;
    m_isLoading = true;
    Q_EMIT changed();

    std::exception_ptr failure;
    try {
        PreferenceStore &prefs = store();
        m_themeMode = parseThemeMode(prefs.getString(key(k::appThemeMode)));
        m_appMode = appModeFromName(prefs.getString(key(k::appMode)));
        m_onboardingComplete = prefs.boolOr(key(k::onboardingComplete), false);
        m_permissionsPrimed = prefs.boolOr(key(k::permissionsPrimed), false);
        m_firstCheckDone = prefs.boolOr(key(k::firstCheckDone), false);
        // The records are read before the first suspension in loadSettings: the first screen can be
        // built from them while the secure storage is still being read.
        m_plainValuesRead = true;
        co_await loadSettings();
        co_await syncNotificationService();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("SettingsProvider: loading settings failed: ") +
                                  errorText(failure);

    m_loadState = LoadState::Loaded;
    m_plainValuesRead = true;
    co_await writePending();
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> SettingsProvider::loadSettings()
{
    if (!m_store)
        co_return;
    const PreferenceStore &prefs = *m_store;
    const int resets = m_resets;
    // A record replaced before the load finished is newer than the stored one: keep it.
    if (!(m_pending & ProtectionRecord))
        m_protection = readProtection(prefs);
    if (!(m_pending & NotificationRecord))
        m_notifications = readNotifications(prefs);
    if (!(m_pending & PrivacyRecord))
        m_privacy = readPrivacy(prefs);
    if (!(m_pending & ScanRecord))
        m_scan = readScan(prefs);

    const ApiSettings defaults;
    ApiSettings api(prefs.stringOr(key(k::apiUrl), defaults.serverUrl()),
                    prefs.boolOr(key(k::apiCustom), defaults.useCustomServer()),
                    intOr(prefs, k::apiTimeout, defaults.connectionTimeout()),
                    prefs.boolOr(key(k::apiWebSocket), defaults.enableWebSocket()), std::nullopt);

    // The stored address and switches hold while the key is read.
    if (!(m_pending & ApiRecord))
        m_api = api.withApiKey(m_api.apiKey());

    SecureStorage &secure = SecureStorage::instance();
    const QString apiKeyName = key(k::apiKey);
    std::optional<QString> apiKey = co_await secure.read(apiKeyName);
    if (m_resets != resets)
        co_return; // reset while reading: the defaults stand
    // An earlier installation kept the key as preference text: move it into secure storage.
    if (m_store->typeOf(apiKeyName) == PreferenceStore::Type::String) {
        if (!apiKey) {
            const QString legacy = *m_store->getString(apiKeyName);
            co_await secure.write(apiKeyName, legacy);
            if (m_resets != resets)
                co_return;
            apiKey = legacy;
        }
        // Removed also when secure storage already holds a key: no secret stays in the clear.
        check(m_store->remove(apiKeyName), k::apiKey);
    }

    if (m_pending & ApiRecord) {
        if (!m_api.apiKey() && apiKey)
            m_api = m_api.withApiKey(apiKey);
    } else {
        m_api = api.withApiKey(apiKey);
    }
}

QCoro::Task<> SettingsProvider::syncNotificationService()
{
    try {
        NotificationService &service = NotificationService::instance();
        // The six calls below each save the service's settings: written to disk once, at the end.
        // (They finish without suspending, so nothing else writes inside the batch.)
        PreferenceStore::Batch batch = PreferenceStore::instance().batch();
        co_await service.setEnabled(m_notifications.pushNotificationsEnabled());
        co_await service.setSoundEnabled(m_notifications.soundEnabled());
        co_await service.setVibrationEnabled(m_notifications.vibrationEnabled());
        co_await service.setQuietHours(m_notifications.quietHoursEnabled(), m_notifications.quietHoursStart(),
                                       m_notifications.quietHoursEnd());
        co_await service.setCategoryPreferences(m_notifications.threatAlertsEnabled(),
                                                m_notifications.breachAlertsEnabled(),
                                                m_notifications.scanCompletedAlerts());
        co_await service.setHideContent(m_privacy.hideNotificationContent());
    } catch (...) {
        // The service keeps what it had; the next change pushes again.
    }
}

QCoro::Task<> SettingsProvider::writePending()
{
    const unsigned pending = m_pending;
    m_pending = 0;
    if (!pending || !m_store)
        co_return;
    std::exception_ptr failure;
    try {
        if (pending & ProtectionRecord)
            writeProtection();
        if (pending & NotificationRecord)
            writeNotifications();
        if (pending & PrivacyRecord)
            writePrivacy();
        if (pending & ScanRecord)
            writeScan();
        if (pending & ApiRecord)
            co_await writeApi();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qDebug().noquote() << QStringLiteral("SettingsProvider: saving settings failed: ") +
                                  errorText(failure);
}

// ---- writing the records ----

void SettingsProvider::writeProtection()
{
    PreferenceStore &s = *m_store;
    const ProtectionSettings &r = m_protection;
    check(s.setBool(key(k::protSms), r.smsProtectionEnabled()), k::protSms);
    check(s.setBool(key(k::protUrl), r.urlProtectionEnabled()), k::protUrl);
    check(s.setBool(key(k::protQr), r.qrProtectionEnabled()), k::protQr);
    check(s.setBool(key(k::protApp), r.appSecurityEnabled()), k::protApp);
    check(s.setBool(key(k::protNetwork), r.networkProtectionEnabled()), k::protNetwork);
    check(s.setBool(key(k::protDarkWeb), r.darkWebMonitoringEnabled()), k::protDarkWeb);
    check(s.setBool(key(k::protRealtime), r.realTimeAlertsEnabled()), k::protRealtime);
    check(s.setBool(key(k::protAutoBlock), r.autoBlockThreats()), k::protAutoBlock);
}

void SettingsProvider::writeNotifications()
{
    PreferenceStore &s = *m_store;
    const NotificationSettings &r = m_notifications;
    check(s.setBool(key(k::notifPush), r.pushNotificationsEnabled()), k::notifPush);
    check(s.setBool(key(k::notifThreats), r.threatAlertsEnabled()), k::notifThreats);
    check(s.setBool(key(k::notifBreaches), r.breachAlertsEnabled()), k::notifBreaches);
    check(s.setBool(key(k::notifScan), r.scanCompletedAlerts()), k::notifScan);
    check(s.setBool(key(k::notifSound), r.soundEnabled()), k::notifSound);
    check(s.setBool(key(k::notifVibration), r.vibrationEnabled()), k::notifVibration);
    check(s.setBool(key(k::notifQuiet), r.quietHoursEnabled()), k::notifQuiet);
    check(s.setInt(key(k::notifQuietStart), r.quietHoursStart()), k::notifQuietStart);
    check(s.setInt(key(k::notifQuietEnd), r.quietHoursEnd()), k::notifQuietEnd);
}

void SettingsProvider::writePrivacy()
{
    PreferenceStore &s = *m_store;
    const PrivacySettings &r = m_privacy;
    check(s.setBool(key(k::privAnalytics), r.analyticsEnabled()), k::privAnalytics);
    check(s.setBool(key(k::privCrash), r.crashReportingEnabled()), k::privCrash);
    check(s.setBool(key(k::privShare), r.shareAnonymousData()), k::privShare);
    check(s.setBool(key(k::privLocal), r.localDataOnly()), k::privLocal);
    check(s.setBool(key(k::privBiometric), r.biometricLockEnabled()), k::privBiometric);
    check(s.setInt(key(k::privLockTimeout), r.lockTimeoutMinutes()), k::privLockTimeout);
    check(s.setBool(key(k::privHideNotif), r.hideNotificationContent()), k::privHideNotif);
}

void SettingsProvider::writeScan()
{
    PreferenceStore &s = *m_store;
    const ScanSettings &r = m_scan;
    check(s.setBool(key(k::scanAuto), r.autoScanEnabled()), k::scanAuto);
    check(s.setInt(key(k::scanFreq), r.scanFrequencyHours()), k::scanFreq);
    check(s.setBool(key(k::scanWifi), r.scanOnWifiOnly()), k::scanWifi);
    check(s.setBool(key(k::scanDeep), r.deepScanEnabled()), k::scanDeep);
}

QCoro::Task<> SettingsProvider::writeApi()
{
    PreferenceStore &s = *m_store;
    const ApiSettings r = m_api; // a copy: the record may be replaced while the key is written
    check(s.setString(key(k::apiUrl), r.serverUrl()), k::apiUrl);
    check(s.setBool(key(k::apiCustom), r.useCustomServer()), k::apiCustom);
    check(s.setInt(key(k::apiTimeout), r.connectionTimeout()), k::apiTimeout);
    check(s.setBool(key(k::apiWebSocket), r.enableWebSocket()), k::apiWebSocket);
    if (r.apiKey())
        co_await SecureStorage::instance().write(key(k::apiKey), *r.apiKey());
}

// ---- updates ----

QCoro::Task<> SettingsProvider::updateProtection(ProtectionSettings settings)
{
    m_protection = std::move(settings);
    Q_EMIT changed();
    if (!isLoaded()) {
        m_pending |= ProtectionRecord;
        co_return;
    }
    writeProtection();
}

QCoro::Task<> SettingsProvider::updateNotifications(NotificationSettings settings)
{
    m_notifications = std::move(settings);
    Q_EMIT changed();
    if (!isLoaded())
        m_pending |= NotificationRecord;
    else
        writeNotifications();
    co_await syncNotificationService();
}

QCoro::Task<> SettingsProvider::updatePrivacy(PrivacySettings settings)
{
    m_privacy = std::move(settings);
    Q_EMIT changed();
    if (!isLoaded())
        m_pending |= PrivacyRecord;
    else
        writePrivacy();
    co_await syncNotificationService();
    co_await TelemetryService::instance().applyPrivacySettings(m_privacy.analyticsEnabled(),
                                                               m_privacy.crashReportingEnabled());
}

QCoro::Task<> SettingsProvider::updateScan(ScanSettings settings)
{
    m_scan = std::move(settings);
    Q_EMIT changed();
    if (!isLoaded()) {
        m_pending |= ScanRecord;
        co_return;
    }
    writeScan();
}

QCoro::Task<> SettingsProvider::updateApi(ApiSettings settings)
{
    m_api = std::move(settings);
    Q_EMIT changed();
    if (!isLoaded()) {
        m_pending |= ApiRecord;
        co_return;
    }
    co_await writeApi();
}

// ---- appearance and first run ----

QCoro::Task<> SettingsProvider::setThemeMode(ThemeMode mode)
{
    if (mode == m_themeMode)
        co_return;
    m_themeMode = mode;
    Q_EMIT changed();
    check(store().setString(key(k::appThemeMode), themeModeName(mode)), k::appThemeMode);
}

QCoro::Task<> SettingsProvider::setAppMode(AppMode mode)
{
    if (mode == m_appMode)
        co_return;
    m_appMode = mode;
    Q_EMIT changed();
    check(store().setString(key(k::appMode), appModeName(mode)), k::appMode);
}

QCoro::Task<> SettingsProvider::completeOnboarding()
{
    if (m_onboardingComplete)
        co_return;
    m_onboardingComplete = true;
    Q_EMIT changed();
    check(store().setBool(key(k::onboardingComplete), true), k::onboardingComplete);
}

QCoro::Task<> SettingsProvider::completePriming()
{
    if (m_permissionsPrimed)
        co_return;
    m_permissionsPrimed = true;
    Q_EMIT changed();
    check(store().setBool(key(k::permissionsPrimed), true), k::permissionsPrimed);
}

QCoro::Task<> SettingsProvider::markFirstCheckDone()
{
    if (m_firstCheckDone)
        co_return;
    m_firstCheckDone = true; // the home shell asked for it; nobody needs to re-render
    check(store().setBool(key(k::firstCheckDone), true), k::firstCheckDone);
}

// ---- reset ----

QCoro::Task<> SettingsProvider::resetAllSettings()
{
    m_protection = {};
    m_notifications = {};
    m_privacy = {};
    m_scan = {};
    m_api = {};
    m_pending = 0;
    ++m_resets;
    Q_EMIT changed();

    // Every feature's keys go, not only the settings.
    if (!store().clear())
        throw SettingsWriteError("Could not clear the stored preferences");
    co_await SecureStorage::instance().remove(key(k::apiKey));
}

std::function<QCoro::Task<bool>()> SettingsProvider::autoScanEnabledLookup()
{
    QPointer<SettingsProvider> self(this);
    return [self]() -> QCoro::Task<bool> {
        if (!self)
            throw std::runtime_error("the settings are gone");
        co_return self->scanSettings().autoScanEnabled();
    };
}

} // namespace kav::app
