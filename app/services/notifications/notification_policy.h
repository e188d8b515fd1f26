#pragma once
// The user's notification discipline: critical alerts only, the weekly summary and its weekday. Every
// change is written to the preference store at once. Instances are independent and meet only in the
// store: one belongs to the notification service, each discipline screen makes its own.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace kav::app {

class NotificationPolicy {
public:
    static constexpr const char *CriticalOnlyKey = "notif_critical_only";
    static constexpr const char *WeeklySummaryKey = "notif_weekly_summary";
    static constexpr const char *SummaryWeekdayKey = "notif_summary_weekday";
    static constexpr int kDefaultWeekday = 1; // Monday

    NotificationPolicy() = default;

    bool criticalOnly() const { return m_criticalOnly; }
    bool weeklySummaryEnabled() const { return m_weeklySummaryEnabled; }
    int summaryWeekday() const { return m_summaryWeekday; } // 1 = Monday … 7 = Sunday

    // Replaces the three rules with the stored ones (defaults for absent keys, and for a weekday
    // outside 1 to 7). A stored value of the wrong type fails with PreferenceTypeError.
    QCoro::Task<> load();

    // Set the rule at once, then write its key; a failed write fails the task (the rule stays set).
    QCoro::Task<> setCriticalOnly(bool value);
    QCoro::Task<> setWeeklySummaryEnabled(bool value);
    QCoro::Task<> setSummaryWeekday(int weekday);

    // When each topic was last notified, from the "notif_last_<topic>_iso" keys, as of the last load.
    // Nothing writes these keys yet.
    const QHash<QString, QDateTime> &lastSentByTopic() const { return m_lastSent; }

private:
    bool m_criticalOnly = true;
    bool m_weeklySummaryEnabled = true;
    int m_summaryWeekday = kDefaultWeekday;
    QHash<QString, QDateTime> m_lastSent;
};

} // namespace kav::app
