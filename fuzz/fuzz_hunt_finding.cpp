// The hunt JSON readers (finding, case, timeline entry) on arbitrary JSON objects. Properties: a bad
// object is refused with a JSON error (never a crash or another exception), and what was read is
// written and read back to the same JSON.
#include "fuzz_support.h"
#include "models/api/json_reader.h"
#include "models/security/threat_hunt.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

// Reads `object` with T::fromJson and checks that its JSON form reads back to the same JSON.
template<typename T> void roundTrip(const QJsonObject &object, const QDateTime &now)
{
    T value;
    try {
        value = T::fromJson(object, now);
    } catch (const kav::app::JsonFormatError &) {
        return;
    } catch (const kav::app::JsonTypeError &) {
        return;
    }
    const QJsonObject written = value.toJson();
    const QJsonObject again = T::fromJson(written, now).toJson();
    kav::fuzz::check(again == written, "a hunt record reads back to the JSON it was written as");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
    const QJsonObject object = document.object();
    roundTrip<kav::app::HuntFinding>(object, now);
    roundTrip<kav::app::InvestigationCase>(object, now);
    roundTrip<kav::app::TimelineEvent>(object, now);
    return 0;
}
