#pragma once
// The enterprise counters of GET /api/v1/enterprise/stats. Every field is optional: a number
// (integer or real) is taken, truncated toward zero for the counts; anything else (missing, null,
// text, a boolean, an object) leaves the field empty. There are no defaults and no other keys.
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kav::app {

struct EnterpriseStats {
    std::optional<qint64> mdmIntegrations;
    std::optional<qint64> mdmDevices;
    std::optional<qint64> mdmCompliantDevices;
    std::optional<double> averagePostureScore;
    std::optional<qint64> highTrustDevices;
    std::optional<qint64> lowTrustDevices;
    std::optional<qint64> accessDecisionsToday;
    std::optional<qint64> blockedAccessToday;
    std::optional<qint64> siemIntegrations;
    std::optional<qint64> eventsSentToday;
    std::optional<double> overallComplianceScore;
    std::optional<qint64> complianceReports;
    std::optional<qint64> openFindings;
    std::optional<qint64> criticalFindings;

    // Every field empty.
    static EnterpriseStats empty() { return {}; }
    static EnterpriseStats fromJson(const QJsonObject &json);
    // The present fields under their keys.
    QJsonObject toJson() const;
    bool operator==(const EnterpriseStats &) const = default;
};

// "—" for an empty count, else its plain decimal digits (no grouping).
QString formatEnterpriseCount(const std::optional<qint64> &count);
// "—" for an empty score, else the score with exactly one decimal.
QString formatEnterpriseScore(const std::optional<double> &score);

} // namespace kav::app
