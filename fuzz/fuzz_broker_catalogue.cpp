// The data-broker catalogue reader on arbitrary JSON. Properties: an entry is read or refused with a
// JSON error (never a crash or another exception); a read broker has a known difficulty and a
// processing time, and its catalogue form reads back to an equal broker.
#include "fuzz_support.h"

#include "models/api/footprint_models.h"
#include "models/api/json_reader.h"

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
    if (!document.isArray())
        return 0;
    for (const QJsonValue &entry : document.array()) {
        if (!entry.isObject())
            continue;
        try {
            const DataBroker broker = DataBroker::fromCatalogueJson(entry.toObject());
            kav::fuzz::check(broker.difficulty == 0.25 || broker.difficulty == 0.5 ||
                                 broker.difficulty == 0.75 || broker.difficulty == 1.0,
                             "difficulty on the scale");
            kav::fuzz::check(DataBroker::fromCatalogueJson(broker.toCatalogueJson()) == broker,
                             "catalogue round trip");
            kav::fuzz::check(DataBroker::fromScanJson(broker.toScanJson()).name == broker.name,
                             "scan form name");
        } catch (const JsonFormatError &) {
        } catch (const JsonTypeError &) {
        }
    }
    return 0;
}
