// The desktop scan's cache file on arbitrary bytes. Properties beyond "no crash": reading fails only
// with std::runtime_error; every object read came from an object of the input, so items and
// not-checked stages together never outnumber its opening braces, nor indicators its quoted texts;
// every item read is enabled and has a path.
#include "fuzz_support.h"

#include "providers/desktop_security_provider.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>

using namespace kav::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    std::optional<CachedDesktopScan> scan;
    try {
        scan = readScanCache(bytes);
    } catch (const std::runtime_error &) {
        return 0;
    } catch (...) {
        kav::fuzz::check(false, "the reader failed with something other than std::runtime_error");
    }
    if (!scan)
        return 0;
    kav::fuzz::check(scan->cachedAt.isValid(), "a cache read has a valid date");
    const qsizetype braces = bytes.count('{');
    kav::fuzz::check(1 + scan->items.size() + scan->notChecked.size() <= braces,
                     "more items and stages than objects in the input");
    qsizetype indicators = 0;
    for (const DesktopPersistenceItem &item : std::as_const(scan->items)) {
        kav::fuzz::check(item.isEnabled, "a cached item reads enabled");
        kav::fuzz::check(item.path.has_value(), "a cached item has a path");
        indicators += item.indicators.size();
    }
    // Each indicator is a text: two quotes at least.
    kav::fuzz::check(2 * indicators <= bytes.count('"'), "more indicators than texts in the input");
    return 0;
}
