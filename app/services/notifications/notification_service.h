#pragma once
// The one way the application posts a local notification. It keeps its own copy of the user's
// notification switches and quiet hours (pushed in by the settings store and persisted under its own
// and shared preference keys), a persisted notification id counter and a notification policy. Before
// posting it decides only whether notifications are off or the hour is quiet, and for the
// scan-complete notification whether that kind is wanted; the post itself goes to the desktop's
// notification facility, whose failure reaches the caller.
#include "models/api/severity_level.h"
#include "services/notifications/local_notification_facility.h"
#include "services/notifications/notification_channels.h"
#include "services/notifications/notification_policy.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kav::app {

class NotificationService {
public:
    // The service's own preference keys (the others are the settings store's).
    static constexpr const char *EnabledKey = "notifications_enabled";
    static constexpr const char *SoundKey = "notifications_sound";
    static constexpr const char *VibrationKey = "notifications_vibration";
    static constexpr const char *CriticalKey = "notifications_critical";
    static constexpr const char *SeveritiesKey = "notifications_severities";
    static constexpr const char *IdCounterKey = "notification_id_counter";

    // A service posting through `facility`; without one, through the desktop notification server.
    explicit NotificationService(std::unique_ptr<LocalNotificationFacility> facility = nullptr);
    ~NotificationService();
    NotificationService(const NotificationService &) = delete;
    NotificationService &operator=(const NotificationService &) = delete;

    // The process-wide service (created on first use) unless a test installed another.
    static NotificationService &instance();
    // Installs `service` (not owned); nullptr restores the process-wide one.
    static void setInstance(NotificationService *service);

    // Loads the stored switches and the policy and prepares the facility, once. A failure (a stored
    // value of the wrong type, malformed severities, the facility) propagates and the next call
    // starts over.
    QCoro::Task<> init();

    // Posts unless suppressed (then returns at once, without initialising or taking an id). A failure
    // of the facility propagates after the id has been taken. Without a channel the post is of
    // medium priority.
    QCoro::Task<> showNotification(QString title, QString body,
                                   std::optional<NotificationChannel> channel = std::nullopt);
    // Initialises, then posts the result of an automatic scan when scan-complete alerts are on and
    // nothing suppresses it. `notRun` names the stages that did not run to completion.
    QCoro::Task<> showScanCompleteNotification(int durationSeconds, int threatCount, QStringList notRun = {});

    // Each setter sets its switches, then writes all twelve settings keys; a failed write propagates.
    QCoro::Task<> setEnabled(bool enabled);
    QCoro::Task<> setSoundEnabled(bool enabled);
    QCoro::Task<> setVibrationEnabled(bool enabled);
    QCoro::Task<> setHideContent(bool hide);
    QCoro::Task<> setQuietHours(bool enabled, int start, int end);
    QCoro::Task<> setCategoryPreferences(bool threat, bool breach, bool scanComplete);

    // Whether notifications may be posted here; false when the desktop has no notification server.
    QCoro::Task<bool> requestNotificationPermission();

    // Entry point for a tap on a notification while the application is in the background.
    static void onBackgroundNotificationTap(const QString &payload);

    // The scan-complete texts and payload.
    static QString scanCompleteTitle(int threatCount);
    // A scan with stages that did not run never reads as all clear: the body names them as the
    // findings sheet does ("Couldn't run on this device: Memory, App malware scan").
    static QString scanCompleteBody(int durationSeconds, int threatCount, const QStringList &notRun = {});
    static QString scanCompletePayload(int threatCount);

    bool isInitialized() const { return m_initialized; }
    int notificationIdCounter() const { return m_idCounter; }
    bool enabled() const { return m_enabled; }
    bool soundEnabled() const { return m_soundEnabled; }
    bool vibrationEnabled() const { return m_vibrationEnabled; }
    bool criticalEnabled() const { return m_criticalEnabled; }
    bool quietHoursEnabled() const { return m_quietHoursEnabled; }
    int quietHoursStart() const { return m_quietHoursStart; }
    int quietHoursEnd() const { return m_quietHoursEnd; }
    bool hideContent() const { return m_hideContent; }
    bool threatAlertsEnabled() const { return m_threatAlertsEnabled; }
    bool breachAlertsEnabled() const { return m_breachAlertsEnabled; }
    bool scanCompleteAlertsEnabled() const { return m_scanCompleteAlertsEnabled; }
    const QList<SeverityLevel> &enabledSeverities() const { return m_enabledSeverities; }
    const NotificationPolicy &policy() const { return m_policy; }

    // Whether the current local hour (by the injectable clock) is quiet; minutes are ignored.
    bool inQuietHours() const;
    // Off, or in quiet hours.
    bool isSuppressed() const;

private:
    QCoro::Task<> loadSettings();
    QCoro::Task<> saveSettings();
    int nextNotificationId();
    QCoro::Task<> post(LocalNotificationRequest request);

    std::unique_ptr<LocalNotificationFacility> m_facility;
    NotificationPolicy m_policy;
    bool m_initialized = false;
    int m_idCounter = 0;
    bool m_enabled = true;
    bool m_soundEnabled = true;
    bool m_vibrationEnabled = true;
    bool m_criticalEnabled = true;
    bool m_quietHoursEnabled = false;
    int m_quietHoursStart = 22;
    int m_quietHoursEnd = 7;
    bool m_hideContent = false;
    bool m_threatAlertsEnabled = true;
    bool m_breachAlertsEnabled = true;
    bool m_scanCompleteAlertsEnabled = false;
    QList<SeverityLevel> m_enabledSeverities{SeverityLevel::critical, SeverityLevel::high,
                                             SeverityLevel::medium};
};

} // namespace kav::app
