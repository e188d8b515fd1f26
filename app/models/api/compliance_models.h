#pragma once
// Records of the compliance console: the frameworks the backend knows, its generated reports and its
// control catalogue. Strict texts take a string or nothing (another kind is a JsonTypeError and fails
// the load or request that reads it); "any" fields take the text form of any value; counts and the
// score take a number (anything else gives none).
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct ComplianceFramework {
    QString id;
    QString name;
    QString description;

    static ComplianceFramework fromJson(const QJsonObject &json);
    bool operator==(const ComplianceFramework &) const = default;
};

struct ComplianceReport {
    std::optional<QString> id;
    QString name = QStringLiteral("Compliance Report");
    QString description;
    QString framework;
    std::optional<QString> overallStatus;
    std::optional<double> overallScore;
    std::optional<int> totalControls;
    std::optional<int> passedControls;
    std::optional<int> failedControls;
    std::optional<int> partialControls;
    std::optional<int> findingsCount; // the length of "findings" when it is a list
    std::optional<QDateTime> generatedAt;

    static ComplianceReport fromJson(const QJsonObject &json);
    bool operator==(const ComplianceReport &) const = default;
};

struct ComplianceControl {
    QString controlId;
    QString controlName;
    QString description;
    QString category = QStringLiteral("Uncategorized");
    QString framework;
    QStringList requirements;

    static ComplianceControl fromJson(const QJsonObject &json);
    bool operator==(const ComplianceControl &) const = default;
};

namespace compliance {

// The frameworks the backend can assess, in the order of the generate choices and filter chips.
const QStringList &reportableFrameworks();
bool isReportable(const QString &id);
// Newest first by generation time; a report without one counts as the epoch (stable otherwise).
void sortNewestFirst(QList<ComplianceReport> &reports);
// "Compliant", "Non-compliant", "Partial", "Not available" (no status) or "Unknown".
QString statusLabel(const std::optional<QString> &status);
// The distinct frameworks of `controls`, compared in lower case (the empty text counts as one).
int distinctFrameworks(const QList<ComplianceControl> &controls);
// The controls grouped by category, groups in order of first appearance.
QList<std::pair<QString, QList<ComplianceControl>>> groupByCategory(const QList<ComplianceControl> &controls);

} // namespace compliance
} // namespace kav::app
