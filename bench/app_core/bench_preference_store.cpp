// The preference store's write path: one setString() on a store that already holds N keys. Every
// change rewrites the whole file atomically, so the cost grows with the size of the store. The limit
// a reader would name: the same bytes written atomically and owner-only (QSaveFile) with nothing
// else, which every change pays.
#include "core/preference_store.h"
#include "core/private_files.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using kav::app::PreferenceStore;

namespace {

// A store of `keyCount` keys in `dir`, and the path of its file.
QString filledStore(const QTemporaryDir &dir, qint64 keyCount)
{
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    PreferenceStore store(path);
    for (qint64 i = 0; i < keyCount; ++i)
        store.setString(QStringLiteral("scan_key_%1").arg(i), QStringLiteral("value number %1").arg(i));
    return path;
}

} // namespace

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

static void BM_AtomicWriteOnly(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!dir.isValid()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const QString path = filledStore(dir, state.range(0));
    QFile stored(path);
    if (!stored.open(QIODevice::ReadOnly)) {
        state.SkipWithError("store not written");
        return;
    }
    const QByteArray bytes = stored.readAll();
    stored.close();
    for (auto _ : state) {
        QSaveFile file(path);
        const bool written = file.open(QIODevice::WriteOnly) && kav::app::makeOwnerOnly(file) &&
                             file.write(bytes) == bytes.size() && file.commit();
        if (!written) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_AtomicWriteOnly)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
