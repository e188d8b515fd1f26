#include "models/security/threat_hunt.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QHash>

#include <algorithm>
#include <array>

namespace kav::app {

namespace {

template<typename E, std::size_t N> QString nameOf(E value, const std::array<const char *, N> &names)
{
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString();
}

// The member whose name equals `value` exactly; `fallback` for any other value (also a non-text).
template<typename E, std::size_t N>
E memberNamed(const QJsonValue &value, const std::array<const char *, N> &names, E fallback)
{
    if (!value.isString())
        return fallback;
    const QString text = value.toString();
    for (std::size_t i = 0; i < N; ++i)
        if (text == QLatin1String(names[i]))
            return static_cast<E>(i);
    return fallback;
}

constexpr std::array<const char *, 8> kHuntTypes{
    "iocSweep",         "behaviorAnalysis",     "anomalyDetection", "threatIntel",
    "dataExfiltration", "persistenceMechanism", "lateralMovement",  "privilegeEscalation"};
constexpr std::array<const char *, 8> kHuntTypeDisplay{
    "IOC Sweep", "Behavior Analysis",   "Anomaly Detection", "", "Data Exfiltration", "Persistence",
    "",          "Privilege Escalation"};
constexpr std::array<const char *, 8> kHuntTypeDescriptions{"Search for known indicators",
                                                            "Detect suspicious behaviors",
                                                            "Find statistical anomalies",
                                                            "",
                                                            "Detect data theft attempts",
                                                            "Find persistence mechanisms",
                                                            "",
                                                            "Find escalation attempts"};
constexpr std::array<const char *, 4> kPriorities{"critical", "high", "medium", "low"};
constexpr std::array<const char *, 4> kHuntStatuses{"pending", "running", "completed", "failed"};
constexpr std::array<const char *, 8> kRuleTypes{"signature", "hash",       "domain",   "ip",
                                                 "path",      "permission", "behavior", "network"};
constexpr std::array<const char *, 8> kFindingTypes{
    "malwareIndicator",     "suspiciousApp",  "networkAnomaly",    "dataExfiltration",
    "persistenceMechanism", "privilegeAbuse", "configurationRisk", "vulnerableComponent"};
constexpr std::array<const char *, 6> kCaseStatuses{"open",     "investigating", "pendingAction",
                                                    "resolved", "falsePositive", "closed"};
constexpr std::array<const char *, 6> kCaseLabels{"Open",     "Investigating",  "Pending Action",
                                                  "Resolved", "False Positive", "Closed"};
constexpr std::array<const char *, 6> kCaseDescriptions{
    "Case is open",  "Under investigation",      "Awaiting action",
    "Case resolved", "Marked as false positive", "Case closed"};

QJsonArray toArray(const QStringList &texts)
{
    return QJsonArray::fromStringList(texts);
}

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QDateTime timeOr(const QJsonObject &json, const QString &key, const QDateTime &now)
{
    return json::dateTime(json, key, now);
}

} // namespace

QString huntTypeName(HuntType type)
{
    return nameOf(type, kHuntTypes);
}
QString huntTypeDisplayName(HuntType type)
{
    return nameOf(type, kHuntTypeDisplay);
}
QString huntTypeDescription(HuntType type)
{
    return nameOf(type, kHuntTypeDescriptions);
}
QString huntPriorityName(HuntPriority priority)
{
    return nameOf(priority, kPriorities);
}
QString huntStatusName(HuntStatus status)
{
    return nameOf(status, kHuntStatuses);
}
QString ruleTypeName(HuntRuleType type)
{
    return nameOf(type, kRuleTypes);
}
QString findingTypeName(FindingType type)
{
    return nameOf(type, kFindingTypes);
}
QString caseStatusName(CaseStatus status)
{
    return nameOf(status, kCaseStatuses);
}
QString caseStatusLabel(CaseStatus status)
{
    return nameOf(status, kCaseLabels);
}
QString caseStatusDescription(CaseStatus status)
{
    return nameOf(status, kCaseDescriptions);
}
QString casePriorityName(CasePriority priority)
{
    return nameOf(priority, kPriorities);
}

QJsonObject HuntFinding::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("rule_id"), ruleId},
            {QStringLiteral("rule_name"), ruleName},
            {QStringLiteral("type"), findingTypeName(type)},
            {QStringLiteral("description"), description},
            {QStringLiteral("severity"), severity},
            {QStringLiteral("evidence"), evidence},
            {QStringLiteral("context"), QJsonObject::fromVariantMap(context)},
            {QStringLiteral("mitre_attack_ids"), toArray(mitreAttackIds)},
            {QStringLiteral("timestamp"), toIsoString(timestamp)},
            {QStringLiteral("recommendations"), toArray(recommendations)}};
}

HuntFinding HuntFinding::fromJson(const QJsonObject &json, const QDateTime &now)
{
    HuntFinding finding;
    finding.id = json::requiredString(json, QStringLiteral("id"));
    finding.ruleId = json::string(json, QStringLiteral("rule_id"));
    finding.ruleName = json::string(json, QStringLiteral("rule_name"));
    finding.type = memberNamed(json.value(QStringLiteral("type")), kFindingTypes, FindingType::suspiciousApp);
    finding.description = json::string(json, QStringLiteral("description"));
    finding.severity = json::number(json, QStringLiteral("severity"), 0.5);
    finding.evidence = json::string(json, QStringLiteral("evidence"));
    finding.context = json::object(json, QStringLiteral("context")).toVariantMap();
    finding.mitreAttackIds = json::stringList(json, QStringLiteral("mitre_attack_ids"));
    finding.timestamp = timeOr(json, QStringLiteral("timestamp"), now);
    finding.recommendations = json::stringList(json, QStringLiteral("recommendations"));
    return finding;
}

QJsonObject TimelineEvent::toJson() const
{
    return {{QStringLiteral("timestamp"), toIsoString(timestamp)},
            {QStringLiteral("event"), event},
            {QStringLiteral("actor"), optionalText(actor)},
            {QStringLiteral("data"),
             data ? QJsonValue(QJsonObject::fromVariantMap(*data)) : QJsonValue(QJsonValue::Null)}};
}

TimelineEvent TimelineEvent::fromJson(const QJsonObject &json, const QDateTime &now)
{
    TimelineEvent entry;
    entry.timestamp = timeOr(json, QStringLiteral("timestamp"), now);
    entry.event = json::string(json, QStringLiteral("event"));
    entry.actor = json::optString(json, QStringLiteral("actor"));
    if (const auto data = json::optObject(json, QStringLiteral("data")))
        entry.data = data->toVariantMap();
    return entry;
}

QJsonObject InvestigationCase::toJson() const
{
    QJsonArray findings;
    for (const HuntFinding &finding : relatedFindings)
        findings.append(finding.toJson());
    QJsonArray events;
    for (const TimelineEvent &entry : timeline)
        events.append(entry.toJson());
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("status"), caseStatusName(status)},
            {QStringLiteral("priority"), casePriorityName(priority)},
            {QStringLiteral("related_findings"), findings},
            {QStringLiteral("notes"), toArray(notes)},
            {QStringLiteral("timeline"), events},
            {QStringLiteral("created_at"), toIsoString(createdAt)},
            {QStringLiteral("closed_at"), closedAt ? QJsonValue(toIsoString(*closedAt)) : QJsonValue()},
            {QStringLiteral("conclusion"), optionalText(conclusion)}};
}

InvestigationCase InvestigationCase::fromJson(const QJsonObject &json, const QDateTime &now)
{
    InvestigationCase item;
    item.id = json::requiredString(json, QStringLiteral("id"));
    item.title = json::string(json, QStringLiteral("title"));
    item.description = json::string(json, QStringLiteral("description"));
    item.status = memberNamed(json.value(QStringLiteral("status")), kCaseStatuses, CaseStatus::open);
    item.priority = memberNamed(json.value(QStringLiteral("priority")), kPriorities, CasePriority::medium);
    item.relatedFindings =
        json::list<HuntFinding>(json, QStringLiteral("related_findings"), [&now](const QJsonObject &finding) {
            return HuntFinding::fromJson(finding, now);
        });
    item.notes = json::stringList(json, QStringLiteral("notes"));
    item.timeline =
        json::list<TimelineEvent>(json, QStringLiteral("timeline"), [&now](const QJsonObject &entry) {
            return TimelineEvent::fromJson(entry, now);
        });
    item.createdAt = timeOr(json, QStringLiteral("created_at"), now);
    item.closedAt = json::optDateTime(json, QStringLiteral("closed_at"));
    item.conclusion = json::optString(json, QStringLiteral("conclusion"));
    return item;
}

bool HuntResult::hasCriticalFindings() const
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [](const HuntFinding &finding) { return finding.isCritical(); });
}

StoredCases readStoredCases(const QByteArray &text, const QDateTime &now)
{
    StoredCases stored;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        stored.damaged = error.errorString();
        return stored;
    }
    if (!document.isArray()) {
        stored.damaged = QStringLiteral("the stored cases are not a list");
        return stored;
    }
    QHash<QString, qsizetype> positions;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            continue;
        try {
            InvestigationCase item = InvestigationCase::fromJson(element.toObject(), now);
            if (const auto at = positions.constFind(item.id); at != positions.cend()) {
                stored.cases[*at] = std::move(item);
            } else {
                positions.insert(item.id, stored.cases.size());
                stored.cases.append(std::move(item));
            }
        } catch (const std::exception &failure) {
            stored.skipped << QString::fromUtf8(failure.what());
        }
    }
    return stored;
}

QByteArray writeStoredCases(const QList<InvestigationCase> &cases)
{
    QJsonArray list;
    for (const InvestigationCase &item : cases)
        list.append(item.toJson());
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

QList<ThreatHunt> builtInHunts()
{
    using T = HuntRuleType;
    const auto rule = [](const char *id, const char *name, HuntRuleType type, const char *query,
                         double confidence) {
        return HuntRule{QString::fromLatin1(id), QString::fromLatin1(name), type, QString::fromLatin1(query),
                        confidence};
    };
    const auto texts = [](std::initializer_list<const char *> items) {
        QStringList list;
        for (const char *item : items)
            list << QString::fromLatin1(item);
        return list;
    };
    return {
        {QStringLiteral("hunt_malware_ioc"),
         QStringLiteral("Malware IOC Sweep"),
         QStringLiteral("Search for known malware indicators across installed apps and files"),
         HuntType::iocSweep,
         QStringLiteral("Device may contain known malware based on threat intelligence"),
         {rule("rule_malware_hash", "Known Malware Hash", T::hash, "SHA256_HASH_LIST", 1.0),
          rule("rule_malware_domain", "Known C2 Domain", T::domain, "(malware|c2|evil)\\.(xyz|tk|ml|ga)",
               0.9),
          rule("rule_malware_package", "Known Malware Package", T::path, "KNOWN_MALWARE_PACKAGES", 1.0)},
         texts({"T1204", "T1566"}),
         HuntPriority::high},
        {QStringLiteral("hunt_spyware"),
         QStringLiteral("Spyware Detection"),
         QStringLiteral("Detect stalkerware and commercial spyware"),
         HuntType::behaviorAnalysis,
         QStringLiteral("Device may have surveillance software installed"),
         {rule("rule_spy_accessibility", "Accessibility Service Abuse", T::permission,
               "BIND_ACCESSIBILITY_SERVICE", 0.7),
          rule("rule_spy_device_admin", "Device Admin Abuse", T::permission, "BIND_DEVICE_ADMIN", 0.8),
          rule("rule_spy_hidden_app", "Hidden App Detection", T::behavior,
               "NO_LAUNCHER_ICON && BACKGROUND_SERVICE", 0.9)},
         texts({"T1417", "T1429", "T1512"}),
         HuntPriority::high},
        {QStringLiteral("hunt_exfil"),
         QStringLiteral("Data Exfiltration Detection"),
         QStringLiteral("Detect potential data theft activities"),
         HuntType::dataExfiltration,
         QStringLiteral("App may be stealing sensitive data"),
         {rule("rule_exfil_contacts", "Contact Exfiltration", T::behavior,
               "READ_CONTACTS && INTERNET && HIGH_NETWORK_TX", 0.8),
          rule("rule_exfil_sms", "SMS Exfiltration", T::behavior, "READ_SMS && INTERNET", 0.9),
          rule("rule_exfil_files", "File Exfiltration", T::behavior,
               "READ_EXTERNAL_STORAGE && HIGH_NETWORK_TX", 0.7)},
         texts({"T1533", "T1636", "T1537"}),
         HuntPriority::critical},
        {QStringLiteral("hunt_persistence"),
         QStringLiteral("Persistence Mechanism Detection"),
         QStringLiteral("Find apps establishing persistence"),
         HuntType::persistenceMechanism,
         QStringLiteral("Malware may have established persistence"),
         {rule("rule_persist_boot", "Boot Persistence", T::permission, "RECEIVE_BOOT_COMPLETED", 0.5),
          rule("rule_persist_alarm", "Alarm-based Persistence", T::behavior,
               "SCHEDULE_EXACT_ALARM && BACKGROUND_SERVICE", 0.6),
          rule("rule_persist_foreground", "Foreground Service Persistence", T::behavior,
               "FOREGROUND_SERVICE && NO_USER_INTERACTION", 0.7)},
         texts({"T1398", "T1624"}),
         HuntPriority::medium},
        {QStringLiteral("hunt_network"),
         QStringLiteral("Network Anomaly Detection"),
         QStringLiteral("Detect suspicious network activity"),
         HuntType::anomalyDetection,
         QStringLiteral("App may be communicating with malicious servers"),
         {rule("rule_net_unusual_port", "Unusual Port Communication", T::network,
               "PORT NOT IN (80, 443, 8080, 8443)", 0.6),
          rule("rule_net_dns_tunnel", "DNS Tunneling", T::network,
               "HIGH_DNS_QUERY_LENGTH || UNUSUAL_DNS_PATTERN", 0.8),
          rule("rule_net_beaconing", "C2 Beaconing", T::network, "PERIODIC_CONNECTIONS && FIXED_INTERVAL",
               0.9)},
         texts({"T1571", "T1573", "T1071"}),
         HuntPriority::high},
        {QStringLiteral("hunt_privesc"),
         QStringLiteral("Privilege Escalation Detection"),
         QStringLiteral("Detect attempts to gain elevated privileges"),
         HuntType::privilegeEscalation,
         QStringLiteral("App may be attempting to escalate privileges"),
         {rule("rule_privesc_root", "Root Access Attempt", T::behavior, "SU_BINARY_ACCESS || ROOT_CHECK",
               0.9),
          rule("rule_privesc_exploit", "Exploit Attempt", T::behavior, "NATIVE_CODE && SYSTEM_CALL_ANOMALY",
               1.0)},
         texts({"T1404", "T1428"}),
         HuntPriority::critical},
    };
}

} // namespace kav::app
