// Fuzzes the reader of the backend's pending remote commands: the id and type are the values' text
// forms, a well-formed command has both, and the payload is an object only when the payload text held
// one (anything else reads as the empty object).
#include "fuzz_support.h"
#include "models/device_security/agent_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>

using namespace kav::app;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    for (const QJsonValue &entry : document.object().value(QStringLiteral("commands")).toArray()) {
        if (!entry.isObject())
            continue;
        const QJsonObject json = entry.toObject();
        const RemoteCommand command = RemoteCommand::fromJson(json);
        check(command.isWellFormed() == (!command.id.isEmpty() && !command.type.isEmpty()), "well-formed");
        if (json.value(QStringLiteral("id")).isString())
            check(command.id == json.value(QStringLiteral("id")).toString(), "a text id is kept as it is");
        const QJsonValue payload = json.value(QStringLiteral("payload"));
        if (!payload.isString()) {
            check(command.payload.isEmpty() && command.payloadError.isEmpty(), "no text, no payload");
            continue;
        }
        const QJsonDocument inner = QJsonDocument::fromJson(payload.toString().toUtf8());
        if (inner.isObject())
            check(command.payload == inner.object(), "the payload text's object");
        else
            check(command.payload.isEmpty(), "anything else is the empty object");
        // The payload goes back out as text and reads again the same.
        QJsonObject back = json;
        back.insert(QStringLiteral("payload"),
                    QString::fromUtf8(QJsonDocument(command.payload).toJson(QJsonDocument::Compact)));
        check(RemoteCommand::fromJson(back).payload == command.payload, "payload round trip");
    }
    return 0;
}
