// The username presence answer reader on arbitrary JSON. Properties: an answer is read or refused with
// a JSON error (never a crash or another exception); the display order keeps every entry with found
// first and not found last, and the written form reads back to an equal answer.
#include "fuzz_support.h"

#include "models/api/json_reader.h"
#include "models/social/social_models.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    try {
        const UsernameScanResult result = UsernameScanResult::fromJson(document.object());
        const QList<UsernamePresence> shown = result.sortedForDisplay();
        kav::fuzz::check(shown.size() == result.results.size(), "every entry shown");
        for (qsizetype i = 1; i < shown.size(); ++i)
            kav::fuzz::check(presenceRank(shown.at(i - 1).status) <= presenceRank(shown.at(i).status),
                             "found first, not found last");
        kav::fuzz::check(UsernameScanResult::fromJson(result.toJson()) == result, "answer round trip");
    } catch (const JsonFormatError &) {
    } catch (const JsonTypeError &) {
    }
    return 0;
}
