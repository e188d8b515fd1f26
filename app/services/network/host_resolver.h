#pragma once
// Host name resolution through the operating system's resolver, with a time-out per look-up. The
// network checks reach it through HostResolver::instance(); tests install their own resolver.
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>

namespace kav::app {

struct HostLookup {
    enum class Outcome {
        answered, // the resolver answered (the address list may still be empty)
        failed,   // the resolver reported an error (host not found, no network ...)
        timedOut, // no answer within the time allowed
    };
    Outcome outcome = Outcome::answered;
    QStringList addresses; // numeric address texts, in the order the resolver gave them
    QString error;         // the resolver's message when it failed (may be empty)
};

class HostResolver {
public:
    virtual ~HostResolver() = default;

    // Resolves `host` to addresses of any family, allowing `timeout`. Outcomes other than an
    // unexpected fault come back as the result, never as an exception.
    virtual QCoro::Task<HostLookup> lookup(QString host, std::chrono::milliseconds timeout) = 0;

    // The system resolver unless a test installed another.
    static HostResolver &instance();
    // Installs `resolver` (not owned); nullptr restores the system resolver.
    static void setInstance(HostResolver *resolver);
};

// QHostInfo under the injectable clock's timer; a look-up that runs out of time is aborted.
class SystemHostResolver final : public HostResolver {
public:
    QCoro::Task<HostLookup> lookup(QString host, std::chrono::milliseconds timeout) override;
};

} // namespace kav::app
