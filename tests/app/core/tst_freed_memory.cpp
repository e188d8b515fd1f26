// Freed heap memory goes back to the system: pages freed below a block still in use stay resident
// until released, and a release asked for several times in a row happens once, after the last ask.
#include "core/clock.h"
#include "core/freed_memory.h"

#include <QFile>
#include <QTest>

#include <memory>
#include <vector>

#include <unistd.h>

using namespace std::chrono_literals;
using namespace kav::app;

namespace {

[[maybe_unused]] qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace

class TestFreedMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freedPagesBelowALiveBlockGoBack()
    {
#if defined(__SANITIZE_ADDRESS__) || !defined(__GLIBC__)
        QSKIP("needs glibc's own allocator");
#else
        constexpr qint64 kBlocks = 32 * 1024;
        constexpr size_t kBlock = 1024; // well under the size the allocator maps on its own
        std::vector<std::unique_ptr<char[]>> blocks;
        blocks.reserve(kBlocks);
        for (qint64 i = 0; i < kBlocks; ++i) {
            blocks.push_back(std::make_unique<char[]>(kBlock));
            std::fill_n(blocks.back().get(), kBlock, char(i));
        }
        // The last block keeps the heap's top in use, so freeing the rest gives nothing back alone.
        auto last = std::make_unique<char[]>(kBlock);
        blocks.pop_back();
        blocks.clear();
        blocks.shrink_to_fit();
        const qint64 before = residentBytes();
        QVERIFY(FreedMemory::releaseNow());
        const qint64 after = residentBytes();
        QVERIFY2(before - after > kBlocks * qint64(kBlock) / 2,
                 qPrintable(QStringLiteral("resident %1 -> %2 bytes").arg(before).arg(after)));
#endif
    }

    void releasesOnceAfterTheLastAsk()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        FreedMemory memory;
        memory.releaseSoon();
        clock.advance(FreedMemory::kQuiet - 1ms);
        memory.releaseSoon();
        clock.advance(FreedMemory::kQuiet - 1ms);
        QCOMPARE(memory.releases(), 0);
        clock.advance(1ms);
        QCOMPARE(memory.releases(), 1);
        clock.advance(FreedMemory::kQuiet * 2);
        QCOMPARE(memory.releases(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFreedMemory)
#include "tst_freed_memory.moc"
