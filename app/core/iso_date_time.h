#pragma once
// ISO-8601 date-time texts as the backend and the stored files use them.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace kav::app {

// A parsed time. `local` is the local wall time of the instant, carried with the local zone's
// offset at that instant (an offset-from-UTC QDateTime: building it asks the C library nothing).
// `hasZone` tells whether the text named its zone ("Z" or an offset): such a time is an instant
// whose UTC date is meaningful; a text without a zone is a local wall time.
struct IsoTime {
    QDateTime local;
    bool hasZone = false;
};

// Parses an ISO-8601 date ("2026-01-31") or date-time ("2026-01-31T10:15", "...T10:15:30.250",
// "20260131T101530", a space instead of "T", an optional "Z" or +hh[:mm] / -hh[:mm] offset); years
// have 4 to 6 digits and an optional sign. Text with a zone is an instant and comes back in local
// time; text without one is local time, and a local time that the clocks skip (a daylight-saving
// gap) moves forward by the gap, as the clocks did. Fractions finer than milliseconds are cut off.
// Nullopt for anything else, including dates and times out of range and results whose local year
// toIsoString could not write.
std::optional<IsoTime> parseIsoTime(QStringView text);

// parseIsoTime() as a QDateTime of local time (Qt::LocalTime).
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// Local time as "yyyy-MM-ddTHH:mm:ss.zzz" (no zone suffix); a year outside 0..9999 is written as
// a sign and six digits ("+010000-01-01T..."). Every text it writes reads back with parseIsoTime.
// Empty for an invalid time or one whose year has more than six digits.
QString toIsoString(const QDateTime &dateTime);
// toIsoString() followed by the local offset ("+01:00"), which keeps the instant and the fact
// that the time named its zone. Empty when toIsoString() is.
QString toIsoStringWithOffset(const QDateTime &dateTime);

} // namespace kav::app
