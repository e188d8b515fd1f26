#pragma once
// Decoder of free-form metadata fields ("metadata" of indicators and campaigns, "parsed_content" of
// QR verdicts): the backend sends them as an object, as the JSON text of an object, or as the
// base64 form of that text.
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

namespace kav::app {

// An object gives itself; a non-empty string is read as JSON text and, when that is not an
// object, as standard base64 (RFC 4648) of UTF-8 JSON text. Everything else, and any decoding
// failure, gives nullopt. Never throws.
std::optional<QJsonObject> parseJsonBlob(const QJsonValue &value);

} // namespace kav::app
