// Fuzzes the persistence scanner's reader: profile text.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const auto assessment = assessProfileText(text);
    require(!assessment.indicators.isEmpty() &&
                assessment.indicators.last() ==
                    QStringLiteral("Executes automatically when PowerShell starts"),
            "the autostart indicator comes last");
    return 0;
}
