// Fuzzes the browser extension collector's reader of a Chromium manifest.json.
#include "persistence_fuzz_support.h"
#include "services/desktop/desktop_host_collector.h"

#include <QSet>

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data),
                           static_cast<qsizetype>(qMin<size_t>(size, 1 << 20)));
    QString error;
    const auto extension = readChromiumManifest(bytes, {}, QStringLiteral("abcdefghijklmnop"), &error);
    if (!extension) {
        require(!error.isEmpty(), "a refused manifest says why");
        return 0;
    }
    static const QSet<QString> levels{"low", "medium", "high", "critical"};
    require(levels.contains(wireString(extension->riskLevel)), "risk is one of the four words");
    require(!extension->riskReasons.isEmpty(), "every risk has a reason");
    require(extension->extensionId == QStringLiteral("abcdefghijklmnop"), "the record keeps its folder's id");
    // The rating depends on the permissions alone.
    const ExtensionRisk again = assessExtensionRisk(extension->permissions, extension->hostPermissions);
    require(again.level == extension->riskLevel && again.reasons == extension->riskReasons,
            "rating is stable");
    return 0;
}
