#include "services/habit/protection_streak_controller.h"

#include "core/preference_store.h"
#include "services/habit/stored_values.h"

namespace kav::app {

namespace {
// Julian day number of 1970-01-01.
constexpr qint64 UnixEpochJulianDay = 2440588;
} // namespace

ProtectionStreakController::ProtectionStreakController(QObject *parent) : QObject(parent) {}

PreferenceStore &ProtectionStreakController::store()
{
    if (!m_store)
        m_store = &PreferenceStore::instance();
    return *m_store;
}

qint64 ProtectionStreakController::dayNumber(const QDateTime &time)
{
    return time.date().toJulianDay() - UnixEpochJulianDay;
}

QCoro::Task<> ProtectionStreakController::load()
{
    const PreferenceStore &prefs = store();
    m_lastCheckup = stored::dateTime(prefs, LastCheckupKey);
    m_current = int(stored::intOr(prefs, CurrentKey, 0));
    m_best = int(stored::intOr(prefs, BestKey, 0));
    m_loaded = true;
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ProtectionStreakController::recordCheckup(QDateTime time)
{
    if (!m_loaded)
        co_await load();

    const qint64 today = dayNumber(time);
    if (!m_lastCheckup) {
        m_current = 1;
    } else {
        const qint64 gap = today - dayNumber(*m_lastCheckup);
        if (gap == 1)
            m_current += 1;
        else if (gap >= 2)
            m_current = 1;
    }
    m_lastCheckup = time;
    if (m_current > m_best)
        m_best = m_current;

    PreferenceStore &prefs = store();
    stored::writeDateTime(prefs, LastCheckupKey, time);
    stored::writeInt(prefs, CurrentKey, m_current);
    stored::writeInt(prefs, BestKey, m_best);
    Q_EMIT changed();
}

} // namespace kav::app
