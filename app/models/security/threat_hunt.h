#pragma once
// The value types of threat hunting: hunt definitions and their detection rules, the result of one
// run, progress reports, the findings that rules raise, and the investigation cases that group
// findings with their timelines. Findings, cases and timeline events have a JSON form (stored cases
// are read with it); hunts, rules, results and progress reports are never serialised.
//
// Severities and confidences are real numbers from 0.0 to 1.0 and are not range-checked; a finding
// is critical at 0.9 and above. Enumerations keep a fixed member order: screens pick icons and
// colours by position, and the stored form is the member's name.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kav::app {

// The two kinds at positions 3 and 6 are used by no built-in hunt.
enum class HuntType {
    iocSweep,
    behaviorAnalysis,
    anomalyDetection,
    threatIntel,
    dataExfiltration,
    persistenceMechanism,
    lateralMovement,
    privilegeEscalation,
};
QString huntTypeName(HuntType type);        // the member's name
QString huntTypeDisplayName(HuntType type); // "IOC Sweep", ...; "" for the unused kinds
QString huntTypeDescription(HuntType type);

enum class HuntPriority { critical, high, medium, low };
QString huntPriorityName(HuntPriority priority);

// Only completed and failed are ever set; the first two are earlier states no operation sets.
enum class HuntStatus { pending, running, completed, failed };
QString huntStatusName(HuntStatus status);

// Selects the rule engine; positions 0 and 3 have none.
enum class HuntRuleType { signature, hash, domain, ip, path, permission, behavior, network };
QString ruleTypeName(HuntRuleType type);

enum class FindingType {
    malwareIndicator,
    suspiciousApp,
    networkAnomaly,
    dataExfiltration,
    persistenceMechanism,
    privilegeAbuse,
    configurationRisk,
    vulnerableComponent,
};
QString findingTypeName(FindingType type);

enum class CaseStatus { open, investigating, pendingAction, resolved, falsePositive, closed };
QString caseStatusName(CaseStatus status);
QString caseStatusLabel(CaseStatus status); // "Open", "Investigating", "Pending Action", ...
QString caseStatusDescription(CaseStatus status);

enum class CasePriority { critical, high, medium, low };
QString casePriorityName(CasePriority priority);

// A finding counts as critical at this severity and above.
inline constexpr double kCriticalSeverity = 0.9;

struct HuntRule {
    QString id;
    QString name;
    HuntRuleType type = HuntRuleType::signature;
    QString query; // a list name, a regular expression, a permission name or a token expression
    double confidence = 0;
};

struct ThreatHunt {
    QString id;
    QString name;
    QString description;
    HuntType type = HuntType::iocSweep;
    QString hypothesis;
    QList<HuntRule> rules; // run in this order
    QStringList mitreTechniques;
    HuntPriority priority = HuntPriority::medium;
};

struct HuntFinding {
    QString id;
    QString ruleId;
    QString ruleName;
    FindingType type = FindingType::suspiciousApp;
    QString description;
    double severity = 0.5;
    QString evidence;
    QVariantMap context;
    QStringList mitreAttackIds;
    QDateTime timestamp;
    QStringList recommendations;

    bool isCritical() const { return severity >= kCriticalSeverity; }

    // The eleven keys in order; "timestamp" as local ISO-8601 text with milliseconds.
    QJsonObject toJson() const;
    // "id" must be a text; other keys fall back as documented; a value of the wrong JSON kind throws
    // JsonTypeError, a missing or non-text "id" JsonFormatError/JsonTypeError. `now` is the time a
    // missing or unparsable timestamp takes.
    static HuntFinding fromJson(const QJsonObject &json, const QDateTime &now);

    bool operator==(const HuntFinding &) const = default;
};

struct TimelineEvent {
    QDateTime timestamp;
    QString event;
    std::optional<QString> actor;
    std::optional<QVariantMap> data;

    QJsonObject toJson() const;
    static TimelineEvent fromJson(const QJsonObject &json, const QDateTime &now);

    bool operator==(const TimelineEvent &) const = default;
};

struct InvestigationCase {
    QString id;
    QString title;
    QString description;
    CaseStatus status = CaseStatus::open;
    CasePriority priority = CasePriority::medium;
    QList<HuntFinding> relatedFindings;
    QStringList notes;
    QList<TimelineEvent> timeline;
    QDateTime createdAt;
    std::optional<QDateTime> closedAt;
    std::optional<QString> conclusion;

    QJsonObject toJson() const;
    static InvestigationCase fromJson(const QJsonObject &json, const QDateTime &now);

    bool operator==(const InvestigationCase &) const = default;
};

struct HuntResult {
    QString huntId;
    QDateTime startTime;
    QDateTime endTime;
    HuntStatus status = HuntStatus::completed;
    QList<HuntFinding> findings; // in the order the rules raised them
    int itemsScanned = 0;
    int rulesMatched = 0;
    // Rule id to the reason it was not evaluated (or only in part), in rule order.
    QList<std::pair<QString, QString>> unavailableRules;

    qint64 durationMs() const { return startTime.msecsTo(endTime); }
    bool hasCriticalFindings() const;
    // No findings and every rule evaluated.
    bool isClean() const { return findings.isEmpty() && unavailableRules.isEmpty(); }
    // No findings, but some rules could not be evaluated: never to be shown as clean.
    bool isInconclusive() const { return findings.isEmpty() && !unavailableRules.isEmpty(); }
};

struct HuntProgress {
    QString huntId;
    QString step; // "Initializing", "Executing: <rule name>" or "Completed"
    double progress = 0;
};

// The six built-in hunts and their rules, in catalogue order.
QList<ThreatHunt> builtInHunts();

// What the stored case list ("threat_hunting.cases": a JSON text holding a list of case objects)
// read as. A later case with an id already read replaces the earlier one in place; a case whose
// read fails is skipped with its error; elements that are not objects are skipped silently. Text
// that is not JSON, or JSON that is not a list, is `damaged`: nothing is read from it and the
// caller keeps what it had.
struct StoredCases {
    QList<InvestigationCase> cases; // in stored order
    QStringList skipped;            // the error of each case that could not be read
    std::optional<QString> damaged; // why the text as a whole could not be read
};
StoredCases readStoredCases(const QByteArray &text, const QDateTime &now);
// The stored form of `cases`, read back equal by readStoredCases.
QByteArray writeStoredCases(const QList<InvestigationCase> &cases);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::HuntProgress)
Q_DECLARE_METATYPE(kav::app::HuntFinding)
Q_DECLARE_METATYPE(kav::app::InvestigationCase)
