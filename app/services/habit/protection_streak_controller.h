#pragma once
// Counts on how many consecutive calendar days a checkup (a completed scan) was run, and the best run
// so far, across restarts.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class PreferenceStore;

class ProtectionStreakController : public QObject {
    Q_OBJECT
public:
    static inline const QString LastCheckupKey = QStringLiteral("streak_last_checkup_iso");
    static inline const QString CurrentKey = QStringLiteral("streak_current");
    static inline const QString BestKey = QStringLiteral("streak_best");

    explicit ProtectionStreakController(QObject *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const std::optional<QDateTime> &lastCheckup() const { return m_lastCheckup; }
    // The running streak in days; recomputed only at a checkup, so it keeps its value over days
    // without one until the next checkup restarts it.
    int current() const { return m_current; }
    // Never decreases.
    int best() const { return m_best; }

    // Reads the stored streak (missing values keep their initial values), then notifies.
    QCoro::Task<> load();
    // Counts a checkup at `time`: the day after the last checkup extends the streak, the same day (or
    // an earlier one, after the clock was set back) leaves it, a gap of a day or more restarts it at
    // 1. Loads first when needed; stores the streak, then notifies. A value that cannot be written
    // fails the task before the notification.
    QCoro::Task<> recordCheckup(QDateTime time);

    // The number of the calendar day of `time` as it reads in its own time zone: consecutive dates
    // differ by exactly 1 whatever the daylight-saving changes between them.
    static qint64 dayNumber(const QDateTime &time);

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &store();

    PreferenceStore *m_store = nullptr;
    bool m_loaded = false;
    std::optional<QDateTime> m_lastCheckup;
    int m_current = 0;
    int m_best = 0;
};

} // namespace kav::app
