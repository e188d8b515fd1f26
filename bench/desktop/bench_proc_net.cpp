// Reading a /proc/net/tcp table of 10,000 sockets into connection records, against reading the same
// file and splitting it into lines. Run by hand: build/bench-bin/bench_proc_net
#include "services/desktop/proc_net.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kav::app;

namespace {

constexpr int kSockets = 10000;

// A busy server's table: listeners, established and closing connections to many peers.
QByteArray generatedTable()
{
    QByteArray text = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
                      "timeout inode\n";
    static const char *states[] = {"01", "01", "01", "06", "08", "0A"};
    for (int i = 0; i < kSockets; ++i) {
        const QByteArray local = QByteArray::number(0x0501A8C0u, 16).toUpper().rightJustified(8, '0');
        const QByteArray remote =
            QByteArray::number(0x08000000u + static_cast<quint32>(i) * 2654435761u % 0x00ffffffu, 16)
                .toUpper()
                .rightJustified(8, '0');
        const QByteArray localPort =
            QByteArray::number(1024 + i % 60000, 16).toUpper().rightJustified(4, '0');
        text += QByteArray::number(i).rightJustified(4, ' ') + ": " + local + ':' + localPort + ' ' + remote +
                ":01BB " + states[i % 6] + " 00000000:00000000 02:000A7C2E 00000000  1000        0 " +
                QByteArray::number(100000 + i) + " 1 0000000000000000 20 4 30 10 -1\n";
    }
    return text;
}

struct Fixture {
    QTemporaryDir dir;
    QString path;
    Fixture()
    {
        path = dir.filePath(QStringLiteral("tcp"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(generatedTable());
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

// The floor: the bytes read and cut into lines.
void BM_ReadAndSplitLines(benchmark::State &state)
{
    for (auto _ : state) {
        const QList<QByteArray> lines = readBytes().split('\n');
        benchmark::DoNotOptimize(lines.size());
    }
    state.SetItemsProcessed(state.iterations() * kSockets);
}
BENCHMARK(BM_ReadAndSplitLines);

// Reading plus building the connection records (addresses as text, ports, states, inodes).
void BM_ReadAndParseRecords(benchmark::State &state)
{
    for (auto _ : state) {
        ProcNetRows rows;
        parseProcNetTable(readBytes(), ProcNetTable::Tcp, rows);
        if (rows.connections.size() != kSockets)
            state.SkipWithError("not every socket was read");
        benchmark::DoNotOptimize(rows.connections.size());
    }
    state.SetItemsProcessed(state.iterations() * kSockets);
}
BENCHMARK(BM_ReadAndParseRecords);

} // namespace

BENCHMARK_MAIN();
