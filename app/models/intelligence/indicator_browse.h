#pragma once
// What the Intelligence Core screen shows of the backend's indicators and verdicts: the type filter's
// labels and the display name, icon and severity label of each indicator, the Browse list after the
// filter and the search, its three counters, and the splitting of the Check input into values.
#include "models/api/indicator_type.h"
#include "models/api/intelligence_models.h"
#include "models/api/severity_level.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace kav::app::intel {

// The filter chips in display order, "All" first.
QStringList typeFilters();
// The filter label an indicator type belongs to ("IP Address" for ipv4 and ipv6, ...); a label of its
// own for the types no filter names ("Phone Number", "Wi-Fi Network", "Certificate", "Unknown").
QString typeDisplayName(IndicatorType type);
// The icon of a display name (compared in lower case); "question_circle" for "Unknown" and any other.
QString typeIcon(const QString &displayName);
// "Critical", "High", "Medium", "Low", "Info", "Unknown".
QString severityLabel(SeverityLevel level);
// A confidence of 0..1 as a whole percentage, truncated toward zero (0.876 → 87).
int confidencePercent(double confidence);
// Day, month and year of the time as given (no conversion to local time), without leading zeros:
// "7/3/2024".
QString dayMonthYear(const QDateTime &time);

// One request per line of `input` that holds more than blanks, each value trimmed, in input order.
QList<IndicatorCheckRequest> checkRequestsFrom(const QString &input);

// The indicators the Browse list shows: those of `selectedType` ("All" for every type) whose value
// contains `query` (already trimmed and lower-cased) ignoring case, in the held order.
QList<ThreatIndicator> browseList(const QList<ThreatIndicator> &indicators, const QString &selectedType,
                                  const QString &query);

// The counters above the list; they ignore the filter and the search.
struct IndicatorCounters {
    int total = 0;
    int critical = 0; // critical and high together
    int medium = 0;
};
IndicatorCounters countersOf(const QList<ThreatIndicator> &indicators);

} // namespace kav::app::intel
