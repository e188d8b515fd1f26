#pragma once
// Field conversions shared by the wire models of the catalogue, analysis, message and link
// families, on top of json_reader.h:
// - integers accept any JSON number and are truncated toward zero;
// - "date or none" gives nullopt for a missing key, a value that is not a string, or unparsable
//   text; "date or now" gives the current time (Clock) instead;
// - enumerations take a JSON string (another type is a JsonTypeError) through the member lookup;
// - dates are written back as ISO-8601 text with milliseconds ("Z" for a UTC time), none as null.
#include "models/api/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kav::app::wire {

std::optional<qint64> optTruncatedInt(const QJsonObject &object, const QString &key);
qint64 truncatedInt(const QJsonObject &object, const QString &key, qint64 fallback = 0);

std::optional<QDateTime> dateOrNone(const QJsonObject &object, const QString &key);
QDateTime dateOrNow(const QJsonObject &object, const QString &key);

std::optional<QStringList> optStringList(const QJsonObject &object, const QString &key);

// The enumeration member for the string under `key`; `fromString(fallbackText)` when the key is
// missing or null.
template<typename E>
E enumeration(const QJsonObject &object, const QString &key, E (*fromString)(QStringView),
              QStringView fallbackText)
{
    const auto text = json::optString(object, key);
    return text ? fromString(*text) : fromString(fallbackText);
}

// The same, nullopt when the key is missing or null.
template<typename E>
std::optional<E> optEnumeration(const QJsonObject &object, const QString &key, E (*fromString)(QStringView))
{
    const auto text = json::optString(object, key);
    if (!text)
        return std::nullopt;
    return fromString(*text);
}

// Every element of the array under `key` must be a string (JsonTypeError naming the element);
// each goes through `fromString`, in order. Empty when missing.
template<typename E>
QList<E> enumerationList(const QJsonObject &object, const QString &key, E (*fromString)(QStringView))
{
    QList<E> result;
    const QStringList texts = json::stringList(object, key);
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.append(fromString(text));
    return result;
}

QJsonValue dateToJson(const std::optional<QDateTime> &dateTime);
QJsonValue stringToJson(const std::optional<QString> &text);
QJsonValue stringListToJson(const std::optional<QStringList> &list);

// Type checks of keys that are read and dropped: when present (and not null), the value must
// have the named JSON type, else JsonTypeError.
void checkString(const QJsonObject &object, const QString &key);
void checkNumber(const QJsonObject &object, const QString &key);
void checkBool(const QJsonObject &object, const QString &key);
void checkArray(const QJsonObject &object, const QString &key);

} // namespace kav::app::wire
