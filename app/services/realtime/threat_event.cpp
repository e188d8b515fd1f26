#include "services/realtime/threat_event.h"

#include "core/clock.h"
#include "core/iso_date_time.h"

#include <QJsonArray>

namespace kav::app {

ThreatEventFormatError::ThreatEventFormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// Absent and null are the same: the key is not there.
bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw ThreatEventFormatError(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)));
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!isPresent(value))
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "a string");
    return value.toString();
}

void checkType(const QJsonObject &object, const QString &key, QJsonValue::Type type, const char *expected)
{
    const QJsonValue value = object.value(key);
    if (isPresent(value) && value.type() != type)
        wrongType(key, expected);
}

} // namespace

ThreatEvent ThreatEvent::fromFrame(const QJsonObject &frame)
{
    QJsonObject object = frame;
    const QJsonValue data = frame.value(QLatin1String("data"));
    if (isPresent(data)) {
        if (!data.isObject())
            wrongType(QStringLiteral("data"), "an object");
        object = data.toObject();
    }

    ThreatEvent event;
    const QJsonValue indicatorType = object.value(QLatin1String("indicator_type"));
    const QJsonValue type = object.value(QLatin1String("type"));
    if (indicatorType.isString())
        event.type = indicatorType.toString();
    else if (type.isString())
        event.type = type.toString();

    event.value = optionalText(object, QStringLiteral("value")).value_or(QString());
    if (const auto severity = optionalText(object, QStringLiteral("severity")))
        event.severity = severityLevelFromString(*severity);

    const QJsonValue platforms = object.value(QLatin1String("platforms"));
    if (isPresent(platforms)) {
        if (!platforms.isArray())
            wrongType(QStringLiteral("platforms"), "an array of strings");
        for (const QJsonValue &platform : platforms.toArray()) {
            if (!platform.isString())
                wrongType(QStringLiteral("platforms"), "an array of strings");
            event.platforms.append(threatPlatformFromString(platform.toString()));
        }
    }

    event.campaignId = optionalText(object, QStringLiteral("campaign_id"));
    event.description = optionalText(object, QStringLiteral("description"));

    // Accepted but not kept.
    optionalText(object, QStringLiteral("id"));
    optionalText(object, QStringLiteral("campaign_name"));
    checkType(object, QStringLiteral("tags"), QJsonValue::Array, "an array");
    checkType(object, QStringLiteral("metadata"), QJsonValue::Object, "an object");

    if (const auto timestamp = optionalText(object, QStringLiteral("timestamp"))) {
        const auto parsed = parseIsoDateTime(*timestamp);
        if (!parsed) {
            throw ThreatEventFormatError(
                QStringLiteral("\"timestamp\" is not an ISO-8601 date-time: %1").arg(*timestamp));
        }
        event.timestamp = *parsed;
    } else {
        event.timestamp = Clock::instance().now();
    }
    return event;
}

} // namespace kav::app
