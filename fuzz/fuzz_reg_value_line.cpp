// Fuzzes the persistence scanner's reader: reg value line.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    if (const auto value = splitRegValueLine(text)) {
        require(!value->name.isEmpty() && !value->type.isEmpty() && !value->data.isEmpty(), "three parts");
        require(value->data == value->data.trimmed() && !value->data.contains(QStringLiteral("  ")),
                "data is trimmed and has no blank runs");
    }
    return 0;
}
