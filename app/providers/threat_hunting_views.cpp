#include "providers/threat_hunting_views.h"

#include "core/iso_date_time.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <map>

namespace kav::app {

namespace {

// A JSON value's text form, as the screens show any value: texts as they are, numbers without a
// needless fraction, other kinds as compact JSON.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Array:
    case QJsonValue::Object:
        return QString::fromUtf8(value.isArray()
                                     ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                     : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return {};
}

bool present(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

double numberOr(const QJsonValue &value, double fallback)
{
    return value.isDouble() && std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
}

std::optional<QDateTime> timeOf(const QJsonValue &value)
{
    if (!present(value))
        return std::nullopt;
    return parseIsoDateTime(textForm(value));
}

} // namespace

QString truncatedPercent(double fraction)
{
    // Truncated as the correlation page truncates its confidences, so one value reads the same on
    // both (0.29 × 100 is 28.999… in binary, shown as 28%).
    const double percent = std::trunc(fraction * 100);
    return (std::isfinite(percent) ? QString::number(qint64(percent)) : QStringLiteral("0")) + u'%';
}

QString findingSeverityLabel(double severity)
{
    if (severity >= 0.9)
        return QStringLiteral("Critical");
    if (severity >= 0.7)
        return QStringLiteral("High");
    if (severity >= 0.5)
        return QStringLiteral("Medium");
    if (severity >= 0.3)
        return QStringLiteral("Low");
    return QStringLiteral("Informational");
}

QString findingTypeText(FindingType type)
{
    const QString name = findingTypeName(type);
    QString text;
    for (const QChar c : name) {
        if (c.isUpper())
            text += u' ';
        text += c;
    }
    return text.trimmed();
}

QString findingTypeIcon(FindingType type)
{
    switch (type) {
    case FindingType::malwareIndicator:
        return QStringLiteral("bug");
    case FindingType::suspiciousApp:
        return QStringLiteral("smartphone");
    case FindingType::networkAnomaly:
        return QStringLiteral("wi_fi_router");
    case FindingType::dataExfiltration:
        return QStringLiteral("arrow_up");
    case FindingType::persistenceMechanism:
        return QStringLiteral("refresh");
    case FindingType::privilegeAbuse:
        return QStringLiteral("crown");
    case FindingType::configurationRisk:
        return QStringLiteral("settings");
    case FindingType::vulnerableComponent:
        return QStringLiteral("danger_triangle");
    }
    return QStringLiteral("danger_triangle");
}

QString huntTypeIcon(HuntType type)
{
    switch (type) {
    case HuntType::iocSweep:
        return QStringLiteral("magnifer");
    case HuntType::behaviorAnalysis:
        return QStringLiteral("cpu");
    case HuntType::anomalyDetection:
        return QStringLiteral("graph_up");
    case HuntType::threatIntel:
        return QStringLiteral("structure");
    case HuntType::dataExfiltration:
    case HuntType::privilegeEscalation:
        return QStringLiteral("arrow_up");
    case HuntType::persistenceMechanism:
        return QStringLiteral("refresh");
    case HuntType::lateralMovement:
        return QStringLiteral("transfer_horizontal");
    }
    return QStringLiteral("magnifer");
}

QList<std::pair<HuntPriority, QList<ThreatHunt>>> huntsByPriority(const QList<ThreatHunt> &hunts)
{
    std::map<int, QList<ThreatHunt>> groups;
    for (const ThreatHunt &hunt : hunts)
        groups[int(hunt.priority)] << hunt;
    QList<std::pair<HuntPriority, QList<ThreatHunt>>> ordered;
    for (const auto &[priority, members] : groups)
        ordered.append({HuntPriority(priority), members});
    return ordered;
}

std::optional<HuntBadge> huntBadge(const std::optional<HuntResult> &result)
{
    if (!result)
        return std::nullopt;
    if (!result->findings.isEmpty())
        return HuntBadge{QString::number(result->findings.size()) + QStringLiteral(" findings"),
                         result->hasCriticalFindings() ? 0xFFFF5C6Cu : 0xFFFF3DA6u};
    if (result->unavailableRules.isEmpty())
        return HuntBadge{QStringLiteral("Clean"), 0xFFC6FF3Du};
    return HuntBadge{QStringLiteral("Inconclusive"), 0xFFFF3DA6u};
}

QList<HuntFinding> findingsBySeverity(const QList<HuntResult> &results)
{
    QList<HuntFinding> findings;
    for (const HuntResult &result : results)
        findings << result.findings;
    std::stable_sort(findings.begin(), findings.end(),
                     [](const HuntFinding &a, const HuntFinding &b) { return a.severity > b.severity; });
    return findings;
}

QList<std::pair<QString, QList<ThreatHunt>>> techniqueCoverage(const QList<ThreatHunt> &hunts)
{
    QList<std::pair<QString, QList<ThreatHunt>>> coverage;
    QHash<QString, qsizetype> positions;
    for (const ThreatHunt &hunt : hunts)
        for (const QString &technique : hunt.mitreTechniques) {
            auto at = positions.constFind(technique);
            if (at == positions.cend()) {
                at = positions.insert(technique, coverage.size());
                coverage.append({technique, {}});
            }
            coverage[*at].second << hunt;
        }
    return coverage;
}

QString mitreDescription(const QString &techniqueId)
{
    static const QHash<QString, QString> descriptions{
        {QStringLiteral("T1204"), QStringLiteral("User Execution - Adversary relies on user action")},
        {QStringLiteral("T1566"), QStringLiteral("Phishing - Attempt to obtain sensitive information")},
        {QStringLiteral("T1417"), QStringLiteral("Input Capture - Capture user input via keylogging")},
        {QStringLiteral("T1429"), QStringLiteral("Audio Capture - Record audio from device")},
        {QStringLiteral("T1512"), QStringLiteral("Video Capture - Record video from device cameras")},
        {QStringLiteral("T1533"), QStringLiteral("Data from Local System - Collect data from device")},
        {QStringLiteral("T1636"), QStringLiteral("Contact List Access - Access contacts database")},
        {QStringLiteral("T1537"), QStringLiteral("Transfer Data to Cloud - Exfiltrate to cloud storage")},
        {QStringLiteral("T1398"),
         QStringLiteral("Boot/Logon Initialization Scripts - Establish persistence")},
        {QStringLiteral("T1624"), QStringLiteral("Event Triggered Execution - Execute on system events")},
        {QStringLiteral("T1571"), QStringLiteral("Non-Standard Port - Use unusual ports for C2")},
        {QStringLiteral("T1573"), QStringLiteral("Encrypted Channel - Encrypted C2 communication")},
        {QStringLiteral("T1071"), QStringLiteral("Application Layer Protocol - Use standard protocols")},
        {QStringLiteral("T1404"), QStringLiteral("Exploitation for Privilege Escalation")},
        {QStringLiteral("T1428"), QStringLiteral("Exploitation of Remote Services")},
    };
    return descriptions.value(techniqueId, QStringLiteral("Mobile attack technique"));
}

QString formatHuntDate(const QDateTime &time, const QDateTime &now)
{
    const qint64 seconds = time.secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = seconds / 3600;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return QString::number(days) + QStringLiteral("d ago");
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString formatModelDate(const QDateTime &time, const QDateTime &now)
{
    const qint64 days = time.secsTo(now) / 86400;
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    return QString::number(days) + QStringLiteral(" days ago");
}

HuntGraphNode HuntGraphNode::fromJson(const QJsonObject &json)
{
    HuntGraphNode node;
    const QJsonValue properties = json.value(QStringLiteral("properties"));
    if (properties.isObject())
        node.properties = properties.toObject().toVariantMap();
    const QJsonValue id = json.value(QStringLiteral("id"));
    node.id = present(id) ? textForm(id) : QString();
    const QJsonObject props = properties.toObject();
    const QJsonValue label = json.value(QStringLiteral("label"));
    if (props.value(QStringLiteral("value")).isString())
        node.label = props.value(QStringLiteral("value")).toString();
    else if (props.value(QStringLiteral("name")).isString())
        node.label = props.value(QStringLiteral("name")).toString();
    else if (present(label))
        node.label = textForm(label);
    else
        node.label = node.id;
    const QJsonValue type = json.value(QStringLiteral("type"));
    node.type = present(type) ? textForm(type) : present(label) ? textForm(label) : QStringLiteral("unknown");
    return node;
}

HuntGraphKind huntGraphKind(const QString &type)
{
    const QString key = type.toLower();
    if (key == QLatin1String("threatactor") || key == QLatin1String("threat-actor"))
        return {QStringLiteral("threatactor"), 0xFFFF5C6Cu, QStringLiteral("user"),
                QStringLiteral("Threat Actor")};
    if (key == QLatin1String("malware"))
        return {key, 0xFFE0354Au, QStringLiteral("bug"), QStringLiteral("Malware")};
    if (key == QLatin1String("campaign"))
        return {key, 0xFFFF3DA6u, QStringLiteral("structure"), QStringLiteral("Campaign")};
    if (key == QLatin1String("indicator"))
        return {key, 0xFFC6FF3Du, QStringLiteral("danger_triangle"), QStringLiteral("Indicator")};
    if (key == QLatin1String("tool"))
        return {key, 0xFFC79BD6u, QStringLiteral("server_square"), QStringLiteral("Tool")};
    return {key, std::nullopt, QStringLiteral("help"), type};
}

HuntGraph buildHuntGraph(const QList<QJsonObject> &nodes, const QList<QJsonObject> &relations)
{
    constexpr int kShown = 12;
    HuntGraph graph;
    graph.relationCount = int(relations.size());
    QStringList kinds;
    for (const QJsonObject &json : nodes) {
        HuntGraphNode node = HuntGraphNode::fromJson(json);
        if (node.id.isEmpty())
            continue;
        HuntGraphKind kind = huntGraphKind(node.type);
        if (!kinds.contains(kind.key)) {
            kinds << kind.key;
            if (!kind.colour)
                kind.displayName = kind.key;
            graph.legend << kind;
        }
        graph.entities << node;
    }
    graph.shown = graph.entities.mid(0, kShown);
    QHash<QString, int> index; // the later of two shown entities with one id wins
    for (int i = 0; i < graph.shown.size(); ++i) {
        graph.points << QPointF(150 + 150 * (i % 3), 80 + 100 * (i / 3));
        index.insert(graph.shown.at(i).id, i);
    }
    const int n = int(graph.shown.size());
    graph.canvasHeight = n == 0 ? 300 : std::max(300, 100 * ((n - 1) / 3) + 160);
    for (const QJsonObject &relation : relations) {
        const QJsonValue from = relation.value(QStringLiteral("from"));
        const QJsonValue to = relation.value(QStringLiteral("to"));
        const auto a = index.constFind(textForm(from));
        const auto b = index.constFind(textForm(to));
        if (!present(from) || !present(to) || a == index.cend() || b == index.cend())
            continue;
        if (graph.points.at(*a) == graph.points.at(*b))
            continue;
        graph.edges.append({*a, *b});
    }
    return graph;
}

int connectionCount(const QList<QJsonObject> &relations, const QString &id)
{
    return int(std::count_if(relations.cbegin(), relations.cend(), [&id](const QJsonObject &relation) {
        const QJsonValue from = relation.value(QStringLiteral("from"));
        const QJsonValue to = relation.value(QStringLiteral("to"));
        return (present(from) && textForm(from) == id) || (present(to) && textForm(to) == id);
    }));
}

QList<std::pair<QString, QString>> shownProperties(const HuntGraphNode &node)
{
    QList<std::pair<QString, QString>> rows;
    const QJsonObject properties = QJsonObject::fromVariantMap(node.properties);
    for (auto it = properties.constBegin(); it != properties.constEnd() && rows.size() < 12; ++it)
        rows.append({it.key(), textForm(it.value())});
    return rows;
}

bool CorrelationEvent::isStrong() const
{
    return strength == QLatin1String("strong") || strength == QLatin1String("very_strong");
}

CorrelationEvent CorrelationEvent::fromJson(const QJsonObject &json)
{
    CorrelationEvent event;
    const QJsonValue type = json.value(QStringLiteral("type"));
    event.engine =
        correlationEngineLabel(present(type) ? std::optional<QString>(textForm(type)) : std::nullopt);
    const QJsonValue strength = json.value(QStringLiteral("strength"));
    event.strength = present(strength) ? textForm(strength) : QString();
    event.confidence = numberOr(json.value(QStringLiteral("confidence")), 0);
    const QJsonValue description = json.value(QStringLiteral("description"));
    event.description = present(description) ? textForm(description) : QString();
    for (const QJsonValue &indicator : json.value(QStringLiteral("indicators")).toArray())
        event.indicators << textForm(indicator);
    event.createdAt = timeOf(json.value(QStringLiteral("created_at")));
    return event;
}

QString correlationEngineLabel(const std::optional<QString> &type)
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

std::optional<QRgb> correlationEngineColour(const QString &label)
{
    static const QHash<QString, QRgb> colours{
        {QStringLiteral("Temporal"), 0xFF53D2D8u}, {QStringLiteral("Infrastructure"), 0xFFFF5C6Cu},
        {QStringLiteral("TTP"), 0xFFC6FF3Du},      {QStringLiteral("Behavioral"), 0xFFC79BD6u},
        {QStringLiteral("Network"), 0xFF7FE6A8u},  {QStringLiteral("Campaign"), 0xFFFF3DA6u},
    };
    if (const auto it = colours.constFind(label); it != colours.cend())
        return *it;
    return std::nullopt;
}

QString correlationRunMessage(int found)
{
    if (found == 0)
        return QStringLiteral("Correlation run complete — no new correlations found");
    return QStringLiteral("Correlation run complete — %1 correlation%2 found")
        .arg(found)
        .arg(found == 1 ? QString() : QStringLiteral("s"));
}

MlModelView MlModelView::fromJson(const QJsonObject &json, const QDateTime &now)
{
    MlModelView model;
    const auto textOr = [&json](const char *key, const QString &fallback) {
        const QJsonValue value = json.value(QString::fromLatin1(key));
        return present(value) ? textForm(value) : fallback;
    };
    model.name = textOr("name", QStringLiteral("Unknown Model"));
    model.description = textOr("description", QString());
    model.type = textOr("type", QStringLiteral("Unknown"));
    model.accuracy = numberOr(json.value(QStringLiteral("accuracy")), 0);
    model.isActive = json.value(QStringLiteral("is_active")).toBool(false);
    model.lastTrained = timeOf(json.value(QStringLiteral("last_trained"))).value_or(now);
    const double anomalies = numberOr(json.value(QStringLiteral("anomalies_detected")), 0);
    model.anomaliesDetected = std::abs(anomalies) < 2e9 ? int(anomalies) : 0;
    return model;
}

QString accuracyText(double accuracy)
{
    return QString::number(accuracy * 100, 'f', 1) + u'%';
}

} // namespace kav::app
