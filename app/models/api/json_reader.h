#pragma once
// Reading wire and stored JSON into model records, one way everywhere:
// - a missing key or a null value takes the caller's default (or nullopt);
// - a value of another JSON type throws JsonTypeError naming the key and both types;
// - a missing required key throws JsonFormatError naming the key.
// Neither is an ApiError: the backend client's typed methods let them through as they are.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kav::app {

// A JSON value of another type than the one expected (an answer reader or an error body).
class JsonTypeError : public std::runtime_error {
public:
    explicit JsonTypeError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

class JsonFormatError : public std::runtime_error {
public:
    explicit JsonFormatError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

namespace json {

// The JSON type's name as messages use it: "string", "number", "bool", "object", "array", "null".
QString typeName(const QJsonValue &value);

// The value under `key`, or nullopt when the key is missing or null.
std::optional<QJsonValue> present(const QJsonObject &object, const QString &key);

std::optional<QString> optString(const QJsonObject &object, const QString &key);
QString string(const QJsonObject &object, const QString &key, const QString &fallback = {});
QString requiredString(const QJsonObject &object, const QString &key);

// Integers: a JSON number without a fractional part (3 and 3.0 both read as 3; 3.5 is a type error).
std::optional<qint64> optInt(const QJsonObject &object, const QString &key);
qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback = 0);
qint64 requiredInt(const QJsonObject &object, const QString &key);

// The one conversion of a wire number (a JSON number, any double read from outside) to an integer
// type: truncated toward zero; nullopt for NaN, an infinity, or a value the type cannot hold, whose
// cast would be undefined behaviour.
template<typename Int = int> std::optional<Int> toInteger(double number)
{
    static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>);
    if (!std::isfinite(number))
        return std::nullopt;
    const double whole = std::trunc(number);
    // 2^digits is exactly one past the largest value and exact in a double; so is the smallest
    // value of a signed type, its negation.
    const double end = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    const double lowest = std::is_signed_v<Int> ? -end : 0.0;
    if (whole < lowest || whole >= end)
        return std::nullopt;
    return static_cast<Int>(whole);
}

// An int field by that conversion: `fallback` when missing or null; a number no int can hold, or
// another JSON type, throws JsonTypeError naming the key.
int truncatedInt(const QJsonObject &object, const QString &key, int fallback = 0);

// Any JSON number.
std::optional<double> optNumber(const QJsonObject &object, const QString &key);
double number(const QJsonObject &object, const QString &key, double fallback = 0.0);
double requiredNumber(const QJsonObject &object, const QString &key);

std::optional<bool> optBool(const QJsonObject &object, const QString &key);
bool boolean(const QJsonObject &object, const QString &key, bool fallback = false);
bool requiredBool(const QJsonObject &object, const QString &key);

std::optional<QJsonObject> optObject(const QJsonObject &object, const QString &key);
QJsonObject object(const QJsonObject &object, const QString &key); // {} when missing
QJsonObject requiredObject(const QJsonObject &object, const QString &key);

std::optional<QJsonArray> optArray(const QJsonObject &object, const QString &key);
QJsonArray array(const QJsonObject &object, const QString &key); // [] when missing
QJsonArray requiredArray(const QJsonObject &object, const QString &key);

// An array of strings (every element must be a string); [] when missing.
QStringList stringList(const QJsonObject &object, const QString &key);

// Dates: ISO-8601 text with "Z" or an offset is an instant, shown in local time; text without a
// zone is local time.
// Lenient: missing, null or unparsable text gives nullopt (a non-string is still a type error).
std::optional<QDateTime> optDateTime(const QJsonObject &object, const QString &key);
// Lenient with a default: `fallback` when missing or unparsable.
QDateTime dateTime(const QJsonObject &object, const QString &key, const QDateTime &fallback);
// Strict: missing is a format error, unparsable text a format error naming the key.
QDateTime requiredDateTime(const QJsonObject &object, const QString &key);

// The element objects of an array under `key`, each turned into a record by `fromJson`; every
// element must be an object. [] when missing.
template<typename T>
QList<T> list(const QJsonObject &object, const QString &key,
              const std::function<T(const QJsonObject &)> &fromJson)
{
    QList<T> result;
    const QJsonArray items = array(object, key);
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("%1[%2]: expected an object, got %3").arg(key).arg(i).arg(typeName(item)));
        result.append(fromJson(item.toObject()));
    }
    return result;
}

// The same for a top-level array.
template<typename T>
QList<T> listOf(const QJsonArray &items, const std::function<T(const QJsonObject &)> &fromJson)
{
    QList<T> result;
    result.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonValue item = items.at(i);
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("[%1]: expected an object, got %2").arg(i).arg(typeName(item)));
        result.append(fromJson(item.toObject()));
    }
    return result;
}

// Serialises a date-time as local ISO-8601 text without a zone suffix (stored form).
QString toIso(const QDateTime &dateTime);

} // namespace json
} // namespace kav::app
