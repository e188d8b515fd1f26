// Fuzzes the persistence scanner's reader: wmi consumers.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    if (const auto finding = parseWmiConsumers(text))
        checkFindings({*finding}, "wmi_");
    return 0;
}
