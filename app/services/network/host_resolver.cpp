#include "services/network/host_resolver.h"

#include "core/clock.h"

#include <QCoro/QCoroSignal>
#include <QHostAddress>
#include <QHostInfo>
#include <QObject>

#include <memory>

namespace kav::app {

namespace {

HostResolver *g_resolver = nullptr;

// Collects whichever comes first, the answer or the time-out, and signals once.
class LookupWaiter : public QObject {
    Q_OBJECT
public:
    void finish(HostLookup result)
    {
        if (done)
            return;
        done = true;
        this->result = std::move(result);
        Q_EMIT finished();
    }

    bool done = false;
    HostLookup result;

Q_SIGNALS:
    void finished();
};

} // namespace

HostResolver &HostResolver::instance()
{
    static SystemHostResolver system;
    return g_resolver ? *g_resolver : system;
}

void HostResolver::setInstance(HostResolver *resolver)
{
    g_resolver = resolver;
}

QCoro::Task<HostLookup> SystemHostResolver::lookup(QString host, std::chrono::milliseconds timeout)
{
    auto waiter = std::make_unique<LookupWaiter>();
    LookupWaiter *raw = waiter.get();
    ClockTimer *timer = Clock::instance().createTimer(raw);
    timer->setSingleShot(true);
    const int id = QHostInfo::lookupHost(host, raw, [raw](const QHostInfo &info) {
        HostLookup result;
        if (info.error() == QHostInfo::NoError) {
            for (const QHostAddress &address : info.addresses())
                result.addresses << address.toString();
        } else {
            result.outcome = HostLookup::Outcome::failed;
            result.error = info.errorString();
        }
        raw->finish(std::move(result));
    });
    QObject::connect(timer, &ClockTimer::timeout, raw, [raw, id] {
        QHostInfo::abortHostLookup(id);
        raw->finish({HostLookup::Outcome::timedOut, {}, {}});
    });
    timer->start(timeout);
    if (!raw->done)
        co_await qCoro(raw, &LookupWaiter::finished);
    co_return raw->result;
}

} // namespace kav::app

#include "host_resolver.moc"
