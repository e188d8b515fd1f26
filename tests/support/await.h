#pragma once
// Runs the event loop until a task has finished and hands back its value or rethrows its exception.
// (QCoro::waitFor never returns when the task throws, so tests use this instead.)
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace kav::test {

namespace detail {
template<typename T> using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

template<typename T>
QCoro::Task<> settle(QCoro::Task<T> &task, bool &done, std::exception_ptr &error,
                     std::optional<Stored<T>> &value)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            value = true;
        } else {
            value = co_await task;
        }
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}
} // namespace detail

// Fails the test run (qFatal) when the task has not finished after `timeoutMs`.
template<typename T> auto await(QCoro::Task<T> &task, int timeoutMs = 30000)
{
    bool done = false;
    std::exception_ptr error;
    std::optional<detail::Stored<T>> value;
    auto runner = detail::settle(task, done, error, value);
    QDeadlineTimer deadline(timeoutMs);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (!done)
        qFatal("A task did not finish within %d ms", timeoutMs);
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

template<typename T> auto await(QCoro::Task<T> &&task, int timeoutMs = 30000)
{
    return await(task, timeoutMs);
}

// The task's failure, or null when it succeeded.
template<typename T> std::exception_ptr failureOf(QCoro::Task<T> &&task, int timeoutMs = 30000)
{
    try {
        await(task, timeoutMs);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// The message of a failure (what()), or empty when there was none.
inline QString messageOf(std::exception_ptr failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

} // namespace kav::test
