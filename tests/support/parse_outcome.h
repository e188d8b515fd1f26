#pragma once
// How reading a wire model ended, as a short text a data table can compare: "ok", "type" (a value of
// the wrong JSON type) or "format: <message>" (a required key missing, a value out of its set).
#include "models/api/json_reader.h"
#include "services/api/api_error.h"

#include <QJsonObject>
#include <QString>

namespace kav::test {

template<typename F> QString parseOutcome(F &&parseIt)
{
    try {
        parseIt();
    } catch (const app::JsonFormatError &error) {
        return QStringLiteral("format: ") + error.message();
    } catch (const app::JsonTypeError &) {
        return QStringLiteral("type");
    }
    return QStringLiteral("ok");
}

// The outcome of T::fromJson(json).
template<typename T> QString parseOutcome(const QJsonObject &json)
{
    return parseOutcome([&json] { T::fromJson(json); });
}

} // namespace kav::test
