// The stored social account reader on arbitrary JSON. Properties: an entry is read or refused with a
// JSON error (never a crash or another exception); a read account's stored form carries every key and
// reads back to an equal account.
#include "fuzz_support.h"

#include "models/api/json_reader.h"
#include "models/social/social_models.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonArray entries = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue &entry : entries) {
        if (!entry.isObject())
            continue;
        try {
            const SocialAccount account = SocialAccount::fromJson(entry.toObject());
            const QJsonObject stored = account.toJson();
            kav::fuzz::check(stored.size() == 7, "every key written");
            kav::fuzz::check(SocialAccount::fromJson(stored) == account, "stored round trip");
        } catch (const JsonFormatError &) {
        } catch (const JsonTypeError &) {
        }
    }
    return 0;
}
