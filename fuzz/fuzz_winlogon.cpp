// Fuzzes the persistence scanner's reader: winlogon.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    checkFindings(parseWinlogon(QStringLiteral("HKLM\\Winlogon"), text), "winlogon_");
    return 0;
}
