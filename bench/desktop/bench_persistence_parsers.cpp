// Reading 10,000 autostart entries as `reg query` prints them (CR LF line ends), against merely
// reading the same bytes from disk. Run by hand: build/bench-bin/bench_persistence_parsers
#include "services/desktop/persistence_parsers.h"
#include "services/desktop/tool_runner.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kav::app;

namespace {

constexpr int kEntries = 10000;

// A Run key listing with a realistic mix of value shapes.
QByteArray recordedRunKey()
{
    QByteArray text = "\r\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\r\n";
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        switch (i % 4) {
        case 0:
            text += "    Vendor Agent " + n + "    REG_SZ    \"C:\\Program Files\\Vendor " + n +
                    "\\agent.exe\" /background --minimized\r\n";
            break;
        case 1:
            text += "    Updater" + n + "    REG_EXPAND_SZ    %LOCALAPPDATA%\\Updater\\update" + n +
                    ".exe -check\r\n";
            break;
        case 2:
            text += "    Helper" + n + "    REG_SZ    C:\\Users\\alice\\AppData\\Roaming\\helper" + n +
                    "\\h.exe\r\n";
            break;
        default:
            text += "    Blob" + n + "    REG_BINARY    01000000D08C9DDF0115D1118C7A00C04FC297EB\r\n";
            break;
        }
    }
    return text + "\r\n";
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("run.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(recordedRunKey());
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

QByteArray readBytes()
{
    QFile file(fixture().path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void BM_ReadBytes(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray bytes = readBytes();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * readBytes().size());
}
BENCHMARK(BM_ReadBytes);

// Reading plus turning the bytes into text, as every reader must.
void BM_ReadAndDecode(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = decodeToolOutput(readBytes());
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetBytesProcessed(state.iterations() * readBytes().size());
}
BENCHMARK(BM_ReadAndDecode);

// Reading plus splitting every value line into name, type and data (as views of the text).
void BM_ReadAndSplitEntries(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = decodeToolOutput(readBytes());
        int values = 0;
        persistence::forEachLine(text, [&](QStringView line) {
            if (const auto value = persistence::splitRegValueView(line))
                ++values;
        });
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(state.iterations() * readBytes().size());
}
BENCHMARK(BM_ReadAndSplitEntries);

// Reading plus building the rated items (id, risk, executable path) of the Run key collector.
void BM_ReadAndBuildItems(benchmark::State &state)
{
    for (auto _ : state) {
        const QString text = decodeToolOutput(readBytes());
        const auto findings = persistence::parseRunKey(QStringLiteral("HKLM\\Run"), text);
        benchmark::DoNotOptimize(findings.size());
    }
    state.SetBytesProcessed(state.iterations() * readBytes().size());
}
BENCHMARK(BM_ReadAndBuildItems);

} // namespace

BENCHMARK_MAIN();
