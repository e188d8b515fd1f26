// Fuzzes the persistence scanner's reader: services.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const auto findings = parseServices(text);
    checkFindings(findings, "svc_");
    for (const auto &finding : findings)
        require(!finding.item.name.isEmpty() && !finding.item.path.isEmpty(),
                "service has a name and an image");
    return 0;
}
