#pragma once
// Field readers shared by the enterprise console's records, on top of json_reader.h:
// - the text form of any JSON value (a string as it is, a number in its digits, true/false, a
//   list or object as compact JSON);
// - a lenient text list: the text form of each element of a JSON list, [] for anything else;
// - a time: a JSON string parsed as ISO-8601, nullopt for another kind or unparsable text (an
//   unknown time is shown as unknown, never as the moment of reading);
// - the first of two keys: the second is read only when the first is missing or null.
#include "models/api/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app::wire {

QString valueText(const QJsonValue &value);
// The text form of the value under `key`; nullopt when missing or null.
std::optional<QString> anyText(const QJsonObject &object, const QString &key);
QStringList textList(const QJsonValue &value);
std::optional<QDateTime> timeOf(const QJsonValue &value);
// The value under `first`, else under `second`; nullopt when both are missing or null.
std::optional<QJsonValue> firstPresent(const QJsonObject &object, const QString &first,
                                       const QString &second);
// The text form of a number truncated toward zero ("any JSON number, truncated"); a value of another
// kind throws JsonTypeError naming `key`.
std::optional<qint64> truncatedNumber(const std::optional<QJsonValue> &value, const QString &key);
// A string or nothing; another kind throws JsonTypeError naming `key`.
std::optional<QString> strictText(const std::optional<QJsonValue> &value, const QString &key);
std::optional<bool> strictFlag(const std::optional<QJsonValue> &value, const QString &key);

} // namespace kav::app::wire
