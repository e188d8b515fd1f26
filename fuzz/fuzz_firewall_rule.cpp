// The stored firewall rule reader on arbitrary JSON. Properties: a bad rule is refused with a record
// error (never a crash or another exception), and a good one survives writing and reading back.
#include "models/network/firewall_models.h"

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
    FirewallRule rule;
    try {
        rule = FirewallRule::fromJson(document.object());
    } catch (const FirewallRecordError &) {
        return 0;
    }
    // ISO-8601 text holds four-digit years only; such times cannot be written back.
    if (rule.createdAt.date().year() < 1 || rule.createdAt.date().year() > 9999)
        return 0;
    const FirewallRule again = FirewallRule::fromJson(rule.toJson());
    if (!(again == rule) || again.toJsonText() != rule.toJsonText())
        std::abort();
    return 0;
}
