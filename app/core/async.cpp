#include "core/async.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QHash>

#include <coroutine>
#include <exception>

namespace kav::app {

namespace {

// The detached tasks still running, by the address of their watcher's frame. A task that waits
// for something that never comes (an answer of a connection the client dropped, a timer of a clock
// that went away) is still held here when the program ends: its frames stay reachable, known by
// name, instead of lost. Allocated once and never freed, so it outlives every static destructor.
QHash<void *, QByteArray> &runningTasks()
{
    static auto *tasks = new QHash<void *, QByteArray>;
    return *tasks;
}

// Yields the handle of the coroutine that awaits it, without suspending.
struct OwnHandle {
    std::coroutine_handle<> handle;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> caller) noexcept
    {
        handle = caller;
        return false;
    }
    std::coroutine_handle<> await_resume() const noexcept { return handle; }
};

// Removes a task from runningTasks() when its watcher's frame goes.
struct Registration {
    void *frame = nullptr;
    ~Registration()
    {
        if (frame)
            runningTasks().remove(frame);
    }
};

// Awaits `task` and logs what escapes it. Nobody holds the returned task: the coroutine frame frees
// itself when it finishes.
QCoro::Task<> watch(QCoro::Task<> task, QByteArray what)
{
    Registration registration;
    registration.frame = (co_await OwnHandle{}).address();
    runningTasks().insert(registration.frame, what);
    try {
        co_await task;
    } catch (const std::exception &error) {
        qWarning().noquote()
            << QStringLiteral("%1: failed: %2").arg(QString::fromUtf8(what), QString::fromUtf8(error.what()));
    } catch (...) {
        qWarning().noquote()
            << QStringLiteral("%1: failed with an unknown exception").arg(QString::fromUtf8(what));
    }
}

} // namespace

void startDetached(QCoro::Task<> task, const char *what)
{
    // `what` is copied: the caller's text need not outlive the task.
    QCoro::Task<> watcher = watch(std::move(task), QByteArray(what ? what : "detached task"));
    Q_UNUSED(watcher);
}

int runningDetachedTasks()
{
    return int(runningTasks().size());
}

void NextTurn::await_suspend(std::coroutine_handle<> handle) const
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

} // namespace kav::app
