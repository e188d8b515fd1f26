#pragma once
// The five settings records of the settings store. Each is an immutable value: a change is made by
// copying a record with one field changed (the with…() helpers) and handing the copy to the store.
// Default-constructed records carry the defaults; records compare by value.
#include <QString>

#include <optional>

namespace kav::app {

class ProtectionSettings {
public:
    ProtectionSettings() = default;
    ProtectionSettings(bool smsProtectionEnabled, bool urlProtectionEnabled, bool qrProtectionEnabled,
                       bool appSecurityEnabled, bool networkProtectionEnabled, bool darkWebMonitoringEnabled,
                       bool realTimeAlertsEnabled, bool autoBlockThreats);

    bool smsProtectionEnabled() const { return m_sms; }
    bool urlProtectionEnabled() const { return m_url; }
    bool qrProtectionEnabled() const { return m_qr; }
    bool appSecurityEnabled() const { return m_app; }
    bool networkProtectionEnabled() const { return m_network; }
    bool darkWebMonitoringEnabled() const { return m_darkWeb; }
    bool realTimeAlertsEnabled() const { return m_realTime; }
    bool autoBlockThreats() const { return m_autoBlock; }

    [[nodiscard]] ProtectionSettings withSmsProtectionEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withUrlProtectionEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withQrProtectionEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withAppSecurityEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withNetworkProtectionEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withDarkWebMonitoringEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withRealTimeAlertsEnabled(bool value) const;
    [[nodiscard]] ProtectionSettings withAutoBlockThreats(bool value) const;

    bool operator==(const ProtectionSettings &) const = default;

private:
    bool m_sms = true;
    bool m_url = true;
    bool m_qr = true;
    bool m_app = true;
    bool m_network = true;
    bool m_darkWeb = true;
    bool m_realTime = true;
    bool m_autoBlock = false;
};

class NotificationSettings {
public:
    NotificationSettings() = default;
    NotificationSettings(bool pushNotificationsEnabled, bool threatAlertsEnabled, bool breachAlertsEnabled,
                         bool scanCompletedAlerts, bool soundEnabled, bool vibrationEnabled,
                         bool quietHoursEnabled, int quietHoursStart, int quietHoursEnd);

    bool pushNotificationsEnabled() const { return m_push; }
    bool threatAlertsEnabled() const { return m_threats; }
    bool breachAlertsEnabled() const { return m_breaches; }
    bool scanCompletedAlerts() const { return m_scanCompleted; }
    bool soundEnabled() const { return m_sound; }
    bool vibrationEnabled() const { return m_vibration; }
    bool quietHoursEnabled() const { return m_quiet; }
    int quietHoursStart() const { return m_quietStart; } // hour of the day
    int quietHoursEnd() const { return m_quietEnd; }     // hour of the day

    [[nodiscard]] NotificationSettings withPushNotificationsEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withThreatAlertsEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withBreachAlertsEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withScanCompletedAlerts(bool value) const;
    [[nodiscard]] NotificationSettings withSoundEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withVibrationEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withQuietHoursEnabled(bool value) const;
    [[nodiscard]] NotificationSettings withQuietHoursStart(int hour) const;
    [[nodiscard]] NotificationSettings withQuietHoursEnd(int hour) const;

    bool operator==(const NotificationSettings &) const = default;

private:
    bool m_push = true;
    bool m_threats = true;
    bool m_breaches = true;
    bool m_scanCompleted = false;
    bool m_sound = true;
    bool m_vibration = true;
    bool m_quiet = false;
    int m_quietStart = 22;
    int m_quietEnd = 7;
};

class PrivacySettings {
public:
    PrivacySettings() = default;
    // The full record as stored. Screens change records only through the with…() helpers, which
    // cannot change the lock time-out.
    PrivacySettings(bool analyticsEnabled, bool crashReportingEnabled, bool shareAnonymousData,
                    bool localDataOnly, bool biometricLockEnabled, int lockTimeoutMinutes,
                    bool hideNotificationContent);

    bool analyticsEnabled() const { return m_analytics; }
    bool crashReportingEnabled() const { return m_crash; }
    bool shareAnonymousData() const { return m_share; }
    bool localDataOnly() const { return m_localOnly; }
    bool biometricLockEnabled() const { return m_biometric; }
    int lockTimeoutMinutes() const { return m_lockTimeout; }
    bool hideNotificationContent() const { return m_hideContent; }

    [[nodiscard]] PrivacySettings withAnalyticsEnabled(bool value) const;
    [[nodiscard]] PrivacySettings withCrashReportingEnabled(bool value) const;
    [[nodiscard]] PrivacySettings withShareAnonymousData(bool value) const;
    [[nodiscard]] PrivacySettings withLocalDataOnly(bool value) const;
    [[nodiscard]] PrivacySettings withBiometricLockEnabled(bool value) const;
    [[nodiscard]] PrivacySettings withHideNotificationContent(bool value) const;

    bool operator==(const PrivacySettings &) const = default;

private:
    bool m_analytics = true;
    bool m_crash = true;
    bool m_share = false;
    bool m_localOnly = false;
    bool m_biometric = false;
    int m_lockTimeout = 0;
    bool m_hideContent = false;
};

class ScanSettings {
public:
    ScanSettings() = default;
    ScanSettings(bool autoScanEnabled, int scanFrequencyHours, bool scanOnWifiOnly, bool deepScanEnabled);

    bool autoScanEnabled() const { return m_autoScan; }
    int scanFrequencyHours() const { return m_frequencyHours; }
    bool scanOnWifiOnly() const { return m_wifiOnly; }
    bool deepScanEnabled() const { return m_deepScan; }

    [[nodiscard]] ScanSettings withAutoScanEnabled(bool value) const;
    [[nodiscard]] ScanSettings withScanFrequencyHours(int hours) const;
    [[nodiscard]] ScanSettings withScanOnWifiOnly(bool value) const;
    [[nodiscard]] ScanSettings withDeepScanEnabled(bool value) const;

    bool operator==(const ScanSettings &) const = default;

private:
    bool m_autoScan = true;
    int m_frequencyHours = 24;
    bool m_wifiOnly = true;
    bool m_deepScan = false;
};

class ApiSettings {
public:
    // The backend base URL of the build.
    static QString defaultServerUrl();

    ApiSettings() = default;
    ApiSettings(QString serverUrl, bool useCustomServer, int connectionTimeout, bool enableWebSocket,
                std::optional<QString> apiKey);

    const QString &serverUrl() const { return m_serverUrl; }
    bool useCustomServer() const { return m_useCustomServer; }
    int connectionTimeout() const { return m_connectionTimeout; } // seconds
    bool enableWebSocket() const { return m_enableWebSocket; }
    const std::optional<QString> &apiKey() const { return m_apiKey; } // kept in secure storage

    [[nodiscard]] ApiSettings withServerUrl(const QString &value) const;
    [[nodiscard]] ApiSettings withUseCustomServer(bool value) const;
    [[nodiscard]] ApiSettings withConnectionTimeout(int seconds) const;
    [[nodiscard]] ApiSettings withEnableWebSocket(bool value) const;
    // No key keeps the current one: a copy can replace the key (an empty text included) but not clear it.
    [[nodiscard]] ApiSettings withApiKey(const std::optional<QString> &value) const;

    bool operator==(const ApiSettings &) const = default;

private:
    QString m_serverUrl = defaultServerUrl();
    bool m_useCustomServer = false;
    int m_connectionTimeout = 30;
    bool m_enableWebSocket = true;
    std::optional<QString> m_apiKey;
};

} // namespace kav::app
