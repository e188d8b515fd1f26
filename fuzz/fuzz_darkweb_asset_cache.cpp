// The dark-web monitor's asset cache on arbitrary bytes. Properties beyond "no crash": the reader never
// throws; every asset came from an object of the input, so assets never outnumber its opening braces; a read
// text either fails as a whole or yields assets; no password asset keeps a value; and what was read, written
// and read again gives the same text once more (a stable re-encoding).
#include "fuzz_support.h"

#include "models/exposure/darkweb_models.h"

#include <cstddef>
#include <cstdint>

using namespace kav::app::darkweb;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    AssetCacheRead read;
    try {
        read = readAssetCache(bytes);
    } catch (...) {
        kav::fuzz::check(false, "the cache reader threw");
    }
    if (read.failure) {
        kav::fuzz::check(read.assets.isEmpty() && read.skipped.isEmpty(), "a failed read yields nothing");
        return 0;
    }
    kav::fuzz::check(read.assets.size() <= bytes.count('{'), "more assets than objects in the input");
    for (const MonitoredAsset &asset : std::as_const(read.assets)) {
        kav::fuzz::check(asset.addedAt.isValid(), "a cached asset has a valid date");
        kav::fuzz::check(asset.type != AssetType::password || asset.value.isEmpty(),
                         "a password asset kept its value");
    }
    const QByteArray written = writeAssetCache(read.assets);
    const AssetCacheRead again = readAssetCache(written);
    kav::fuzz::check(!again.failure && again.skipped.isEmpty(), "what was written reads back");
    kav::fuzz::check(again.assets.size() == read.assets.size(), "the same number of assets reads back");
    kav::fuzz::check(writeAssetCache(again.assets) == written, "the cache re-encodes stably");
    return 0;
}
