#pragma once
// The injectable clock. Every timer, time-to-live check and retry delay of the application goes
// through Clock::instance(), so tests swap in a ManualClock and move time by hand.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace kav::app {

// A timer driven by a Clock; the same shape as QTimer where the application uses it.
class ClockTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual bool isSingleShot() const = 0;
    virtual std::chrono::milliseconds interval() const = 0;

Q_SIGNALS:
    void timeout();
};

class Clock {
public:
    virtual ~Clock() = default;

    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    // The same instant in UTC. Cheaper where no local time is shown: the system clock's local time
    // looks up the time zone (a file check) at every reading.
    virtual QDateTime nowUtc() const { return now().toUTC(); }
    // A monotonic reading for measuring durations.
    virtual std::chrono::milliseconds elapsed() const = 0;
    // A new stopped timer owned by `parent`.
    virtual ClockTimer *createTimer(QObject *parent) = 0;

    // Resumes after `delay` (a single-shot timer of this clock).
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
    // Runs `callback` once after `delay` unless `context` is destroyed first.
    void singleShot(std::chrono::milliseconds delay, QObject *context, std::function<void()> callback);

    // The process-wide clock: the system clock unless a test installed another.
    static Clock &instance();
    // Installs `clock` (not owned) as the process-wide clock; nullptr restores the system clock.
    static void setInstance(Clock *clock);
};

// The real clock, over QDateTime and QTimer.
class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    QDateTime nowUtc() const override;
    std::chrono::milliseconds elapsed() const override;
    ClockTimer *createTimer(QObject *parent) override;
};

// A clock for tests: time stands still until advance() moves it, firing every timer that falls due
// on the way, in order of due time (ties in order of arming).
class ManualClock final : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    ~ManualClock() override;

    QDateTime now() const override;
    std::chrono::milliseconds elapsed() const override;
    ClockTimer *createTimer(QObject *parent) override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime &now); // moves wall time only; timers are not fired
    int activeTimerCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class ManualClockTimer;
};

// Installs a clock for the lifetime of the guard.
class ScopedClock {
public:
    explicit ScopedClock(Clock &clock) { Clock::setInstance(&clock); }
    ~ScopedClock() { Clock::setInstance(nullptr); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;
};

} // namespace kav::app
