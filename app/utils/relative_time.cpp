#include "utils/relative_time.h"

#include <algorithm>

namespace kav::app {

namespace {

// Whole seconds from `then` to `now`, truncated toward zero.
qint64 elapsedSeconds(const QDateTime &then, const QDateTime &now)
{
    return then.msecsTo(now) / 1000;
}

} // namespace

QString formatTimeAgo(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = elapsedSeconds(then, now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours <= 23)
        return QString::number(hours) + QStringLiteral("h ago");
    return QString::number(hours / 24) + QStringLiteral("d ago");
}

QString formatAlertAge(const QDateTime &then, const QDateTime &now)
{
    const qint64 days = elapsedSeconds(then, now) / 86400;
    if (days < 7)
        return formatTimeAgo(then, now);
    const QDate date = then.toLocalTime().date();
    return QStringLiteral("%1/%2").arg(date.day()).arg(date.month());
}

QString formatShortDate(const QDate &date)
{
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString formatEventAge(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = std::max<qint64>(0, elapsedSeconds(then, now));
    if (seconds < 60)
        return QString::number(seconds) + u's';
    const qint64 minutes = seconds / 60;
    if (minutes > 59)
        return QString::number(minutes / 60) + u'h';
    return QString::number(minutes) + u'm';
}

} // namespace kav::app
