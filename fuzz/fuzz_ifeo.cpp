// Fuzzes the persistence scanner's reader: ifeo.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const auto findings = parseIfeo(text);
    checkFindings(findings, "ifeo_");
    for (const auto &finding : findings)
        require(!finding.item.command->isEmpty(), "debugger is not empty");
    return 0;
}
