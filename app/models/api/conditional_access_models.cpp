#include "models/api/conditional_access_models.h"

#include "core/iso_date_time.h"
#include "models/api/enterprise_fields.h"
#include "models/api/json_reader.h"

#include <QJsonArray>

#include <algorithm>

namespace kav::app {

namespace {

std::optional<int> strictInt(const QJsonObject &json, const QString &key)
{
    const auto value = wire::truncatedNumber(json::present(json, key), key);
    if (!value)
        return std::nullopt;
    if (*value > std::numeric_limits<int>::max() || *value < std::numeric_limits<int>::min())
        throw JsonTypeError(QStringLiteral("%1: expected a number in the range of an integer").arg(key));
    return int(*value);
}

bool flag(const QJsonObject &json, const QString &key)
{
    return json::boolean(json, key, false);
}

QStringList list(const QJsonObject &json, const QString &key)
{
    return wire::textList(json.value(key));
}

std::optional<QDateTime> time(const QJsonObject &json, const QString &key)
{
    return wire::timeOf(json.value(key));
}

void addJoined(QStringList &lines, const char *label, const QStringList &items)
{
    if (!items.isEmpty())
        lines.append(QString::fromLatin1(label) + items.join(QStringLiteral(", ")));
}

void put(QJsonObject &json, const char *key, const std::optional<QString> &value)
{
    if (value)
        json.insert(QString::fromLatin1(key), *value);
}

void put(QJsonObject &json, const char *key, const std::optional<int> &value)
{
    if (value)
        json.insert(QString::fromLatin1(key), *value);
}

void put(QJsonObject &json, const char *key, bool value)
{
    json.insert(QString::fromLatin1(key), value);
}

void put(QJsonObject &json, const char *key, const QStringList &value)
{
    json.insert(QString::fromLatin1(key), QJsonArray::fromStringList(value));
}

void put(QJsonObject &json, const char *key, const std::optional<QDateTime> &value)
{
    if (value)
        json.insert(QString::fromLatin1(key), toIsoStringWithOffset(*value));
}

} // namespace

PolicyConditions PolicyConditions::fromJson(const QJsonObject &json)
{
    PolicyConditions c;
    c.minTrustLevel = wire::anyText(json, QStringLiteral("min_trust_level"));
    c.minPostureScore = strictInt(json, QStringLiteral("min_posture_score"));
    c.requireCompliance = flag(json, QStringLiteral("require_compliance"));
    c.requireManaged = flag(json, QStringLiteral("require_managed"));
    c.requireVpn = flag(json, QStringLiteral("require_vpn"));
    c.requireSecureNetwork = flag(json, QStringLiteral("require_secure_network"));
    c.blockOnActiveThreats = flag(json, QStringLiteral("block_on_active_threats"));
    c.maxRiskLevel = wire::anyText(json, QStringLiteral("max_risk_level"));
    c.allowedPlatforms = list(json, QStringLiteral("allowed_platforms"));
    c.blockedPlatforms = list(json, QStringLiteral("blocked_platforms"));
    c.allowedCountries = list(json, QStringLiteral("allowed_countries"));
    c.blockedCountries = list(json, QStringLiteral("blocked_countries"));
    c.allowedNetworks = list(json, QStringLiteral("allowed_networks"));
    c.blockedNetworks = list(json, QStringLiteral("blocked_networks"));
    return c;
}

QJsonObject PolicyConditions::toJson() const
{
    QJsonObject json;
    put(json, "min_trust_level", minTrustLevel);
    put(json, "min_posture_score", minPostureScore);
    put(json, "require_compliance", requireCompliance);
    put(json, "require_managed", requireManaged);
    put(json, "require_vpn", requireVpn);
    put(json, "require_secure_network", requireSecureNetwork);
    put(json, "block_on_active_threats", blockOnActiveThreats);
    put(json, "max_risk_level", maxRiskLevel);
    put(json, "allowed_platforms", allowedPlatforms);
    put(json, "blocked_platforms", blockedPlatforms);
    put(json, "allowed_countries", allowedCountries);
    put(json, "blocked_countries", blockedCountries);
    put(json, "allowed_networks", allowedNetworks);
    put(json, "blocked_networks", blockedNetworks);
    return json;
}

QStringList PolicyConditions::summary() const
{
    QStringList lines;
    if (minTrustLevel)
        lines.append(QStringLiteral("Minimum trust level: ") + *minTrustLevel);
    if (minPostureScore)
        lines.append(QStringLiteral("Minimum posture score: ") + QString::number(*minPostureScore));
    if (requireCompliance)
        lines.append(QStringLiteral("Device must be compliant"));
    if (requireManaged)
        lines.append(QStringLiteral("Device must be managed"));
    if (requireVpn)
        lines.append(QStringLiteral("VPN required"));
    if (requireSecureNetwork)
        lines.append(QStringLiteral("Secure network required"));
    if (blockOnActiveThreats)
        lines.append(QStringLiteral("Blocked while threats are active"));
    if (maxRiskLevel)
        lines.append(QStringLiteral("Maximum risk level: ") + *maxRiskLevel);
    addJoined(lines, "Allowed platforms: ", allowedPlatforms);
    addJoined(lines, "Blocked platforms: ", blockedPlatforms);
    addJoined(lines, "Allowed countries: ", allowedCountries);
    addJoined(lines, "Blocked countries: ", blockedCountries);
    addJoined(lines, "Allowed networks: ", allowedNetworks);
    addJoined(lines, "Blocked networks: ", blockedNetworks);
    return lines;
}

PolicyGrantControls PolicyGrantControls::fromJson(const QJsonObject &json)
{
    PolicyGrantControls g;
    g.op = json::optString(json, QStringLiteral("operator"));
    g.requireMfa = flag(json, QStringLiteral("require_mfa"));
    g.requireApprovedApp = flag(json, QStringLiteral("require_approved_app"));
    g.requirePasswordChange = flag(json, QStringLiteral("require_password_change"));
    g.termsOfUse = json::optString(json, QStringLiteral("terms_of_use"));
    g.customControls = list(json, QStringLiteral("custom_controls"));
    return g;
}

QJsonObject PolicyGrantControls::toJson() const
{
    QJsonObject json;
    put(json, "operator", op);
    put(json, "require_mfa", requireMfa);
    put(json, "require_approved_app", requireApprovedApp);
    put(json, "require_password_change", requirePasswordChange);
    put(json, "terms_of_use", termsOfUse);
    put(json, "custom_controls", customControls);
    return json;
}

QStringList PolicyGrantControls::summary() const
{
    QStringList lines;
    if (requireMfa)
        lines.append(QStringLiteral("Multi-factor authentication required"));
    if (requireApprovedApp)
        lines.append(QStringLiteral("Approved client app required"));
    if (requirePasswordChange)
        lines.append(QStringLiteral("Password change required"));
    if (termsOfUse && !termsOfUse->isEmpty())
        lines.append(QStringLiteral("Terms of use: ") + *termsOfUse);
    for (const QString &control : customControls)
        lines.append(QStringLiteral("Custom control: ") + control);
    return lines;
}

ConditionalAccessPolicy ConditionalAccessPolicy::fromJson(const QJsonObject &json)
{
    ConditionalAccessPolicy p;
    p.id = wire::anyText(json, QStringLiteral("id"));
    p.name = json::string(json, QStringLiteral("name"));
    p.description = json::string(json, QStringLiteral("description"));
    p.enabled = flag(json, QStringLiteral("enabled"));
    p.priority = strictInt(json, QStringLiteral("priority"));
    p.conditions = PolicyConditions::fromJson(json::object(json, QStringLiteral("conditions")));
    p.grantControls = PolicyGrantControls::fromJson(json::object(json, QStringLiteral("grant_controls")));
    p.includeUsers = list(json, QStringLiteral("include_users"));
    p.excludeUsers = list(json, QStringLiteral("exclude_users"));
    p.includeGroups = list(json, QStringLiteral("include_groups"));
    p.excludeGroups = list(json, QStringLiteral("exclude_groups"));
    p.includeApps = list(json, QStringLiteral("include_apps"));
    p.excludeApps = list(json, QStringLiteral("exclude_apps"));
    p.createdAt = time(json, QStringLiteral("created_at"));
    p.updatedAt = time(json, QStringLiteral("updated_at"));
    return p;
}

QJsonObject ConditionalAccessPolicy::toJson() const
{
    QJsonObject json;
    put(json, "id", id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("description"), description);
    put(json, "enabled", enabled);
    put(json, "priority", priority);
    json.insert(QStringLiteral("conditions"), conditions.toJson());
    json.insert(QStringLiteral("grant_controls"), grantControls.toJson());
    put(json, "include_users", includeUsers);
    put(json, "exclude_users", excludeUsers);
    put(json, "include_groups", includeGroups);
    put(json, "exclude_groups", excludeGroups);
    put(json, "include_apps", includeApps);
    put(json, "exclude_apps", excludeApps);
    put(json, "created_at", createdAt);
    put(json, "updated_at", updatedAt);
    return json;
}

bool ConditionalAccessPolicy::appliesToAll() const
{
    return includeUsers.isEmpty() && includeGroups.isEmpty() && includeApps.isEmpty();
}

int ConditionalAccessPolicy::requirementCount() const
{
    return int(conditions.summary().size() + grantControls.summary().size());
}

namespace conditional_access {

void sortByPriority(QList<ConditionalAccessPolicy> &policies)
{
    const auto key = [](const ConditionalAccessPolicy &policy) {
        return policy.priority ? qint64(*policy.priority) : kNoPriority;
    };
    std::stable_sort(policies.begin(), policies.end(),
                     [&key](const ConditionalAccessPolicy &a, const ConditionalAccessPolicy &b) {
                         return key(a) < key(b);
                     });
}

} // namespace conditional_access
} // namespace kav::app
