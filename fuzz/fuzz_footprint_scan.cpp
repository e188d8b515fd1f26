// The footprint scan and removal answer readers on arbitrary JSON. Properties: a bad answer is refused
// with a JSON error (never a crash or another exception); a read scan has a privacy score within
// 0..100, keeps only found brokers, and its written form reads back to an equal result; a read removal
// answer has a non-empty id.
#include "fuzz_support.h"

#include "models/api/footprint_models.h"
#include "models/api/json_reader.h"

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
    const QJsonObject json = document.object();
    try {
        const FootprintScanResult result = FootprintScanResult::fromJson(json);
        kav::fuzz::check(result.privacyScore() >= 0 && result.privacyScore() <= 100,
                         "privacy score in range");
        kav::fuzz::check(FootprintScanResult::fromJson(result.toJson()) == result, "scan round trip");
        if (!json.contains(QStringLiteral("data_brokers_found")))
            kav::fuzz::check(result.dataBrokersFound == result.brokers.size(), "found brokers counted");
    } catch (const JsonFormatError &) {
    } catch (const JsonTypeError &) {
    }
    try {
        const RemovalReply reply = RemovalReply::fromJson(json);
        kav::fuzz::check(!reply.id.isEmpty() && reply.createdAt.isValid(),
                         "removal reply has an id and a time");
    } catch (const JsonFormatError &) {
    } catch (const JsonTypeError &) {
    }
    return 0;
}
