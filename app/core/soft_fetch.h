#pragma once
// A backend read inside a provider that must not fail the provider: the read catches its own
// failure, writes one debug line ("<what><error text>") and yields nothing, so one failed read never
// empties the others.
//
//     std::optional<ThreatStats> stats =
//         co_await softFetch(api.getStats(force), "Failed to fetch threat stats: ");
#include "core/error_text.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace kav::app {

template<typename T> QCoro::Task<std::optional<T>> softFetch(QCoro::Task<T> fetch, const char *what)
{
    std::exception_ptr failure;
    try {
        co_return std::optional<T>(co_await std::move(fetch));
    } catch (...) {
        failure = std::current_exception();
    }
    logFailure(what, failure);
    co_return std::nullopt;
}

} // namespace kav::app
