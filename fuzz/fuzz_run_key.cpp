// Fuzzes the persistence scanner's reader: run key.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    checkFindings(parseRunKey(QStringLiteral("HKCU\\Run"), text), "reg_");
    return 0;
}
