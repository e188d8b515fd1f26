#pragma once
// A connectivity source whose links the test sets by hand.
#include "platform/connectivity_source.h"

#include <stdexcept>

namespace kav::test {

class FakeConnectivitySource final : public kav::app::ConnectivitySource {
public:
    explicit FakeConnectivitySource(kav::app::ConnectivityResults initial) : results(std::move(initial)) {}

    QCoro::Task<kav::app::ConnectivityResults> checkConnectivity() override
    {
        if (failCheck)
            throw std::runtime_error("connectivity unknown");
        co_return results;
    }

    // Reports a change, as the platform would.
    void change(kav::app::ConnectivityResults now)
    {
        results = std::move(now);
        Q_EMIT connectivityChanged(results);
    }

    kav::app::ConnectivityResults results;
    bool failCheck = false; // the platform cannot tell
};

} // namespace kav::test
