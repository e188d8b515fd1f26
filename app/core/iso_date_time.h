#pragma once
// ISO-8601 date-time texts as the backend and the stored files use them.
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>

namespace kav::app {

// Parses an ISO-8601 date ("2026-01-31") or date-time ("2026-01-31T10:15", "...T10:15:30.250",
// "20260131T101530", a space instead of "T", an optional "Z" or +hh[:mm] / -hh[:mm] offset).
// Text with a zone is an instant and comes back in local time; text without one is local time.
// Fractions finer than milliseconds are cut off. Nullopt for anything else, including dates and
// times out of range.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// Local time as "yyyy-MM-ddTHH:mm:ss.zzz" (no zone suffix).
QString toIsoString(const QDateTime &dateTime);

} // namespace kav::app
