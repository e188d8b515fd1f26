#include "models/api/dashboard_models.h"

#include "core/clock.h"
#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

#include <QJsonArray>

#include <initializer_list>

namespace kav::app {

namespace {

// The object under `key`, nullopt when the value is anything else (no error).
std::optional<QJsonObject> objectOrNone(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isObject())
        return std::nullopt;
    return value.toObject();
}

// A map of counts: every value a number (truncated toward zero) or null (0); any other value is a
// JsonTypeError. A key whose value is not an object gives an empty map.
CountMap countMap(const QJsonObject &json, const QString &key)
{
    CountMap counts;
    const auto object = objectOrNone(json, key);
    if (!object)
        return counts;
    for (auto it = object->constBegin(); it != object->constEnd(); ++it)
        counts.insert(it.key(), wire::truncatedInt(*object, it.key()));
    return counts;
}

void checkNumbers(const QJsonObject &json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        wire::checkNumber(json, QString::fromLatin1(key));
}

void checkStrings(const QJsonObject &json, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        wire::checkString(json, QString::fromLatin1(key));
}

// Entries of an array that are objects; other entries are skipped.
template<typename F> void forEachObject(const QJsonArray &items, F &&visit)
{
    for (const QJsonValue &item : items) {
        if (item.isObject())
            visit(item.toObject());
    }
}

void checkRecentScans(const QJsonObject &json)
{
    const QJsonArray scans = json::array(json, QStringLiteral("recent_scans"));
    forEachObject(scans, [](const QJsonObject &scan) {
        checkStrings(scan, {"id", "type", "status"});
        checkNumbers(scan, {"items_scanned", "threats_found", "duration"});
    });
}

void checkThreatsSection(const QJsonObject &threats)
{
    checkNumbers(threats, {"total_indicators", "new_today", "new_week", "new_month", "pegasus_indicators",
                           "mobile_indicators", "active_campaigns"});
    countMap(threats, QStringLiteral("by_type"));
    countMap(threats, QStringLiteral("by_severity"));
}

void checkActivitySection(const QJsonObject &activity)
{
    checkNumbers(activity, {"threats_detected_month", "threats_detected_total", "messages_analyzed_total"});
    const QJsonValue trend = activity.value(QStringLiteral("trend"));
    if (trend.isArray()) {
        forEachObject(trend.toArray(), [](const QJsonObject &entry) {
            wire::checkNumber(entry, QStringLiteral("count"));
            wire::checkString(entry, QStringLiteral("category"));
        });
    }
}

} // namespace

FeatureStatus FeatureStatus::fromJson(const QJsonObject &json)
{
    FeatureStatus status;
    status.enabled = json::boolean(json, QStringLiteral("enabled"));
    status.healthy = json::string(json, QStringLiteral("status")) != u"error";
    wire::checkNumber(json, QStringLiteral("threats_blocked"));
    wire::checkString(json, QStringLiteral("last_activity"));
    return status;
}

ProtectionOverview ProtectionOverview::unavailable()
{
    ProtectionOverview overview;
    overview.lastScan = Clock::instance().now();
    return overview;
}

ProtectionOverview ProtectionOverview::fromJson(const QJsonObject &json)
{
    ProtectionOverview overview;
    overview.available = true;
    overview.score = json::number(json, QStringLiteral("score"));
    const QJsonObject features = objectOrNone(json, QStringLiteral("features")).value_or(QJsonObject{});
    const auto feature = [&features](const char *key) {
        const auto entry = objectOrNone(features, QString::fromLatin1(key));
        return entry ? FeatureStatus::fromJson(*entry) : FeatureStatus::unknown();
    };
    overview.sms = feature("sms");
    overview.web = feature("web");
    overview.app = feature("app");
    overview.network = feature("network");
    overview.vpn = feature("vpn");
    overview.lastScan =
        json::optDateTime(json, QStringLiteral("last_scan")).value_or(Clock::instance().now());
    wire::checkBool(json, QStringLiteral("is_active"));
    wire::checkString(json, QStringLiteral("grade"));
    return overview;
}

ThreatOverview ThreatOverview::fromJson(const std::optional<QJsonObject> &threats,
                                        const std::optional<QJsonObject> &activity)
{
    ThreatOverview overview;
    if (threats) {
        overview.highSeverity = wire::truncatedInt(*threats, QStringLiteral("high_severity"));
        overview.campaignsTargetingDevice =
            wire::truncatedInt(*threats, QStringLiteral("campaigns_targeting_device"));
        checkThreatsSection(*threats);
    }
    if (activity) {
        overview.threatsDetectedToday =
            wire::truncatedInt(*activity, QStringLiteral("threats_detected_today"));
        overview.threatsDetectedWeek = wire::truncatedInt(*activity, QStringLiteral("threats_detected_week"));
        checkActivitySection(*activity);
    }
    return overview;
}

DeviceHealthStatus DeviceHealthStatus::fromJson(const QJsonObject &json)
{
    DeviceHealthStatus health;
    health.score = json::number(json, QStringLiteral("score"));
    health.grade = json::string(json, QStringLiteral("grade"), QStringLiteral("U"));
    health.isRooted = json::boolean(json, QStringLiteral("is_rooted"));
    health.hasScreenLock = json::boolean(json, QStringLiteral("has_screen_lock"));
    health.isEncrypted = json::boolean(json, QStringLiteral("is_encrypted"));
    health.hasLatestSecurityPatch = json::boolean(json, QStringLiteral("has_latest_security_patch"));
    health.developerOptionsEnabled = json::boolean(json, QStringLiteral("developer_options_enabled"));
    health.issues = json::stringList(json, QStringLiteral("issues"));
    wire::checkBool(json, QStringLiteral("usb_debugging_enabled"));
    checkStrings(json, {"security_patch", "platform", "os_version", "model"});
    wire::checkArray(json, QStringLiteral("recommendations"));
    return health;
}

RecentAlert RecentAlert::fromJson(const QJsonObject &json)
{
    RecentAlert alert;
    alert.id = json::string(json, QStringLiteral("id"));
    alert.category = json::string(json, QStringLiteral("category"), QStringLiteral("unknown"));
    alert.title = json::string(json, QStringLiteral("title"));
    alert.description = json::string(json, QStringLiteral("description"));
    alert.severity = wire::enumeration(json, QStringLiteral("severity"), &severityLevelFromString, u"info");
    alert.createdAt = json::optDateTime(json, QStringLiteral("created_at")).value_or(Clock::instance().now());
    alert.isRead = json::boolean(json, QStringLiteral("is_read"));
    if (const auto metadata = objectOrNone(json, QStringLiteral("metadata")))
        wire::checkString(*metadata, QStringLiteral("action_url"));
    return alert;
}

DashboardSummary DashboardSummary::fromJson(const QJsonObject &json)
{
    DashboardSummary summary;
    const auto protection = objectOrNone(json, QStringLiteral("protection"));
    summary.protection =
        protection ? ProtectionOverview::fromJson(*protection) : ProtectionOverview::unavailable();
    summary.threats = ThreatOverview::fromJson(objectOrNone(json, QStringLiteral("threats")),
                                               objectOrNone(json, QStringLiteral("activity")));
    forEachObject(json::array(json, QStringLiteral("recent_alerts")), [&summary](const QJsonObject &alert) {
        summary.recentAlerts.append(RecentAlert::fromJson(alert));
    });
    if (const auto health = objectOrNone(json, QStringLiteral("device_health")))
        summary.deviceHealth = DeviceHealthStatus::fromJson(*health);
    checkRecentScans(json);
    checkNumbers(json, {"unread_alerts", "total_alerts"});
    wire::checkString(json, QStringLiteral("generated_at"));
    return summary;
}

ProtectionStatus ProtectionStatus::fromJson(const QJsonObject &json)
{
    ProtectionStatus status;
    status.isActive = json::boolean(json, QStringLiteral("is_active"));
    status.score = json::number(json, QStringLiteral("score"));
    if (const auto features = objectOrNone(json, QStringLiteral("features"))) {
        for (auto it = features->constBegin(); it != features->constEnd(); ++it) {
            if (!it->isObject())
                continue; // a plain boolean is a valid short form
            const QJsonObject entry = it->toObject();
            wire::checkBool(entry, QStringLiteral("enabled"));
            wire::checkString(entry, QStringLiteral("status"));
        }
    }
    checkStrings(json, {"grade", "last_scan"});
    return status;
}

qint64 ThreatStats::getCountByType(IndicatorType type) const
{
    return indicatorsByType.value(wireString(type), 0);
}

qint64 ThreatStats::getCountBySeverity(SeverityLevel level) const
{
    return indicatorsBySeverity.value(wireString(level), 0);
}

ThreatStats ThreatStats::fromJson(const QJsonObject &json)
{
    ThreatStats stats;
    stats.totalIndicators = wire::truncatedInt(json, QStringLiteral("total_indicators"));
    stats.activeIndicators = wire::truncatedInt(json, QStringLiteral("active_indicators"));
    stats.indicatorsByType = countMap(json, QStringLiteral("indicators_by_type"));
    stats.indicatorsBySeverity = countMap(json, QStringLiteral("indicators_by_severity"));
    stats.todayNewIocs = wire::truncatedInt(json, QStringLiteral("today_new_iocs"));
    stats.weeklyNewIocs = wire::truncatedInt(json, QStringLiteral("weekly_new_iocs"));
    checkNumbers(
        json, {"total_campaigns", "active_campaigns", "total_actors", "total_sources", "monthly_new_iocs"});
    countMap(json, QStringLiteral("indicators_by_platform"));
    wire::checkString(json, QStringLiteral("last_update"));
    return stats;
}

} // namespace kav::app
