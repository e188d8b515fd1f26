#pragma once
// What the enterprise console's loads share: several backend reads in flight at once, the first
// failure to arrive deciding the outcome, and the backend's way of saying it lacks a feature.
#include "services/api/api_error.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

namespace kav::app::enterprise {

// The kind of a notice an action leaves for its screen's snack bar.
enum class NoticeTone { success, failure, neutral };

// The first failure among reads that run side by side, in the order the failures arrived.
class FirstFailure {
public:
    void record(std::exception_ptr failure)
    {
        if (!m_failure)
            m_failure = std::move(failure);
    }
    const std::exception_ptr &failure() const { return m_failure; }

private:
    std::exception_ptr m_failure;
};

// Awaits `read` (already started: QCoro tasks run to their first suspension when called) and hands
// its failure to `first` as it arrives.
template<typename T>
QCoro::Task<std::optional<T>> captured(QCoro::Task<T> read, std::shared_ptr<FirstFailure> first)
{
    try {
        co_return std::optional<T>(co_await std::move(read));
    } catch (...) {
        first->record(std::current_exception());
    }
    co_return std::nullopt;
}

// An ApiError with status 404: the backend has no such feature, which is an empty result, not an
// error.
inline bool isFeatureAbsent(const std::exception_ptr &failure)
{
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace kav::app::enterprise
