#include "core/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <vector>

namespace kav::app {

// ---------------------------------------------------------------------------------------------------------
// Clock

namespace {

Clock *g_installedClock = nullptr;

SystemClock &systemClock()
{
    static SystemClock clock;
    return clock;
}

// Deletes a timer through the event loop: the timer may still be emitting the signal that led here.
struct DeferredTimerDelete {
    void operator()(ClockTimer *timer) const
    {
        if (timer) {
            timer->deleteLater();
        }
    }
};

// Suspends the awaiting coroutine until `timer` times out once, then resumes it directly from the
// timeout emission (so a manual clock's advance() resumes it at the exact due time).
class TimeoutAwaiter {
public:
    TimeoutAwaiter(ClockTimer *timer, std::chrono::milliseconds delay) : m_timer(timer), m_delay(delay) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(m_timer, &ClockTimer::timeout, m_timer, [connection, awaiting]() {
            QObject::disconnect(*connection);
            awaiting.resume();
        });
        m_timer->start(m_delay);
    }

    void await_resume() const noexcept {}

private:
    ClockTimer *m_timer;
    std::chrono::milliseconds m_delay;
};

} // namespace

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay)
{
    // The timer belongs to this coroutine's frame, which lives on (and finishes) even when the caller
    // dropped the returned task.
    std::unique_ptr<ClockTimer, DeferredTimerDelete> timer(createTimer(nullptr));
    timer->setSingleShot(true);
    co_await TimeoutAwaiter(timer.get(), delay);
}

void Clock::singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback)
{
    // Owned by `context`, so destroying the context destroys the pending timer with it.
    ClockTimer *timer = createTimer(context);
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, timer, [timer, callback = std::move(callback)]() {
        // Scheduled before the callback runs: the callback may destroy the context and the timer.
        timer->deleteLater();
        if (callback) {
            callback();
        }
    });
    timer->start(delay);
}

Clock &Clock::instance()
{
    return g_installedClock ? *g_installedClock : systemClock();
}

void Clock::setInstance(Clock *clock)
{
    g_installedClock = clock;
}

// ---------------------------------------------------------------------------------------------------------
// SystemClock

namespace {

class SystemClockTimer final : public ClockTimer {
public:
    explicit SystemClockTimer(QObject *parent) : ClockTimer(parent), m_timer(new QTimer(this))
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(m_timer, &QTimer::timeout, this, &ClockTimer::timeout);
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_timer->start(std::max(interval, std::chrono::milliseconds(0)));
    }
    void stop() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }
    void setSingleShot(bool singleShot) override { m_timer->setSingleShot(singleShot); }
    bool isSingleShot() const override { return m_timer->isSingleShot(); }
    std::chrono::milliseconds interval() const override { return m_timer->intervalAsDuration(); }

private:
    QTimer *m_timer;
};

} // namespace

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

QDateTime SystemClock::nowUtc() const
{
    return QDateTime::currentDateTimeUtc();
}

std::chrono::milliseconds SystemClock::elapsed() const
{
    static const QElapsedTimer started = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return std::chrono::milliseconds(started.elapsed());
}

ClockTimer *SystemClock::createTimer(QObject *parent)
{
    return new SystemClockTimer(parent);
}

// ---------------------------------------------------------------------------------------------------------
// ManualClock

class ManualClockTimer;

struct ManualClock::Impl {
    QDateTime wallBase; // wall time at virtual time `wallBaseElapsed`
    qint64 wallBaseElapsed = 0;
    qint64 elapsed = 0; // virtual monotonic time in ms
    quint64 nextArmSequence = 0;
    quint64 nextTimerId = 0;
    std::vector<ManualClockTimer *> timers; // every live timer of this clock, active or not
};

class ManualClockTimer final : public ClockTimer {
public:
    ManualClockTimer(ManualClock::Impl *clock, QObject *parent)
        : ClockTimer(parent), m_clock(clock), m_id(clock->nextTimerId++)
    {
        m_clock->timers.push_back(this);
    }

    ~ManualClockTimer() override
    {
        if (m_clock) {
            std::erase(m_clock->timers, this);
        }
    }

    void start(std::chrono::milliseconds interval) override
    {
        m_interval = std::max<qint64>(interval.count(), 0);
        if (!m_clock) {
            return; // the clock is gone: time no longer moves for this timer
        }
        m_active = true;
        arm(m_clock->elapsed + m_interval);
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setSingleShot(bool singleShot) override { m_singleShot = singleShot; }
    bool isSingleShot() const override { return m_singleShot; }
    std::chrono::milliseconds interval() const override { return std::chrono::milliseconds(m_interval); }

    void arm(qint64 dueAt)
    {
        m_dueAt = dueAt;
        m_armSequence = m_clock->nextArmSequence++;
    }

    // Ordering of due timers: earlier due time first, then earlier arming.
    bool firesBefore(const ManualClockTimer &other) const
    {
        return m_dueAt != other.m_dueAt ? m_dueAt < other.m_dueAt : m_armSequence < other.m_armSequence;
    }

    void detach()
    {
        m_clock = nullptr;
        m_active = false;
    }

    ManualClock::Impl *m_clock;
    const quint64 m_id; // unique per clock, unlike the address of a destroyed and re-created timer
    qint64 m_interval = 0;
    qint64 m_dueAt = 0;
    quint64 m_armSequence = 0;
    bool m_active = false;
    bool m_singleShot = false;
};

ManualClock::ManualClock(QDateTime start) : d(std::make_unique<Impl>())
{
    d->wallBase = std::move(start);
}

ManualClock::~ManualClock()
{
    // Timers may outlive the clock (their parents own them); they simply never fire again.
    for (ManualClockTimer *timer : d->timers) {
        timer->detach();
    }
}

QDateTime ManualClock::now() const
{
    return d->wallBase.addMSecs(d->elapsed - d->wallBaseElapsed);
}

std::chrono::milliseconds ManualClock::elapsed() const
{
    return std::chrono::milliseconds(d->elapsed);
}

ClockTimer *ManualClock::createTimer(QObject *parent)
{
    return new ManualClockTimer(d.get(), parent);
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const qint64 target = d->elapsed + std::max<qint64>(by.count(), 0);

    // A repeating timer with a zero interval would be due again at once, forever; like an event loop
    // pass, one advance() fires it once.
    std::vector<quint64> firedZeroRepeating;

    for (;;) {
        // The timer list is searched afresh after every timeout: handlers may start, stop, create or
        // destroy timers.
        ManualClockTimer *next = nullptr;
        for (ManualClockTimer *timer : d->timers) {
            if (!timer->m_active || timer->m_dueAt > target) {
                continue;
            }
            if (std::find(firedZeroRepeating.begin(), firedZeroRepeating.end(), timer->m_id) !=
                firedZeroRepeating.end()) {
                continue;
            }
            if (!next || timer->firesBefore(*next)) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }

        d->elapsed = std::max(d->elapsed, next->m_dueAt);
        if (next->m_singleShot) {
            next->m_active = false;
        } else {
            if (next->m_interval == 0) {
                firedZeroRepeating.push_back(next->m_id);
            }
            next->arm(next->m_dueAt + next->m_interval);
        }
        // The handler may destroy the timer: nothing touches `next` after the emission.
        Q_EMIT next->timeout();
    }

    d->elapsed = std::max(d->elapsed, target);
}

void ManualClock::setNow(const QDateTime &now)
{
    d->wallBase = now;
    d->wallBaseElapsed = d->elapsed;
}

int ManualClock::activeTimerCount() const
{
    return int(std::count_if(d->timers.begin(), d->timers.end(),
                             [](const ManualClockTimer *timer) { return timer->m_active; }));
}

} // namespace kav::app
