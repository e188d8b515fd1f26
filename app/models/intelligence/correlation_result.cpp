#include "models/intelligence/correlation_result.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"
#include "models/intelligence/threat_graph.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

QString indicatorText(const QJsonValue &value)
{
    return threatgraph::propertyText(value);
}

} // namespace

CorrelationResult CorrelationResult::fromJson(const QJsonObject &json)
{
    CorrelationResult result;
    result.engine = correlation::engineLabel(json::optString(json, QStringLiteral("type")));
    result.strength = json::string(json, QStringLiteral("strength"));
    if (const std::optional<QJsonArray> indicators = json::optArray(json, QStringLiteral("indicators")))
        for (const QJsonValue &value : *indicators)
            result.indicators.append(indicatorText(value));
    const std::optional<QString> created = json::optString(json, QStringLiteral("created_at"));
    const std::optional<QDateTime> parsed = created ? parseIsoDateTime(*created) : std::nullopt;
    result.createdAt = parsed.value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime));
    json::optString(json, QStringLiteral("id"));
    result.title = result.engine + QStringLiteral(" correlation");
    if (!result.strength.isEmpty())
        result.title += QStringLiteral(" (") + correlation::humanStrength(result.strength) + u')';
    result.description = json::string(json, QStringLiteral("description"));
    result.confidence = json::number(json, QStringLiteral("confidence"), 0.0);
    result.indicatorCount = int(result.indicators.size());
    return result;
}

namespace correlation {

QStringList engineFilters()
{
    return {QStringLiteral("All"),     QStringLiteral("Temporal"),   QStringLiteral("Infrastructure"),
            QStringLiteral("TTP"),     QStringLiteral("Behavioral"), QStringLiteral("Network"),
            QStringLiteral("Campaign")};
}

QString engineLabel(const std::optional<QString> &type)
{
    if (!type)
        return QStringLiteral("Unknown");
    static const QHash<QString, QString> labels{
        {QStringLiteral("temporal"), QStringLiteral("Temporal")},
        {QStringLiteral("infrastructure"), QStringLiteral("Infrastructure")},
        {QStringLiteral("ttp"), QStringLiteral("TTP")},
        {QStringLiteral("behavioral"), QStringLiteral("Behavioral")},
        {QStringLiteral("network"), QStringLiteral("Network")},
        {QStringLiteral("campaign"), QStringLiteral("Campaign")},
    };
    return labels.value(*type, *type);
}

QString humanStrength(const QString &strength)
{
    QString human = strength;
    return human.replace(u'_', u' ');
}

QColor engineColour(const QString &engine)
{
    static const QHash<QString, QRgb> colours{
        {QStringLiteral("Temporal"), 0xFF53D2D8}, {QStringLiteral("Infrastructure"), 0xFFFF5C6C},
        {QStringLiteral("TTP"), 0xFFC6FF3D},      {QStringLiteral("Behavioral"), 0xFFC79BD6},
        {QStringLiteral("Network"), 0xFF7FE6A8},  {QStringLiteral("Campaign"), 0xFFFF3DA6},
    };
    const auto it = colours.constFind(engine);
    return it == colours.constEnd() ? QColor() : QColor::fromRgba(*it);
}

QString engineIcon(const QString &engine)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("Temporal"), QStringLiteral("clock_circle")},
        {QStringLiteral("Infrastructure"), QStringLiteral("object_scan")},
        {QStringLiteral("TTP"), QStringLiteral("structure")},
        {QStringLiteral("Behavioral"), QStringLiteral("cpu")},
        {QStringLiteral("Network"), QStringLiteral("link")},
        {QStringLiteral("Campaign"), QStringLiteral("flag")},
    };
    return icons.value(engine, QStringLiteral("branching_paths_up"));
}

QList<CorrelationResult> filtered(const QList<CorrelationResult> &results, const QString &engine)
{
    if (engine == u"All")
        return results;
    QList<CorrelationResult> kept;
    for (const CorrelationResult &result : results)
        if (result.engine == engine)
            kept.append(result);
    return kept;
}

int highConfidenceCount(const QList<CorrelationResult> &results)
{
    return int(std::count_if(results.cbegin(), results.cend(),
                             [](const CorrelationResult &result) { return result.confidence >= 0.8; }));
}

int confidencePercent(double confidence)
{
    const double percent = std::trunc(confidence * 100.0);
    if (!std::isfinite(percent))
        return 0;
    return int(std::clamp(percent, -1e9, 1e9));
}

ConfidenceBand confidenceBand(double confidence)
{
    if (confidence >= 0.8)
        return ConfidenceBand::high;
    if (confidence >= 0.5)
        return ConfidenceBand::medium;
    return ConfidenceBand::low;
}

QString ageText(const QDateTime &time, const QDateTime &now)
{
    if (time.toMSecsSinceEpoch() == 0)
        return QStringLiteral("unknown");
    const qint64 seconds = time.secsTo(now);
    if (seconds / 60 < 60)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds / 3600 < 24)
        return QString::number(seconds / 3600) + QStringLiteral("h ago");
    return QString::number(seconds / 86400) + QStringLiteral("d ago");
}

QString runSummary(const QJsonObject &answer)
{
    const QJsonValue list = answer.value(QStringLiteral("correlations"));
    const qsizetype found = list.isArray() ? list.toArray().size() : 0;
    if (found == 0)
        return QStringLiteral("Correlation run complete \u2014 no new correlations found");
    return QStringLiteral("Correlation run complete \u2014 %1 correlation%2 found")
        .arg(found)
        .arg(found == 1 ? QString() : QStringLiteral("s"));
}

} // namespace correlation

} // namespace kav::app
