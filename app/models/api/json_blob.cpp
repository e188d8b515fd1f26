#include "models/api/json_blob.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

namespace kav::app {

namespace {
std::optional<QJsonObject> objectFromJsonText(const QByteArray &utf8)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}
} // namespace

std::optional<QJsonObject> parseJsonBlob(const QJsonValue &value)
{
    if (value.isObject())
        return value.toObject();
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;

    if (auto direct = objectFromJsonText(text.toUtf8()))
        return direct;

    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Non-Latin-1 characters cannot be base64; toLatin1 turns them into '?', which the decoder refuses.
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString json = utf8.decode(decoded.decoded);
    if (utf8.hasError())
        return std::nullopt;
    return objectFromJsonText(json.toUtf8());
}

} // namespace kav::app
