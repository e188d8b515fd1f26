// Fuzzes the persistence scanner's reader: command path.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    if (const auto path = extractPathFromCommand(text)) {
        require(path->endsWith(QStringLiteral(".exe")) && path->size() > 4, "an .exe path");
        require(text.contains(*path), "a part of the command");
    }
    (void)assessCommandRisk(text);
    (void)assessFileRisk(text);
    (void)isKnownPublisher(text);
    return 0;
}
