#include "models/api/network_models.h"

#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

namespace kav::app {

// ---- request

QString WifiNetworkInfo::normalizeSecurityType(const QString &securityType)
{
    const QString text = securityType.toLower();
    if (text.contains(u"wpa3"))
        return QStringLiteral("wpa3");
    if (text.contains(u"wpa2"))
        return QStringLiteral("wpa2");
    if (text.contains(u"enterprise"))
        return QStringLiteral("wpa2");
    if (text.contains(u"wpa"))
        return QStringLiteral("wpa");
    if (text.contains(u"wep"))
        return QStringLiteral("wep");
    if (text.contains(u"open") || text.contains(u"none"))
        return QStringLiteral("open");
    return QStringLiteral("unknown");
}

QJsonObject WifiNetworkInfo::toJson() const
{
    return QJsonObject{
        {QStringLiteral("ssid"), ssid},
        {QStringLiteral("bssid"), bssid},
        {QStringLiteral("security_type"), normalizeSecurityType(securityType)},
        {QStringLiteral("signal_level"), signalLevel},
        {QStringLiteral("is_connected"), isConnected},
        {QStringLiteral("is_hidden"), isHidden},
    };
}

QJsonObject WifiAuditRequest::toJson() const
{
    const WifiNetworkInfo network{ssid, bssid, securityType, signalLevel, true, false};
    return QJsonObject{{QStringLiteral("current_network"), network.toJson()}};
}

// ---- answer parts

WifiSecurityIssue WifiSecurityIssue::fromJson(const QJsonObject &json)
{
    WifiSecurityIssue result;
    result.type = json::string(json, QStringLiteral("type"), QStringLiteral("unknown"));
    result.severity = json::string(json, QStringLiteral("severity"), QStringLiteral("low"));
    result.title = json::string(json, QStringLiteral("title"));
    result.description = json::string(json, QStringLiteral("description"));
    wire::checkString(json, QStringLiteral("mitigation"));
    return result;
}

SeverityLevel WifiSecurityIssue::severityLevel() const
{
    if (severity == u"safe")
        return SeverityLevel::info;
    if (severity == u"low")
        return SeverityLevel::low;
    if (severity == u"medium")
        return SeverityLevel::medium;
    if (severity == u"high")
        return SeverityLevel::high;
    if (severity == u"critical")
        return SeverityLevel::critical;
    return SeverityLevel::unknown;
}

RogueApAlert RogueApAlert::fromJson(const QJsonObject &json)
{
    RogueApAlert result;
    result.ssid = json::string(json, QStringLiteral("ssid"));
    result.reason = json::string(json, QStringLiteral("reason"));
    wire::checkString(json, QStringLiteral("bssid"));
    wire::checkString(json, QStringLiteral("security_type"));
    wire::checkString(json, QStringLiteral("risk_level"));
    json::optInt(json, QStringLiteral("signal_strength")); // a whole number; a fraction fails
    wire::checkString(json, QStringLiteral("detected_at"));
    return result;
}

EvilTwinAlert EvilTwinAlert::fromJson(const QJsonObject &json)
{
    EvilTwinAlert result;
    result.ssid = json::string(json, QStringLiteral("ssid"));
    result.description = json::string(json, QStringLiteral("description"));
    wire::checkString(json, QStringLiteral("legit_bssid"));
    wire::checkString(json, QStringLiteral("evil_bssid"));
    wire::checkString(json, QStringLiteral("risk_level"));
    wire::checkString(json, QStringLiteral("recommendation"));
    wire::checkNumber(json, QStringLiteral("confidence"));
    wire::checkString(json, QStringLiteral("detected_at"));
    return result;
}

NetworkRecommendationInfo NetworkRecommendationInfo::fromJson(const QJsonObject &json)
{
    wire::checkString(json, QStringLiteral("priority"));
    wire::checkString(json, QStringLiteral("title"));
    wire::checkString(json, QStringLiteral("description"));
    wire::checkString(json, QStringLiteral("action"));
    return {};
}

// ---- the audit

WifiAuditResult WifiAuditResult::fromJson(const QJsonObject &json)
{
    const auto riskLevel = json::optString(json, QStringLiteral("risk_level"));
    const auto riskScore = json::optNumber(json, QStringLiteral("risk_score"));
    const auto auditedAt = json::optString(json, QStringLiteral("audited_at"));
    if (!riskLevel || !riskScore || !auditedAt)
        throw JsonFormatError(QStringLiteral("Wi-Fi audit response missing required fields "
                                             "(risk_level/risk_score/audited_at); received keys: ") +
                              json.keys().join(QStringLiteral(", ")));

    if (const auto network = json::optObject(json, QStringLiteral("network")))
        wire::checkString(*network, QStringLiteral("ssid"));
    wire::checkString(json, QStringLiteral("id"));

    WifiAuditResult result;
    result.securityIssues =
        json::list<WifiSecurityIssue>(json, QStringLiteral("security_issues"), &WifiSecurityIssue::fromJson);
    result.rogueApDetected =
        json::list<RogueApAlert>(json, QStringLiteral("rogue_ap_detected"), &RogueApAlert::fromJson);
    result.evilTwinDetected =
        json::list<EvilTwinAlert>(json, QStringLiteral("evil_twin_detected"), &EvilTwinAlert::fromJson);
    json::list<NetworkRecommendationInfo>(json, QStringLiteral("recommendations"),
                                          &NetworkRecommendationInfo::fromJson);
    json::requiredDateTime(json, QStringLiteral("audited_at"));
    return result;
}

QList<WifiThreat> WifiAuditResult::threats() const
{
    QList<WifiThreat> rows;
    for (const auto &issue : securityIssues) {
        rows.append(WifiThreat{issue.type, issue.severityLevel(),
                               issue.description.isEmpty() ? issue.title : issue.description});
    }
    for (const auto &ap : rogueApDetected) {
        rows.append(WifiThreat{QStringLiteral("rogue_ap"), SeverityLevel::high,
                               ap.reason.isEmpty() ? QStringLiteral("Rogue access point detected: ") + ap.ssid
                                                   : ap.reason});
    }
    for (const auto &twin : evilTwinDetected) {
        rows.append(WifiThreat{QStringLiteral("evil_twin"), SeverityLevel::critical,
                               twin.description.isEmpty()
                                   ? QStringLiteral("Evil twin attack detected on ") + twin.ssid
                                   : twin.description});
    }
    return rows;
}

bool VpnServer::isOnline() const
{
    const QString lower = status.toLower();
    return lower == QLatin1String("online") || lower == QLatin1String("active");
}

VpnServer VpnServer::fromJson(const QJsonObject &json)
{
    VpnServer server;
    server.name = json::string(json, QStringLiteral("name"));
    server.place = json.contains(QStringLiteral("location")) ? json::string(json, QStringLiteral("location"))
                                                             : json::string(json, QStringLiteral("region"));
    server.status = json::string(json, QStringLiteral("status"));
    return server;
}

} // namespace kav::app
