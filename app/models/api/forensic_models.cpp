#include "models/api/forensic_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace kav::app {

namespace {

// A number that becomes an int: truncated toward zero, refused when it is not finite or does not fit.
int truncatedInt(const QString &key, double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < double(std::numeric_limits<int>::min()) ||
        whole > double(std::numeric_limits<int>::max()))
        throw JsonTypeError(QStringLiteral("%1: number out of range").arg(key));
    return int(whole);
}

std::optional<int> optTruncatedInt(const QJsonObject &object, const QString &key)
{
    const std::optional<double> value = json::optNumber(object, key);
    if (!value)
        return std::nullopt;
    return truncatedInt(key, *value);
}

// The text entries of a list under `key`; anything else there (or a non-list) adds nothing.
QStringList textEntries(const QJsonObject &object, const QString &key)
{
    QStringList texts;
    const QJsonValue value = object.value(key);
    if (!value.isArray())
        return texts;
    for (const QJsonValue &entry : value.toArray()) {
        if (entry.isString())
            texts.append(entry.toString());
    }
    return texts;
}

QDateTime lenientTime(const QJsonObject &object, const QString &key, const QDateTime &fallback)
{
    const std::optional<QString> text = json::optString(object, key);
    if (!text)
        return fallback;
    const std::optional<QDateTime> parsed = parseIsoDateTime(*text);
    return parsed && parsed->isValid() ? *parsed : fallback;
}

ForensicFinding findingFromAnomaly(const QJsonObject &entry, const QDateTime &now)
{
    ForensicFinding finding;
    finding.id = json::optString(entry, QStringLiteral("id"));
    finding.title = json::string(entry, QStringLiteral("title"), QStringLiteral("Unknown Finding"));
    finding.description = json::string(entry, QStringLiteral("description"));
    finding.severity = parseFindingSeverity(json::optString(entry, QStringLiteral("severity")));
    finding.type = json::string(entry, QStringLiteral("type"), QStringLiteral("unknown"));
    const QJsonValue match = entry.value(QStringLiteral("ioc_match"));
    if (match.isObject()) {
        const QJsonValue value = match.toObject().value(QStringLiteral("value"));
        if (value.isString())
            finding.indicators.append(value.toString());
    }
    finding.indicators.append(textEntries(entry, QStringLiteral("mitre_techniques")));
    for (const char *key : {"confidence", "path", "process_name"}) {
        const QString name = QString::fromLatin1(key);
        if (const auto value = json::present(entry, name))
            finding.metadata.insert(name, *value);
    }
    const QJsonValue evidence = entry.value(QStringLiteral("evidence"));
    if (evidence.isObject()) {
        const QJsonObject facts = evidence.toObject();
        for (auto it = facts.begin(); it != facts.end(); ++it)
            finding.metadata.insert(it.key(), it.value());
    }
    finding.timestamp = lenientTime(entry, QStringLiteral("timestamp"), now);
    return finding;
}

} // namespace

QString forensicAnalysisTypeName(ForensicAnalysisType)
{
    return QStringLiteral("Full Analysis");
}

QString forensicAnalysisTypeDescription(ForensicAnalysisType)
{
    return QStringLiteral("Comprehensive forensic scan");
}

QString findingSeverityLabel(FindingSeverity severity)
{
    switch (severity) {
    case FindingSeverity::critical:
        return QStringLiteral("Critical");
    case FindingSeverity::high:
        return QStringLiteral("High");
    case FindingSeverity::medium:
        return QStringLiteral("Medium");
    case FindingSeverity::low:
        return QStringLiteral("Low");
    case FindingSeverity::info:
        break;
    }
    return QStringLiteral("Info");
}

quint32 findingSeverityColor(FindingSeverity severity)
{
    switch (severity) {
    case FindingSeverity::critical:
        return 0xFFFF1744;
    case FindingSeverity::high:
        return 0xFFFF5722;
    case FindingSeverity::medium:
        return 0xFFFF9800;
    case FindingSeverity::low:
        return 0xFFFFEB3B;
    case FindingSeverity::info:
        break;
    }
    return 0xFF2196F3;
}

FindingSeverity parseFindingSeverity(const std::optional<QString> &text)
{
    if (!text)
        return FindingSeverity::info;
    const QString lower = text->toLower();
    if (lower == QLatin1String("critical"))
        return FindingSeverity::critical;
    if (lower == QLatin1String("high"))
        return FindingSeverity::high;
    if (lower == QLatin1String("medium"))
        return FindingSeverity::medium;
    if (lower == QLatin1String("low"))
        return FindingSeverity::low;
    return FindingSeverity::info;
}

bool ForensicAnalysisResult::hasThreat() const
{
    if (!detectedThreats.isEmpty() || infectionLikelihood >= 0.5)
        return true;
    for (const ForensicFinding &finding : findings) {
        if (finding.severity == FindingSeverity::critical || finding.severity == FindingSeverity::high)
            return true;
    }
    return false;
}

ForensicAnalysisResult parseForensicAnalysis(const QJsonObject &answer, ForensicAnalysisType type,
                                             const QString &localId, const QDateTime &startedAt,
                                             const QDateTime &now)
{
    if (!json::present(answer, QStringLiteral("anomalies")) &&
        !json::present(answer, QStringLiteral("total_anomalies")))
        throw JsonFormatError(QStringLiteral("Unexpected forensic analysis response: missing \"anomalies\""));

    ForensicAnalysisResult result;
    result.type = type;
    const QJsonValue anomalies = answer.value(QStringLiteral("anomalies"));
    if (anomalies.isArray()) {
        for (const QJsonValue &entry : anomalies.toArray()) {
            if (entry.isObject())
                result.findings.append(findingFromAnomaly(entry.toObject(), now));
        }
    }

    const QJsonValue threats = answer.value(QStringLiteral("detected_threats"));
    if (threats.isArray()) {
        int position = 0;
        for (const QJsonValue &value : threats.toArray()) {
            if (!value.isObject())
                continue;
            ++position;
            const QJsonObject entry = value.toObject();
            DetectedThreat threat;
            threat.severity = parseFindingSeverity(json::optString(entry, QStringLiteral("severity")));
            threat.mitreTechniques = textEntries(entry, QStringLiteral("mitre_techniques"));
            threat.remediation = textEntries(entry, QStringLiteral("remediation"));
            threat.type = json::optString(entry, QStringLiteral("type"));
            threat.name = json::optString(entry, QStringLiteral("name"));
            threat.confidence = json::optNumber(entry, QStringLiteral("confidence"));
            threat.description = json::optString(entry, QStringLiteral("description"));
            threat.attribution = json::optString(entry, QStringLiteral("attribution"));

            ForensicFinding finding;
            finding.id = QStringLiteral("threat-") + threat.type.value_or(QString::number(position));
            finding.title = threat.name.value_or(QStringLiteral("Detected Threat"));
            finding.description = threat.description.value_or(QString());
            finding.severity = threat.severity;
            finding.type = threat.type.value_or(QStringLiteral("threat"));
            finding.indicators = threat.mitreTechniques;
            finding.timestamp = now;
            finding.metadata.insert(
                QStringLiteral("confidence"),
                json::present(entry, QStringLiteral("confidence")).value_or(QJsonValue()));
            if (threat.attribution)
                finding.metadata.insert(QStringLiteral("attribution"), *threat.attribution);
            if (!threat.remediation.isEmpty())
                finding.metadata.insert(QStringLiteral("remediation"),
                                        QJsonArray::fromStringList(threat.remediation));
            result.detectedThreats.append(threat);
            result.findings.append(finding);
        }
    }

    result.id = json::optString(answer, QStringLiteral("id")).value_or(localId);
    result.startedAt = lenientTime(answer, QStringLiteral("started_at"), startedAt);
    result.completedAt = lenientTime(answer, QStringLiteral("completed_at"), now);
    result.infectionLikelihood =
        json::optNumber(answer, QStringLiteral("infection_likelihood")).value_or(0.0);
    result.totalAnomalies =
        optTruncatedInt(answer, QStringLiteral("total_anomalies")).value_or(int(result.findings.size()));
    result.recommendations = textEntries(answer, QStringLiteral("recommendations"));
    return result;
}

IOCStats parseIOCStats(const QJsonObject &answer, const QDateTime &now)
{
    const std::optional<int> total = optTruncatedInt(answer, QStringLiteral("total"));
    if (!total)
        throw JsonFormatError(QStringLiteral("Unexpected IOC stats response: missing \"total\""));
    IOCStats stats;
    stats.totalIOCs = *total;
    stats.domains = optTruncatedInt(answer, QStringLiteral("domains")).value_or(0);
    stats.ips = optTruncatedInt(answer, QStringLiteral("ips")).value_or(0);
    stats.hashes = optTruncatedInt(answer, QStringLiteral("hashes")).value_or(0);
    stats.pathPatterns = optTruncatedInt(answer, QStringLiteral("path_patterns")).value_or(0);
    stats.processPatterns = optTruncatedInt(answer, QStringLiteral("process_patterns")).value_or(0);
    stats.lastUpdated = now;
    return stats;
}

} // namespace kav::app
