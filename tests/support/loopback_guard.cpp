#include "support/loopback_guard.h"

#include <QHostAddress>
#include <QNetworkProxyFactory>
#include <QUrl>

#include <mutex>

namespace kav::test {

namespace {

class GuardFactory final : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName().isEmpty() ? query.url().host() : query.peerHostName();
        if (!LoopbackGuard::isLoopbackHost(host)) {
            qFatal("LoopbackGuard: the test tried to reach %s (port %d); tests stay on loopback",
                   qPrintable(host), query.peerPort());
        }
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
};

} // namespace

bool LoopbackGuard::isLoopbackHost(const QString &host)
{
    if (host.isEmpty())
        return true;
    const QString lower = host.toLower();
    if (lower == QLatin1String("localhost") || lower.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return address.setAddress(lower) && address.isLoopback();
}

void LoopbackGuard::install()
{
    static std::once_flag once;
    std::call_once(once, [] { QNetworkProxyFactory::setApplicationProxyFactory(new GuardFactory); });
}

} // namespace kav::test
