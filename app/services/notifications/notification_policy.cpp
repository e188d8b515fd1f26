#include "services/notifications/notification_policy.h"

#include "core/preference_store.h"

#include <stdexcept>

namespace kav::app {

namespace {

const QString kLastPrefix = QStringLiteral("notif_last_");
const QString kLastSuffix = QStringLiteral("_iso");

void checkWritten(bool written, const char *key)
{
    if (!written)
        throw std::runtime_error(std::string("could not save the preference \"") + key + '"');
}

} // namespace

QCoro::Task<> NotificationPolicy::load()
{
    PreferenceStore &store = PreferenceStore::instance();
    const QString criticalKey = QString::fromLatin1(CriticalOnlyKey);
    const QString weeklyKey = QString::fromLatin1(WeeklySummaryKey);
    const QString weekdayKey = QString::fromLatin1(SummaryWeekdayKey);
    m_criticalOnly = store.boolOr(criticalKey, true);
    m_weeklySummaryEnabled = store.boolOr(weeklyKey, true);
    // A stored number that names no weekday (outside 1 to 7, however large) gives the default.
    const qint64 weekday = store.intOr(weekdayKey, kDefaultWeekday);
    m_summaryWeekday = weekday >= 1 && weekday <= 7 ? int(weekday) : kDefaultWeekday;

    // The per-topic send history; entries of another type or that do not parse are skipped.
    m_lastSent.clear();
    const QStringList keys = store.keys();
    for (const QString &key : keys) {
        if (!key.startsWith(kLastPrefix) || !key.endsWith(kLastSuffix) ||
            key.size() < kLastPrefix.size() + kLastSuffix.size())
            continue;
        if (store.typeOf(key) != PreferenceStore::Type::String)
            continue;
        const QDateTime when = QDateTime::fromString(*store.getString(key), Qt::ISODateWithMs);
        if (when.isValid())
            m_lastSent.insert(
                key.mid(kLastPrefix.size(), key.size() - kLastPrefix.size() - kLastSuffix.size()), when);
    }
    co_return;
}

QCoro::Task<> NotificationPolicy::setCriticalOnly(bool value)
{
    m_criticalOnly = value;
    checkWritten(PreferenceStore::instance().setBool(QString::fromLatin1(CriticalOnlyKey), value),
                 CriticalOnlyKey);
    co_return;
}

QCoro::Task<> NotificationPolicy::setWeeklySummaryEnabled(bool value)
{
    m_weeklySummaryEnabled = value;
    checkWritten(PreferenceStore::instance().setBool(QString::fromLatin1(WeeklySummaryKey), value),
                 WeeklySummaryKey);
    co_return;
}

QCoro::Task<> NotificationPolicy::setSummaryWeekday(int weekday)
{
    m_summaryWeekday = weekday;
    checkWritten(PreferenceStore::instance().setInt(QString::fromLatin1(SummaryWeekdayKey), weekday),
                 SummaryWeekdayKey);
    co_return;
}

} // namespace kav::app
