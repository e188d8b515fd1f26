#include "presentation/navigation/route_result.h"

#include <QCoreApplication>
#include <QTimer>

namespace kav::app {

void RouteCompletion::complete(RouteValue value)
{
    if (m_done)
        return;
    m_done = true;
    m_value = std::move(value);
    if (!m_waiter)
        return;
    const std::coroutine_handle<> waiter = std::exchange(m_waiter, {});
    QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

QCoro::Task<RouteValue> RouteCompletion::wait(std::shared_ptr<RouteCompletion> completion)
{
    const RouteValue value = co_await Awaiter{completion.get()};
    co_return value;
}

} // namespace kav::app
