#include "models/api/wire_fields.h"

#include "core/clock.h"
#include "core/iso_date_time.h"

#include <QJsonArray>

#include <cmath>

namespace kav::app::wire {

std::optional<qint64> optTruncatedInt(const QJsonObject &object, const QString &key)
{
    const auto number = json::optNumber(object, key);
    if (!number)
        return std::nullopt;
    const auto integer = json::toInteger<qint64>(*number);
    if (!integer)
        throw JsonTypeError(QStringLiteral("%1: expected an integer, got %2").arg(key).arg(*number));
    return *integer;
}

qint64 truncatedInt(const QJsonObject &object, const QString &key, qint64 fallback)
{
    return optTruncatedInt(object, key).value_or(fallback);
}

std::optional<QDateTime> dateOrNone(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

QDateTime dateOrNow(const QJsonObject &object, const QString &key)
{
    if (auto parsed = dateOrNone(object, key))
        return *parsed;
    return Clock::instance().now();
}

std::optional<QStringList> optStringList(const QJsonObject &object, const QString &key)
{
    if (!json::present(object, key))
        return std::nullopt;
    return json::stringList(object, key);
}

QJsonValue dateToJson(const std::optional<QDateTime> &dateTime)
{
    if (!dateTime || !dateTime->isValid())
        return QJsonValue(QJsonValue::Null);
    if (dateTime->timeSpec() == Qt::UTC)
        return dateTime->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
    return toIsoString(*dateTime);
}

QJsonValue stringToJson(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue stringListToJson(const std::optional<QStringList> &list)
{
    return list ? QJsonValue(QJsonArray::fromStringList(*list)) : QJsonValue(QJsonValue::Null);
}

void checkString(const QJsonObject &object, const QString &key)
{
    json::optString(object, key);
}

void checkNumber(const QJsonObject &object, const QString &key)
{
    json::optNumber(object, key);
}

void checkBool(const QJsonObject &object, const QString &key)
{
    json::optBool(object, key);
}

void checkArray(const QJsonObject &object, const QString &key)
{
    json::optArray(object, key);
}

} // namespace kav::app::wire
