#pragma once
// Helpers for the application's coroutines.
#include <QCoro/QCoroTask>

#include <coroutine>

namespace kav::app {

// Starts `task` without awaiting it: the task keeps running on its own, and an exception escaping it
// is logged as a warning naming `what` and the exception's message, never dropped silently.
// A task still waiting when the program ends stays held (and reachable) until the process is gone.
void startDetached(QCoro::Task<> task, const char *what);

// How many detached tasks have not finished yet.
int runningDetachedTasks();

// `co_await nextTurn();` resumes the coroutine on a later turn of the event loop, after the events
// already posted (a zero wait without a timer).
struct NextTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const;
    void await_resume() const noexcept {}
};
inline NextTurn nextTurn()
{
    return {};
}

} // namespace kav::app
