#pragma once
// Number texts of the dashboard and home screens. Rounding is half away from zero throughout.
#include <QString>
#include <QtGlobal>

namespace kav::app {

// Counters in compact form: below 1,000 the plain integer ("999"); below 1,000,000 thousands with
// exactly one decimal and "K" ("1.0K", "1.5K", "1000.0K" for 999,999); from 1,000,000 millions with
// one decimal and "M" ("2.5M"). The decimal is computed exactly, so 1,150 gives "1.2K".
QString formatCompactNumber(qint64 value);

// A 0-100 score as a whole percentage ("72%", 89.5 gives "90%"); "—" for a negative score, which
// means that nothing has been assessed.
QString formatScorePercent(double score);

// A count and its noun, singular for exactly one: countedNoun(1, "threat") is "1 threat", 3 gives
// "3 threats"; `plural` for a noun that does not just take an "s" ("entity", "entities").
QString countedNoun(qint64 count, const QString &singular, const QString &plural = {});

// A whole count with a comma between groups of three digits ("0", "1,234", "-12,345").
QString formatGroupedNumber(qint64 value);

} // namespace kav::app
