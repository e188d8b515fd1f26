#include "models/settings/settings_records.h"

#include <utility>

namespace kav::app {

namespace {

// A copy of `record` with `member` set to `value`.
template<typename Record, typename Member, typename Value>
Record copyWith(const Record &record, Member Record::*member, Value &&value)
{
    Record copy = record;
    copy.*member = std::forward<Value>(value);
    return copy;
}

} // namespace

// ---- ProtectionSettings ----

ProtectionSettings::ProtectionSettings(bool smsProtectionEnabled, bool urlProtectionEnabled,
                                       bool qrProtectionEnabled, bool appSecurityEnabled,
                                       bool networkProtectionEnabled, bool darkWebMonitoringEnabled,
                                       bool realTimeAlertsEnabled, bool autoBlockThreats)
    : m_sms(smsProtectionEnabled), m_url(urlProtectionEnabled), m_qr(qrProtectionEnabled),
      m_app(appSecurityEnabled), m_network(networkProtectionEnabled), m_darkWeb(darkWebMonitoringEnabled),
      m_realTime(realTimeAlertsEnabled), m_autoBlock(autoBlockThreats)
{
}

ProtectionSettings ProtectionSettings::withSmsProtectionEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_sms, value);
}
ProtectionSettings ProtectionSettings::withUrlProtectionEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_url, value);
}
ProtectionSettings ProtectionSettings::withQrProtectionEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_qr, value);
}
ProtectionSettings ProtectionSettings::withAppSecurityEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_app, value);
}
ProtectionSettings ProtectionSettings::withNetworkProtectionEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_network, value);
}
ProtectionSettings ProtectionSettings::withDarkWebMonitoringEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_darkWeb, value);
}
ProtectionSettings ProtectionSettings::withRealTimeAlertsEnabled(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_realTime, value);
}
ProtectionSettings ProtectionSettings::withAutoBlockThreats(bool value) const
{
    return copyWith(*this, &ProtectionSettings::m_autoBlock, value);
}

// ---- NotificationSettings ----

NotificationSettings::NotificationSettings(bool pushNotificationsEnabled, bool threatAlertsEnabled,
                                           bool breachAlertsEnabled, bool scanCompletedAlerts,
                                           bool soundEnabled, bool vibrationEnabled, bool quietHoursEnabled,
                                           int quietHoursStart, int quietHoursEnd)
    : m_push(pushNotificationsEnabled), m_threats(threatAlertsEnabled), m_breaches(breachAlertsEnabled),
      m_scanCompleted(scanCompletedAlerts), m_sound(soundEnabled), m_vibration(vibrationEnabled),
      m_quiet(quietHoursEnabled), m_quietStart(quietHoursStart), m_quietEnd(quietHoursEnd)
{
}

NotificationSettings NotificationSettings::withPushNotificationsEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_push, value);
}
NotificationSettings NotificationSettings::withThreatAlertsEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_threats, value);
}
NotificationSettings NotificationSettings::withBreachAlertsEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_breaches, value);
}
NotificationSettings NotificationSettings::withScanCompletedAlerts(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_scanCompleted, value);
}
NotificationSettings NotificationSettings::withSoundEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_sound, value);
}
NotificationSettings NotificationSettings::withVibrationEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_vibration, value);
}
NotificationSettings NotificationSettings::withQuietHoursEnabled(bool value) const
{
    return copyWith(*this, &NotificationSettings::m_quiet, value);
}
NotificationSettings NotificationSettings::withQuietHoursStart(int hour) const
{
    return copyWith(*this, &NotificationSettings::m_quietStart, hour);
}
NotificationSettings NotificationSettings::withQuietHoursEnd(int hour) const
{
    return copyWith(*this, &NotificationSettings::m_quietEnd, hour);
}

// ---- PrivacySettings ----

PrivacySettings::PrivacySettings(bool analyticsEnabled, bool crashReportingEnabled, bool shareAnonymousData,
                                 bool localDataOnly, bool biometricLockEnabled, int lockTimeoutMinutes,
                                 bool hideNotificationContent)
    : m_analytics(analyticsEnabled), m_crash(crashReportingEnabled), m_share(shareAnonymousData),
      m_localOnly(localDataOnly), m_biometric(biometricLockEnabled), m_lockTimeout(lockTimeoutMinutes),
      m_hideContent(hideNotificationContent)
{
}

PrivacySettings PrivacySettings::withAnalyticsEnabled(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_analytics, value);
}
PrivacySettings PrivacySettings::withCrashReportingEnabled(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_crash, value);
}
PrivacySettings PrivacySettings::withShareAnonymousData(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_share, value);
}
PrivacySettings PrivacySettings::withLocalDataOnly(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_localOnly, value);
}
PrivacySettings PrivacySettings::withBiometricLockEnabled(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_biometric, value);
}
PrivacySettings PrivacySettings::withHideNotificationContent(bool value) const
{
    return copyWith(*this, &PrivacySettings::m_hideContent, value);
}

// ---- ScanSettings ----

ScanSettings::ScanSettings(bool autoScanEnabled, int scanFrequencyHours, bool scanOnWifiOnly,
                           bool deepScanEnabled)
    : m_autoScan(autoScanEnabled), m_frequencyHours(scanFrequencyHours), m_wifiOnly(scanOnWifiOnly),
      m_deepScan(deepScanEnabled)
{
}

ScanSettings ScanSettings::withAutoScanEnabled(bool value) const
{
    return copyWith(*this, &ScanSettings::m_autoScan, value);
}
ScanSettings ScanSettings::withScanFrequencyHours(int hours) const
{
    return copyWith(*this, &ScanSettings::m_frequencyHours, hours);
}
ScanSettings ScanSettings::withScanOnWifiOnly(bool value) const
{
    return copyWith(*this, &ScanSettings::m_wifiOnly, value);
}
ScanSettings ScanSettings::withDeepScanEnabled(bool value) const
{
    return copyWith(*this, &ScanSettings::m_deepScan, value);
}

// ---- ApiSettings ----

QString ApiSettings::defaultServerUrl()
{
    return QStringLiteral(KAV_DEFAULT_API_BASE_URL);
}

ApiSettings::ApiSettings(QString serverUrl, bool useCustomServer, int connectionTimeout, bool enableWebSocket,
                         std::optional<QString> apiKey)
    : m_serverUrl(std::move(serverUrl)), m_useCustomServer(useCustomServer),
      m_connectionTimeout(connectionTimeout), m_enableWebSocket(enableWebSocket), m_apiKey(std::move(apiKey))
{
}

ApiSettings ApiSettings::withServerUrl(const QString &value) const
{
    return copyWith(*this, &ApiSettings::m_serverUrl, value);
}
ApiSettings ApiSettings::withUseCustomServer(bool value) const
{
    return copyWith(*this, &ApiSettings::m_useCustomServer, value);
}
ApiSettings ApiSettings::withConnectionTimeout(int seconds) const
{
    return copyWith(*this, &ApiSettings::m_connectionTimeout, seconds);
}
ApiSettings ApiSettings::withEnableWebSocket(bool value) const
{
    return copyWith(*this, &ApiSettings::m_enableWebSocket, value);
}
ApiSettings ApiSettings::withApiKey(const std::optional<QString> &value) const
{
    return value ? copyWith(*this, &ApiSettings::m_apiKey, value) : *this;
}

} // namespace kav::app
