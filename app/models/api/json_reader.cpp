#include "models/api/json_reader.h"

#include "core/iso_date_time.h"

#include <cmath>

namespace kav::app {

JsonTypeError::JsonTypeError(const QString &message) : std::runtime_error(message.toStdString()) {}

JsonFormatError::JsonFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace json {

namespace {
[[noreturn]] void wrongType(const QString &key, const char *expected, const QJsonValue &value)
{
    throw JsonTypeError(
        QStringLiteral("%1: expected %2, got %3").arg(key, QString::fromLatin1(expected), typeName(value)));
}

[[noreturn]] void missing(const QString &key)
{
    throw JsonFormatError(QStringLiteral("Missing required key \"%1\"").arg(key));
}

template<typename T> T require(const std::optional<T> &value, const QString &key)
{
    if (!value)
        missing(key);
    return *value;
}
} // namespace

QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("string");
    case QJsonValue::Array:
        return QStringLiteral("array");
    case QJsonValue::Object:
        return QStringLiteral("object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("undefined");
}

std::optional<QJsonValue> present(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

std::optional<QString> optString(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongType(key, "a string", *value);
    return value->toString();
}

QString string(const QJsonObject &object, const QString &key, const QString &fallback)
{
    return optString(object, key).value_or(fallback);
}

QString requiredString(const QJsonObject &object, const QString &key)
{
    return require(optString(object, key), key);
}

std::optional<qint64> optInt(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongType(key, "an integer", *value);
    const double number = value->toDouble();
    // Out-of-range or fractional numbers are not integers.
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.2e18)
        throw JsonTypeError(QStringLiteral("%1: expected an integer, got %2").arg(key).arg(number));
    return value->toInteger();
}

qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback)
{
    return optInt(object, key).value_or(fallback);
}

qint64 requiredInt(const QJsonObject &object, const QString &key)
{
    return require(optInt(object, key), key);
}

int truncatedInt(const QJsonObject &object, const QString &key, int fallback)
{
    const auto value = present(object, key);
    if (!value)
        return fallback;
    if (!value->isDouble())
        wrongType(key, "a number", *value);
    const auto integer = toInteger<int>(value->toDouble());
    if (!integer)
        throw JsonTypeError(QStringLiteral("%1: expected a number in the range of an integer, got %2")
                                .arg(key)
                                .arg(value->toDouble()));
    return *integer;
}

std::optional<double> optNumber(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongType(key, "a number", *value);
    return value->toDouble();
}

double number(const QJsonObject &object, const QString &key, double fallback)
{
    return optNumber(object, key).value_or(fallback);
}

double requiredNumber(const QJsonObject &object, const QString &key)
{
    return require(optNumber(object, key), key);
}

std::optional<bool> optBool(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongType(key, "a bool", *value);
    return value->toBool();
}

bool boolean(const QJsonObject &object, const QString &key, bool fallback)
{
    return optBool(object, key).value_or(fallback);
}

bool requiredBool(const QJsonObject &object, const QString &key)
{
    return require(optBool(object, key), key);
}

std::optional<QJsonObject> optObject(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isObject())
        wrongType(key, "an object", *value);
    return value->toObject();
}

QJsonObject object(const QJsonObject &object, const QString &key)
{
    return optObject(object, key).value_or(QJsonObject{});
}

QJsonObject requiredObject(const QJsonObject &object, const QString &key)
{
    return require(optObject(object, key), key);
}

std::optional<QJsonArray> optArray(const QJsonObject &object, const QString &key)
{
    const auto value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        wrongType(key, "an array", *value);
    return value->toArray();
}

QJsonArray array(const QJsonObject &object, const QString &key)
{
    return optArray(object, key).value_or(QJsonArray{});
}

QJsonArray requiredArray(const QJsonObject &object, const QString &key)
{
    return require(optArray(object, key), key);
}

QStringList stringList(const QJsonObject &object, const QString &key)
{
    QStringList result;
    const QJsonArray items = array(object, key);
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (!item.isString())
            wrongType(QStringLiteral("%1[%2]").arg(key).arg(i), "a string", item);
        result.append(item.toString());
    }
    return result;
}

std::optional<QDateTime> optDateTime(const QJsonObject &object, const QString &key)
{
    const auto text = optString(object, key);
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

QDateTime dateTime(const QJsonObject &object, const QString &key, const QDateTime &fallback)
{
    return optDateTime(object, key).value_or(fallback);
}

QDateTime requiredDateTime(const QJsonObject &object, const QString &key)
{
    const QString text = requiredString(object, key);
    const auto parsed = parseIsoDateTime(text);
    if (!parsed)
        throw JsonFormatError(QStringLiteral("Invalid date-time under \"%1\": %2").arg(key, text));
    return *parsed;
}

QString toIso(const QDateTime &dateTime)
{
    return toIsoString(dateTime);
}

} // namespace json
} // namespace kav::app
