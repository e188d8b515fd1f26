#include "core/clock.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;
using kav::app::Clock;
using kav::app::ClockTimer;
using kav::app::ManualClock;
using kav::app::ScopedClock;

namespace {

// One record per timeout: which timer, and the clock's reading when it fired.
struct Firing {
    QString name;
    qint64 at;
    bool operator==(const Firing &) const = default;
};

// Lets QCOMPARE print lists of firings.
QDebug operator<<(QDebug debug, const Firing &firing)
{
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << firing.name << '@' << firing.at;
    return debug;
}

ClockTimer *makeTimer(ManualClock &clock, QObject *parent, const QString &name, bool singleShot,
                      QList<Firing> &log)
{
    ClockTimer *timer = clock.createTimer(parent);
    timer->setSingleShot(singleShot);
    QObject::connect(timer, &ClockTimer::timeout, parent, [&clock, &log, name] {
        log.append({name, qint64(clock.elapsed().count())});
    });
    return timer;
}

// A coroutine that notes when its sleep ended.
QCoro::Task<> sleepAndRecord(Clock &clock, std::chrono::milliseconds delay,
                             std::optional<std::chrono::milliseconds> *resumedAt)
{
    co_await clock.sleep(delay);
    *resumedAt = clock.elapsed();
}

} // namespace

class TestClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firesInDueOrderWithTiesInArmingOrder()
    {
        ManualClock clock;
        QObject owner;
        QList<Firing> log;
        ClockTimer *late = makeTimer(clock, &owner, QStringLiteral("late"), true, log);
        ClockTimer *first = makeTimer(clock, &owner, QStringLiteral("first"), true, log);
        ClockTimer *second = makeTimer(clock, &owner, QStringLiteral("second"), true, log);
        ClockTimer *rearmed = makeTimer(clock, &owner, QStringLiteral("rearmed"), true, log);
        ClockTimer *middle = makeTimer(clock, &owner, QStringLiteral("middle"), true, log);

        late->start(30ms);
        rearmed->start(10ms);
        first->start(10ms);
        second->start(10ms);
        rearmed->start(10ms); // restarting arms it anew: it now ties behind `second`
        middle->start(20ms);
        QCOMPARE(clock.activeTimerCount(), 5);

        clock.advance(9ms);
        QVERIFY(log.isEmpty());
        clock.advance(100ms);
        const QList<Firing> expected{{QStringLiteral("first"), 10},
                                     {QStringLiteral("second"), 10},
                                     {QStringLiteral("rearmed"), 10},
                                     {QStringLiteral("middle"), 20},
                                     {QStringLiteral("late"), 30}};
        QCOMPARE(log, expected);
        QCOMPARE(clock.elapsed(), 109ms);
        QCOMPARE(clock.activeTimerCount(), 0);
        QVERIFY(!late->isActive());
    }

    void repeatingTimerIsRearmed()
    {
        ManualClock clock;
        QObject owner;
        QList<Firing> log;
        ClockTimer *repeating = makeTimer(clock, &owner, QStringLiteral("rep"), false, log);
        ClockTimer *once = makeTimer(clock, &owner, QStringLiteral("once"), true, log);
        repeating->start(10ms);
        once->start(25ms);

        clock.advance(35ms);
        const QList<Firing> expected{{QStringLiteral("rep"), 10},
                                     {QStringLiteral("rep"), 20},
                                     {QStringLiteral("once"), 25},
                                     {QStringLiteral("rep"), 30}};
        QCOMPARE(log, expected);
        QVERIFY(repeating->isActive());
        QCOMPARE(repeating->interval(), 10ms);

        log.clear();
        clock.advance(5ms); // the next period counts from the last due time, not from the advance
        QCOMPARE(log, (QList<Firing>{{QStringLiteral("rep"), 40}}));

        // A zero-interval repeating timer fires once per advance instead of spinning forever.
        repeating->stop();
        log.clear();
        repeating->start(0ms);
        clock.advance(0ms);
        clock.advance(1ms);
        QCOMPARE(log.size(), 2);
    }

    void handlersChangeTimersDuringAdvance()
    {
        ManualClock clock;
        QObject owner;
        QList<Firing> log;
        ClockTimer *trigger = makeTimer(clock, &owner, QStringLiteral("trigger"), true, log);
        ClockTimer *stopped = makeTimer(clock, &owner, QStringLiteral("stopped"), true, log);
        QPointer<ClockTimer> destroyed = makeTimer(clock, &owner, QStringLiteral("destroyed"), true, log);
        ClockTimer *soon = makeTimer(clock, &owner, QStringLiteral("soon"), true, log);
        ClockTimer *later = makeTimer(clock, &owner, QStringLiteral("later"), true, log);
        ClockTimer *self = makeTimer(clock, &owner, QStringLiteral("self"), false, log);

        trigger->start(10ms);
        stopped->start(20ms);
        destroyed->start(20ms);
        self->start(12ms);
        connect(trigger, &ClockTimer::timeout, &owner, [&] {
            stopped->stop();
            delete destroyed.data();
            soon->start(5ms);    // due at 15, inside this advance
            later->start(100ms); // due at 110, after it
        });
        // A repeating timer that destroys itself from its own timeout.
        connect(self, &ClockTimer::timeout, &owner, [self] { delete self; });

        clock.advance(50ms);
        const QList<Firing> expected{
            {QStringLiteral("trigger"), 10}, {QStringLiteral("self"), 12}, {QStringLiteral("soon"), 15}};
        QCOMPARE(log, expected);
        QVERIFY(destroyed.isNull());
        QCOMPARE(clock.activeTimerCount(), 1); // `later`
        clock.advance(60ms);
        QCOMPARE(log.last(), (Firing{QStringLiteral("later"), 110}));
    }

    void wallTimeFollowsVirtualTime()
    {
        const QDateTime start(QDate(2026, 3, 1), QTime(8, 0));
        ManualClock clock(start);
        QCOMPARE(clock.now(), start);
        clock.advance(90s);
        QCOMPARE(clock.now(), start.addSecs(90));

        QObject owner;
        QList<Firing> log;
        makeTimer(clock, &owner, QStringLiteral("t"), true, log)->start(10s);
        const QDateTime jumped(QDate(2027, 1, 1), QTime(0, 0));
        clock.setNow(jumped);
        QVERIFY(log.isEmpty());
        QCOMPARE(clock.elapsed(), 90s);
        clock.advance(1s);
        QCOMPARE(clock.now(), jumped.addSecs(1));
    }

    void sleepResumesAtTheDelay()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        QCOMPARE(&Clock::instance(), static_cast<Clock *>(&clock));

        std::optional<std::chrono::milliseconds> resumedAt;
        QCoro::Task<> task = sleepAndRecord(Clock::instance(), 100ms, &resumedAt);
        clock.advance(99ms);
        QVERIFY(!resumedAt);
        clock.advance(1ms);
        QCOMPARE(resumedAt, std::optional(100ms));
        QVERIFY(task.isReady());

        // Nobody holds the task: the sleep still runs to its end.
        std::optional<std::chrono::milliseconds> detachedAt;
        sleepAndRecord(clock, 30ms, &detachedAt);
        QCOMPARE(clock.activeTimerCount(), 1);
        clock.advance(50ms);
        QCOMPARE(detachedAt, std::optional(130ms));
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void singleShotRespectsItsContext_data()
    {
        QTest::addColumn<bool>("destroyBefore");
        QTest::addColumn<bool>("destroyInCallback");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("context alive") << false << false << 1;
        QTest::newRow("context destroyed first") << true << false << 0;
        QTest::newRow("callback destroys context") << false << true << 1;
    }

    void singleShotRespectsItsContext()
    {
        QFETCH(bool, destroyBefore);
        QFETCH(bool, destroyInCallback);
        QFETCH(int, expectedCalls);

        ManualClock clock;
        auto *context = new QObject;
        QPointer<QObject> guard(context);
        int calls = 0;
        clock.singleShot(50ms, context, [&] {
            ++calls;
            if (destroyInCallback) {
                delete context;
            }
        });
        QCOMPARE(clock.activeTimerCount(), 1);
        if (destroyBefore) {
            delete context;
            QCOMPARE(clock.activeTimerCount(), 0);
        }
        clock.advance(49ms);
        QCOMPARE(calls, 0);
        clock.advance(100ms);
        QCOMPARE(calls, expectedCalls);
        QCOMPARE(clock.activeTimerCount(), 0);
        delete guard.data();
    }

    void timersOutliveTheirClock()
    {
        QObject owner;
        ClockTimer *timer = nullptr;
        {
            ManualClock clock;
            timer = clock.createTimer(&owner);
            timer->start(10ms);
        }
        QVERIFY(!timer->isActive());
        timer->start(5ms); // no clock to drive it any more: a harmless no-op
        QVERIFY(!timer->isActive());
    }

    void systemClockSleepsAndFires()
    {
        Clock &clock = Clock::instance();
        QVERIFY(dynamic_cast<kav::app::SystemClock *>(&clock));
        QVERIFY(qAbs(clock.now().secsTo(QDateTime::currentDateTime())) <= 1);

        const auto before = clock.elapsed();
        QCoro::waitFor(clock.sleep(30ms));
        QVERIFY(clock.elapsed() - before >= 30ms);

        QObject context;
        int calls = 0;
        clock.singleShot(10ms, &context, [&] { ++calls; });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 2000);

        ClockTimer *timer = clock.createTimer(&context);
        timer->setSingleShot(false);
        int ticks = 0;
        connect(timer, &ClockTimer::timeout, &context, [&] {
            if (++ticks == 3) {
                timer->stop();
            }
        });
        timer->start(5ms);
        QVERIFY(timer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(ticks, 3, 2000);
        QVERIFY(!timer->isActive());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
