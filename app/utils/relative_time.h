#pragma once
// "How long ago" texts of the dashboard and home screens, and the short calendar date of lists. Every text
// counts whole units from `then` to `now`, truncated toward zero; `now` is the clock's now at the caller.
#include <QDateTime>
#include <QString>

namespace kav::app {

// "Just now" under a minute (and for a time in the future), then "5m ago", "23h ago" (up to 23 whole
// hours), then "2d ago". Used for the last refresh, the last scan and the connection's last event
// and check.
QString formatTimeAgo(const QDateTime &then, const QDateTime &now);

// The age of an alert: as formatTimeAgo up to six whole days, then the local calendar date of
// `then` as day/month without leading zeros ("5/3" for 5 March).
QString formatAlertAge(const QDateTime &then, const QDateTime &now);

// A calendar date as every list shows one: day/month/year without leading zeros ("5/3/2026" for
// 5 March 2026).
QString formatShortDate(const QDate &date);

// The age of a live event, short form without a day unit: "59s", "1m", "3h", "30h". A time in the
// future (clock skew between the server and this machine) reads "0s".
QString formatEventAge(const QDateTime &then, const QDateTime &now);

} // namespace kav::app
