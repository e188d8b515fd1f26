#pragma once
// The result of a route (page, sheet or dialog) as something a coroutine can await.
//
// A route completes exactly once: with the value it was popped with, or with nothing when it was
// dismissed, removed or destroyed. The awaiting coroutine is resumed from the event loop, never
// from inside the pop itself, so the code after `co_await` never runs in the middle of a click
// handler of the closing route.
#include <QVariant>

#include <coroutine>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace kav::app {

using RouteValue = std::optional<QVariant>;

class RouteCompletion {
public:
    bool isDone() const { return m_done; }
    const RouteValue &value() const { return m_value; }

    // Sets the result; later calls are ignored.
    void complete(RouteValue value);

    // Awaits the result of the given completion; keeps it alive while suspended.
    static QCoro::Task<RouteValue> wait(std::shared_ptr<RouteCompletion> completion);

private:
    // Trivially destructible on purpose: g++ 12 may destroy a temporary inside a co_await
    // expression twice. The coroutine frame keeps the completion alive.
    struct Awaiter {
        RouteCompletion *completion;
        bool await_ready() const noexcept { return completion->m_done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion->m_waiter = handle; }
        RouteValue await_resume() const { return completion->m_value; }
    };

    bool m_done = false;
    RouteValue m_value;
    std::coroutine_handle<> m_waiter;
};

} // namespace kav::app
