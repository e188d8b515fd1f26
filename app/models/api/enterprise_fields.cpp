#include "models/api/enterprise_fields.h"

#include "core/iso_date_time.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kav::app::wire {

namespace {

[[noreturn]] void wrongKind(const QString &key, const char *expected, const QJsonValue &value)
{
    throw JsonTypeError(QStringLiteral("%1: expected %2, got %3")
                            .arg(key, QString::fromLatin1(expected), json::typeName(value)));
}

} // namespace

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (const auto whole = json::toInteger<qint64>(number); whole && double(*whole) == number)
            return QString::number(*whole);
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

std::optional<QString> anyText(const QJsonObject &object, const QString &key)
{
    const auto value = json::present(object, key);
    if (!value)
        return std::nullopt;
    return valueText(*value);
}

QStringList textList(const QJsonValue &value)
{
    QStringList result;
    if (!value.isArray())
        return result;
    const QJsonArray items = value.toArray();
    result.reserve(items.size());
    for (const QJsonValue &item : items)
        result.append(valueText(item));
    return result;
}

std::optional<QDateTime> timeOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

std::optional<QJsonValue> firstPresent(const QJsonObject &object, const QString &first, const QString &second)
{
    if (auto value = json::present(object, first))
        return value;
    return json::present(object, second);
}

std::optional<qint64> truncatedNumber(const std::optional<QJsonValue> &value, const QString &key)
{
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        wrongKind(key, "a number", *value);
    const auto whole = json::toInteger<qint64>(value->toDouble());
    if (!whole)
        wrongKind(key, "a number in range", *value);
    return whole;
}

std::optional<QString> strictText(const std::optional<QJsonValue> &value, const QString &key)
{
    if (!value)
        return std::nullopt;
    if (!value->isString())
        wrongKind(key, "a string", *value);
    return value->toString();
}

std::optional<bool> strictFlag(const std::optional<QJsonValue> &value, const QString &key)
{
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        wrongKind(key, "a bool", *value);
    return value->toBool();
}

} // namespace kav::app::wire
