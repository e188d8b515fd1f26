// Fuzzes the persistence scanner's reader: lsa packages.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    checkFindings(parseLsaPackages(QStringLiteral("HKLM\\Lsa"), text), "lsa_");
    return 0;
}
