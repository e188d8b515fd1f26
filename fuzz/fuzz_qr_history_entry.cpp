// The stored QR history entry reader on arbitrary JSON. Properties: a bad entry is refused with a
// JSON error (never a crash or another exception), and a good one survives writing and reading back.
#include "models/api/json_reader.h"
#include "providers/qr_provider.h"

#include <QByteArray>
#include <QDateTime>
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
    QrScanEntry entry;
    try {
        entry = QrProvider::entryFromJson(document.object());
    } catch (const JsonFormatError &) {
        return 0;
    } catch (const JsonTypeError &) {
        return 0;
    }
    // ISO-8601 text holds four-digit years only; such times cannot be written back.
    const auto writable = [](const QDateTime &time) {
        return time.date().year() >= 1 && time.date().year() <= 9999;
    };
    if (!writable(entry.scannedAt) || (entry.result && !writable(entry.result->scannedAt.toUTC())))
        return 0;
    const QrScanEntry again = QrProvider::entryFromJson(QrProvider::entryToJson(entry));
    if (QrProvider::entryToJson(again) != QrProvider::entryToJson(entry))
        std::abort();
    return 0;
}
