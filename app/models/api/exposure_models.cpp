#include "models/api/exposure_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

namespace kav::app {

namespace {

// A date that must be a string when present; unparsable text and the backend's zero time (year 1
// or earlier) give none.
std::optional<QDateTime> nonZeroDate(const QJsonObject &json, const QString &key)
{
    const auto text = json::optString(json, key);
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoDateTime(*text);
    if (!parsed || parsed->date().year() <= 1)
        return std::nullopt;
    return parsed;
}

} // namespace

BreachInfo BreachInfo::fromJson(const QJsonObject &json)
{
    BreachInfo result;
    result.name = json::string(json, QStringLiteral("name"));
    result.title = json::string(json, QStringLiteral("title"));
    result.domain = json::string(json, QStringLiteral("domain"));
    result.breachDate = nonZeroDate(json, QStringLiteral("breach_date"));
    result.pwnCount = wire::optTruncatedInt(json, QStringLiteral("pwn_count"));
    result.dataClasses = json::stringList(json, QStringLiteral("data_classes"));
    result.description = json::optString(json, QStringLiteral("description"));
    result.isVerified = json::boolean(json, QStringLiteral("is_verified"));
    result.isSensitive = json::boolean(json, QStringLiteral("is_sensitive"));
    wire::checkString(json, QStringLiteral("severity"));
    wire::checkString(json, QStringLiteral("logo_path"));
    return result;
}

BreachCheckResult BreachCheckResult::fromJson(const QJsonObject &json)
{
    const QJsonValue breached = json.value(QStringLiteral("is_breached"));
    if (!breached.isBool())
        throw JsonFormatError(QStringLiteral("Breach check response is missing \"is_breached\""));

    BreachCheckResult result;
    result.isBreached = breached.toBool();
    result.email = json::string(json, QStringLiteral("email"));
    result.breachCount = wire::truncatedInt(json, QStringLiteral("breach_count"));
    result.breaches = json::list<BreachInfo>(json, QStringLiteral("breaches"), &BreachInfo::fromJson);
    wire::checkArray(json, QStringLiteral("exposed_data_types"));
    wire::checkString(json, QStringLiteral("risk_level"));
    wire::checkArray(json, QStringLiteral("recommendations"));
    wire::checkString(json, QStringLiteral("first_breach"));
    wire::checkString(json, QStringLiteral("latest_breach"));
    wire::checkString(json, QStringLiteral("checked_at"));
    return result;
}

PasswordBreachResult PasswordBreachResult::fromJson(const QJsonObject &json)
{
    const QJsonValue breached = json.value(QStringLiteral("is_breached"));
    if (!breached.isBool())
        throw JsonFormatError(QStringLiteral("Password check response is missing \"is_breached\""));

    PasswordBreachResult result;
    result.isBreached = breached.toBool();
    auto count = wire::optTruncatedInt(json, QStringLiteral("breach_count"));
    if (!count)
        count = wire::optTruncatedInt(json, QStringLiteral("exposure_count"));
    result.breachCount = count.value_or(0);
    if (json::present(json, QStringLiteral("message")))
        wire::checkString(json, QStringLiteral("message"));
    else
        wire::checkString(json, QStringLiteral("recommendation"));
    wire::checkString(json, QStringLiteral("risk_level"));
    wire::checkString(json, QStringLiteral("checked_at"));
    return result;
}

BreachAlert BreachAlert::fromJson(const QJsonObject &json)
{
    BreachAlert result;
    result.id = json::string(json, QStringLiteral("id"));
    result.assetId = json::string(json, QStringLiteral("asset_id"));
    result.breachId = json::string(json, QStringLiteral("breach_id"));
    result.assetType = json::string(json, QStringLiteral("asset_type"));
    result.assetValue = json::string(json, QStringLiteral("asset_value"));
    result.dataExposed = json::stringList(json, QStringLiteral("data_exposed"));

    const QJsonValue breach = json.value(QStringLiteral("breach"));
    if (breach.isObject()) {
        result.breach = BreachInfo::fromJson(breach.toObject());
    } else {
        result.breach.name = json::string(json, QStringLiteral("breach_name"));
        result.breach.dataClasses = result.dataExposed;
    }

    result.severity =
        severityLevelFromString(json::string(json, QStringLiteral("severity"), QStringLiteral("unknown")));

    auto detected = json::optString(json, QStringLiteral("detected_at"));
    if (!detected)
        detected = json::optString(json, QStringLiteral("alerted_at"));
    if (!detected)
        throw JsonFormatError(QStringLiteral("Breach alert is missing \"detected_at\""));
    result.detectedAt = parseIsoDateTime(*detected).value_or(Clock::instance().now());

    result.ackedAt = json::optDateTime(json, QStringLiteral("acked_at"));
    result.isRead = json::boolean(json, QStringLiteral("is_read"));
    return result;
}

BreachAlert BreachAlert::withIsRead(bool read) const
{
    BreachAlert copy = *this;
    copy.isRead = read;
    return copy;
}

TrackerInfo TrackerInfo::fromJson(const QJsonObject &json)
{
    TrackerInfo result;
    result.name = json::string(json, QStringLiteral("name"));
    result.company = json::optString(json, QStringLiteral("company"));
    result.category = json::string(json, QStringLiteral("category"), QStringLiteral("unknown"));
    result.dataTypes = json::stringList(json, QStringLiteral("data_types"));
    wire::checkString(json, QStringLiteral("website"));
    wire::checkString(json, QStringLiteral("description"));
    wire::checkArray(json, QStringLiteral("domains"));
    return result;
}

} // namespace kav::app
