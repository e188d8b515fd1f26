#pragma once
// One result of the backend's correlation engines, and what the correlation page derives from the
// list: the engine filter, the counters, the engine's colour and icon, the confidence percentage and
// its ink, the age text and the run summary.
#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kav::app {

struct CorrelationResult {
    QString title;
    QString description;
    QString engine;
    QString strength; // as sent ("very_strong")
    double confidence = 0;
    int indicatorCount = 0;
    QDateTime createdAt; // the epoch when absent or unreadable
    QStringList indicators;

    // A present value of the wrong JSON kind (a non-text type, strength, created_at, id or
    // description, a non-number confidence, a non-list indicators) throws JsonTypeError.
    static CorrelationResult fromJson(const QJsonObject &json);
};

namespace correlation {

// "All" and the six engines, in chip order.
QStringList engineFilters();
// The engine label of a wire type ("ttp" → "TTP", absent → "Unknown", others unchanged).
QString engineLabel(const std::optional<QString> &type);
// The strength with "_" as spaces.
QString humanStrength(const QString &strength);
// The colour of an engine; invalid for an engine without one (the page's muted ink).
QColor engineColour(const QString &engine);
QString engineIcon(const QString &engine);

QList<CorrelationResult> filtered(const QList<CorrelationResult> &results, const QString &engine);
int highConfidenceCount(const QList<CorrelationResult> &results);
// Confidence × 100 in double precision, truncated (0.29 → 28).
int confidencePercent(double confidence);
enum class ConfidenceBand { high, medium, low }; // ≥ 0.8, ≥ 0.5, below
ConfidenceBand confidenceBand(double confidence);
// "unknown" for the epoch; else "59m ago", "1h ago", "1d ago".
QString ageText(const QDateTime &time, const QDateTime &now);
// The snack bar after a run, from the number of correlations its answer lists.
QString runSummary(const QJsonObject &answer);

} // namespace correlation

} // namespace kav::app
