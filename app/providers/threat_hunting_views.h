#pragma once
// What the threat hunting screen shows, decided here so the screen only lays it out: the hunt
// groups and badges, the findings in severity order with their labels, the technique coverage,
// the small entity graph of the Graph tab, the correlation events, the model records, and the short
// relative dates. The backend's graph, correlation and model objects are read here, key by key.
#include "models/security/threat_hunt.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kav::app {

// The integer part of `fraction` × 100 followed by "%" (0.999 → "99%", 0.29 → "29%").
QString truncatedPercent(double fraction);

// "Critical" (0.9 and up), "High" (0.7), "Medium" (0.5), "Low" (0.3), else "Informational".
QString findingSeverityLabel(double severity);
// The member's name split before each capital ("malware Indicator").
QString findingTypeText(FindingType type);
QString findingTypeIcon(FindingType type);
QString huntTypeIcon(HuntType type);

// The hunts grouped by priority, groups in priority order, hunts in list order.
QList<std::pair<HuntPriority, QList<ThreatHunt>>> huntsByPriority(const QList<ThreatHunt> &hunts);

// The badge of a hunt card for its last result: none without a result.
struct HuntBadge {
    QString text;
    QRgb colour;
};
std::optional<HuntBadge> huntBadge(const std::optional<HuntResult> &result);

// Every finding of `results`, most severe first (a stable order among equals).
QList<HuntFinding> findingsBySeverity(const QList<HuntResult> &results);

// Each technique id with the hunts that list it, ids in first-seen order.
QList<std::pair<QString, QList<ThreatHunt>>> techniqueCoverage(const QList<ThreatHunt> &hunts);
QString mitreDescription(const QString &techniqueId);

// Elapsed time from `time` to `now` as "12m ago", "5h ago", "3d ago", or the date as d/m/yyyy from
// 7 whole days on.
QString formatHuntDate(const QDateTime &time, const QDateTime &now);
// Whole days from `time` to `now`: "Today", "Yesterday" or "<n> days ago".
QString formatModelDate(const QDateTime &time, const QDateTime &now);

// ---- the Graph tab

struct HuntGraphNode {
    QString id;
    QString label;
    QString type;
    QVariantMap properties;

    static HuntGraphNode fromJson(const QJsonObject &json);
};

// The look of an entity kind; `colour` none for the muted ink of other kinds.
struct HuntGraphKind {
    QString key; // the type in lower case
    std::optional<QRgb> colour;
    QString icon;
    QString displayName;
};
HuntGraphKind huntGraphKind(const QString &type);

struct HuntGraph {
    QList<HuntGraphNode> entities;    // every node with an id, in list order
    QList<HuntGraphNode> shown;       // the first twelve
    QList<QPointF> points;            // of each shown entity, on a three-column grid
    QList<std::pair<int, int>> edges; // indices into `shown` of the relations drawn
    int canvasHeight = 300;
    QList<HuntGraphKind> legend; // each kind once, in first-seen order
    int relationCount = 0;       // every relation received, drawn or not
};
HuntGraph buildHuntGraph(const QList<QJsonObject> &nodes, const QList<QJsonObject> &relations);
// How many relations touch `id` at either end.
int connectionCount(const QList<QJsonObject> &relations, const QString &id);
// The first twelve properties of an entity, as texts.
QList<std::pair<QString, QString>> shownProperties(const HuntGraphNode &node);

// ---- the Correlate tab

struct CorrelationEvent {
    QString engine; // a label of correlationEngineLabel
    QString strength;
    double confidence = 0;
    QString description;
    QStringList indicators;
    std::optional<QDateTime> createdAt;

    bool isStrong() const;
    bool isHighConfidence() const { return confidence >= 0.8; }
    static CorrelationEvent fromJson(const QJsonObject &json);
};
// "temporal" → "Temporal", "ttp" → "TTP", ...; "Unknown" for none; any other value unchanged.
QString correlationEngineLabel(const std::optional<QString> &type);
// The engine's colour; none for the muted ink of other engines.
std::optional<QRgb> correlationEngineColour(const QString &label);

// "Correlation run complete — no new correlations found", or "... — <n> correlation(s) found".
QString correlationRunMessage(int found);

// ---- the ML tab

struct MlModelView {
    QString name;
    QString description;
    QString type;
    double accuracy = 0;
    bool isActive = false;
    QDateTime lastTrained;
    int anomaliesDetected = 0;

    static MlModelView fromJson(const QJsonObject &json, const QDateTime &now);
};
// The accuracy × 100 with one decimal and "%" (0.935 → "93.5%").
QString accuracyText(double accuracy);

} // namespace kav::app
