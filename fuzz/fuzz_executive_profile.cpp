// The stored VIP reader on arbitrary JSON. Properties: a bad entry is refused with a JSON error (never
// a crash or another exception), and a good one survives writing and reading back unchanged.
#include "models/api/json_reader.h"
#include "services/security/executive_protection_service.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    ExecutiveProfile profile;
    try {
        profile = ExecutiveProfile::fromJson(document.object());
    } catch (const JsonFormatError &) {
        return 0;
    } catch (const JsonTypeError &) {
        return 0;
    }
    // ISO-8601 text holds four-digit years only; such times cannot be written back.
    if (profile.addedAt.date().year() < 1 || profile.addedAt.date().year() > 9999)
        return 0;
    const QJsonObject written = profile.toJson();
    if (ExecutiveProfile::fromJson(written).toJson() != written)
        std::abort();
    for (const QString &variation : profile.allNameVariations())
        if (variation.isEmpty() || variation != variation.toLower())
            std::abort();
    return 0;
}
