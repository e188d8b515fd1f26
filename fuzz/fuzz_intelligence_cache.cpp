// The threat-intelligence cache file on arbitrary text. Properties beyond "no crash": reading fails
// only with IntelligenceFormatError; what reads is saved as text that reads back to the same data,
// maps in the same order; and that saved text is a fixed point.
#include "fuzz_support.h"

#include "core/clock.h"
#include "intelligence/intelligence_models.h"

#include <cstddef>
#include <cstdint>

using namespace kav::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock; // missing dates are "now": keep it fixed
    static ScopedClock scoped(clock);

    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    ThreatIntelligenceData loaded;
    try {
        loaded = ThreatIntelligenceData::fromJsonText(text);
    } catch (const IntelligenceFormatError &) {
        return 0;
    }
    const QByteArray saved = loaded.toJsonText();
    ThreatIntelligenceData reloaded;
    try {
        reloaded = ThreatIntelligenceData::fromJsonText(saved);
    } catch (const IntelligenceFormatError &error) {
        kav::fuzz::check(false, error.what());
    }
    kav::fuzz::check(reloaded == loaded, "the saved cache reads back differently");
    kav::fuzz::check(reloaded.toJsonText() == saved, "saving the reloaded cache gives other text");
    return 0;
}
