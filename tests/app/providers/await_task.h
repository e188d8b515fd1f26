#pragma once
// Runs a task to its end in a nested event loop and hands back its failure, if any. (QCoro::waitFor
// on a task that throws would lose the exception and never return.)
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace kav::test {

namespace detail {

// A task's failure, wrapped: a task cannot yield a bare exception_ptr.
struct Outcome {
    std::exception_ptr failure;
};

template<typename T> QCoro::Task<Outcome> capture(QCoro::Task<T> task, std::optional<T> *result)
{
    try {
        *result = co_await task;
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

inline QCoro::Task<Outcome> capture(QCoro::Task<> task)
{
    try {
        co_await task;
    } catch (...) {
        co_return Outcome{std::current_exception()};
    }
    co_return Outcome{};
}

} // namespace detail

// The task's failure, or null when it succeeded.
inline std::exception_ptr failureOf(QCoro::Task<> task)
{
    return QCoro::waitFor(detail::capture(std::move(task))).failure;
}

// The task's result; a failure is rethrown.
template<typename T> T resultOf(QCoro::Task<T> task)
{
    std::optional<T> result;
    if (std::exception_ptr failure = QCoro::waitFor(detail::capture(std::move(task), &result)).failure)
        std::rethrow_exception(failure);
    return *result;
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
