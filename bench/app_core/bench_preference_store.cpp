// The preference store's write path: one setString() on a store that already holds N keys. Every
// change rewrites the whole file atomically, so the cost grows with the size of the store.
#include "core/preference_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using kav::app::PreferenceStore;

static void BM_SetString(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    PreferenceStore store(dir.filePath(QStringLiteral("preferences.json")));
    const auto keyCount = state.range(0);
    for (qint64 i = 0; i < keyCount; ++i) {
        store.setString(QStringLiteral("scan_key_%1").arg(i), QStringLiteral("value number %1").arg(i));
    }

    qint64 round = 0;
    for (auto _ : state) {
        const bool written =
            store.setString(QStringLiteral("scan_key_0"), QStringLiteral("changed %1").arg(++round));
        if (!written) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetString)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
