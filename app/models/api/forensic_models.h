#pragma once
// The records of a backend forensic analysis and of the backend's indicator (IOC) database, and the
// readers of the two answers.
//
// The readers are strict about texts and numbers: a present, non-null key that holds another kind of
// value fails the whole answer (JsonTypeError); lists and objects of the wrong kind are ignored, and
// unparseable dates take their default. Numbers that become integers must be finite and fit an int.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

enum class ForensicAnalysisType { fullScan };
QString forensicAnalysisTypeName(ForensicAnalysisType type);        // "Full Analysis"
QString forensicAnalysisTypeDescription(ForensicAnalysisType type); // "Comprehensive forensic scan"

// Most severe first. Colours are 32-bit ARGB values.
enum class FindingSeverity { critical, high, medium, low, info };
QString findingSeverityLabel(FindingSeverity severity);
quint32 findingSeverityColor(FindingSeverity severity);
// "critical", "high", "medium", "low" in any letter case; everything else (and nothing) is info.
FindingSeverity parseFindingSeverity(const std::optional<QString> &text);

struct ForensicFinding {
    std::optional<QString> id;
    QString title;
    QString description;
    FindingSeverity severity = FindingSeverity::info;
    QString type;
    QStringList indicators; // the matched indicator value first, then technique identifiers
    QDateTime timestamp;
    QJsonObject metadata;
};

struct DetectedThreat {
    std::optional<QString> type;
    std::optional<QString> name;
    FindingSeverity severity = FindingSeverity::info;
    std::optional<double> confidence;
    std::optional<QString> description;
    std::optional<QString> attribution;
    QStringList mitreTechniques;
    QStringList remediation;
};

struct ForensicAnalysisResult {
    QString id;
    ForensicAnalysisType type = ForensicAnalysisType::fullScan;
    QDateTime startedAt;
    std::optional<QDateTime> completedAt;
    QList<ForensicFinding> findings;
    QList<DetectedThreat> detectedThreats;
    QStringList recommendations;
    double infectionLikelihood = 0;
    int totalAnomalies = 0;
    std::optional<QString> error; // only on a failed run

    // A detected threat, a likelihood of at least 0.5, or a critical or high finding.
    bool hasThreat() const;
};

struct IOCStats {
    int totalIOCs = 0;
    int domains = 0;
    int ips = 0;
    int hashes = 0;
    int pathPatterns = 0;
    int processPatterns = 0;
    QDateTime lastUpdated;
};

// Reads the answer of a full analysis. `localId` and `startedAt` fill what the answer leaves out;
// `now` stamps findings without a time and the completion. Throws JsonFormatError when the answer
// holds neither "anomalies" nor "total_anomalies", JsonTypeError for a value of the wrong kind.
ForensicAnalysisResult parseForensicAnalysis(const QJsonObject &answer, ForensicAnalysisType type,
                                             const QString &localId, const QDateTime &startedAt,
                                             const QDateTime &now);

// Reads the IOC statistics; "total" is required (JsonFormatError), `now` becomes lastUpdated.
IOCStats parseIOCStats(const QJsonObject &answer, const QDateTime &now);

} // namespace kav::app
