// Fuzzes the persistence scanner's reader: csv line.
#include "persistence_fuzz_support.h"

using namespace kav::app::persistence;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const QStringList fields = parseCsvLine(text);
    require(!fields.isEmpty(), "at least one field");
    // Quotes only steer the split: the fields hold every other character in order.
    QString unquoted = text;
    unquoted.remove(u'"');
    require(fields.join(u',') == unquoted, "fields rejoin to the unquoted line");
    return 0;
}
