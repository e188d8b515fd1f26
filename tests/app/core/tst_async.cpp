#include "support/await.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/soft_fetch.h"

#include <QRegularExpression>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;
using kav::app::ManualClock;
using kav::app::softFetch;
using kav::app::startDetached;

namespace {

enum class Failure { None, StdException, OtherException };

// Sleeps on `clock` (when `delay` is positive), notes that it got past the sleep, then fails as asked.
QCoro::Task<> job(ManualClock &clock, std::chrono::milliseconds delay, Failure failure, bool *ranToEnd)
{
    if (delay > 0ms) {
        co_await clock.sleep(delay);
    }
    *ranToEnd = true;
    if (failure == Failure::StdException) {
        throw std::runtime_error("backend said no");
    }
    if (failure == Failure::OtherException) {
        throw 42;
    }
}

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestAsync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startDetachedRunsAndLogsFailures_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("expectedLog");
        QTest::newRow("succeeds later") << 50 << Failure::None << QString();
        QTest::newRow("throws later")
            << 50 << Failure::StdException << QStringLiteral("^Sync of lists: failed: backend said no$");
        QTest::newRow("throws at once")
            << 0 << Failure::StdException << QStringLiteral("^Sync of lists: failed: backend said no$");
        QTest::newRow("throws a non-std exception")
            << 50 << Failure::OtherException
            << QStringLiteral("^Sync of lists: failed with an unknown exception$");
    }

    void startDetachedRunsAndLogsFailures()
    {
        QFETCH(int, delayMs);
        QFETCH(Failure, failure);
        QFETCH(QString, expectedLog);

        ManualClock clock;
        bool ranToEnd = false;
        const int runningBefore = kav::app::runningDetachedTasks();
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!Sync of lists: )")));
        if (!expectedLog.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(expectedLog));
        }
        {
            // The name is copied: the caller's buffer may be gone before the task ends.
            QByteArray what("Sync of lists");
            startDetached(job(clock, std::chrono::milliseconds(delayMs), failure, &ranToEnd),
                          what.constData());
            what.fill('#');
        }
        QCOMPARE(ranToEnd, delayMs == 0);
        // A waiting task is held until it ends (so one still waiting at exit is not lost).
        QCOMPARE(kav::app::runningDetachedTasks(), runningBefore + (delayMs == 0 ? 0 : 1));
        clock.advance(std::chrono::milliseconds(delayMs));
        QVERIFY(ranToEnd);
        QCOMPARE(kav::app::runningDetachedTasks(), runningBefore);
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    // A provider's soft fetch: the value when the read succeeds; otherwise one debug line made of
    // the prefix and the failure's text, and nothing.
    void softFetchYieldsNothingOnFailure_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("logged");
        QTest::newRow("success") << Failure::None << QString();
        QTest::newRow("std::exception")
            << Failure::StdException << QStringLiteral("Failed to fetch stats: backend said no");
        QTest::newRow("anything else")
            << Failure::OtherException << QStringLiteral("Failed to fetch stats: unknown error");
    }
    void softFetchYieldsNothingOnFailure()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, logged);
        ManualClock clock;
        bool ranToEnd = false;
        auto read = [&]() -> QCoro::Task<int> {
            co_await job(clock, 0ms, failure, &ranToEnd);
            co_return 7;
        };
        if (!logged.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(logged));
        const std::optional<int> value = kav::test::await(softFetch(read(), "Failed to fetch stats: "));
        QVERIFY(ranToEnd);
        QCOMPARE(value, failure == Failure::None ? std::optional<int>(7) : std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAsync)
#include "tst_async.moc"
