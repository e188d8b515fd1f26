#include "models/api/enterprise_stats.h"

#include "models/api/json_reader.h"

#include <array>

namespace kav::app {

namespace {

using CountField = std::optional<qint64> EnterpriseStats::*;
using ScoreField = std::optional<double> EnterpriseStats::*;

struct CountKey {
    const char *key;
    CountField field;
};

constexpr std::array<CountKey, 12> kCounts{{
    {"mdm_integrations", &EnterpriseStats::mdmIntegrations},
    {"mdm_devices", &EnterpriseStats::mdmDevices},
    {"mdm_compliant_devices", &EnterpriseStats::mdmCompliantDevices},
    {"high_trust_devices", &EnterpriseStats::highTrustDevices},
    {"low_trust_devices", &EnterpriseStats::lowTrustDevices},
    {"access_decisions_today", &EnterpriseStats::accessDecisionsToday},
    {"blocked_access_today", &EnterpriseStats::blockedAccessToday},
    {"siem_integrations", &EnterpriseStats::siemIntegrations},
    {"events_sent_today", &EnterpriseStats::eventsSentToday},
    {"compliance_reports", &EnterpriseStats::complianceReports},
    {"open_findings", &EnterpriseStats::openFindings},
    {"critical_findings", &EnterpriseStats::criticalFindings},
}};

constexpr std::array<std::pair<const char *, ScoreField>, 2> kScores{{
    {"average_posture_score", &EnterpriseStats::averagePostureScore},
    {"overall_compliance_score", &EnterpriseStats::overallComplianceScore},
}};

std::optional<double> numberAt(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

} // namespace

EnterpriseStats EnterpriseStats::fromJson(const QJsonObject &json)
{
    EnterpriseStats stats;
    for (const CountKey &count : kCounts)
        if (const auto number = numberAt(json, count.key))
            stats.*count.field = json::toInteger<qint64>(*number);
    for (const auto &[key, field] : kScores)
        if (const auto number = numberAt(json, key); number && std::isfinite(*number))
            stats.*field = *number;
    return stats;
}

QJsonObject EnterpriseStats::toJson() const
{
    QJsonObject json;
    for (const CountKey &count : kCounts)
        if (const auto &value = this->*count.field)
            json.insert(QLatin1String(count.key), double(*value));
    for (const auto &[key, field] : kScores)
        if (const auto &value = this->*field)
            json.insert(QLatin1String(key), *value);
    return json;
}

QString formatEnterpriseCount(const std::optional<qint64> &count)
{
    return count ? QString::number(*count) : QStringLiteral("—");
}

QString formatEnterpriseScore(const std::optional<double> &score)
{
    return score ? QString::number(*score, 'f', 1) : QStringLiteral("—");
}

} // namespace kav::app
