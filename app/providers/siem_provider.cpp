#include "providers/siem_provider.h"

#include "core/error_text.h"
#include "providers/enterprise_loads.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

namespace kav::app {

SiemProvider::SiemProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> SiemProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<SiemProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();

    auto &api = KavandorApiClient::instance();
    auto first = std::make_shared<enterprise::FirstFailure>();
    auto connectionsRead = enterprise::captured(api.getSiemConnections(), first);
    auto forwardersRead = enterprise::captured(api.getSiemForwarders(), first);
    auto alertsRead = enterprise::captured(api.getSiemAlerts(), first);
    const auto connections = co_await std::move(connectionsRead);
    const auto forwarders = co_await std::move(forwardersRead);
    const auto alerts = co_await std::move(alertsRead);
    if (!self)
        co_return;

    std::exception_ptr failure = first->failure();
    if (!failure) {
        try {
            auto readConnections = json::listOf<SiemConnection>(*connections, &SiemConnection::fromJson);
            auto readForwarders = json::listOf<EventForwarder>(*forwarders, &EventForwarder::fromJson);
            auto readAlerts = json::listOf<SiemAlert>(*alerts, &SiemAlert::fromJson);
            m_connections = std::move(readConnections);
            m_forwarders = std::move(readForwarders);
            m_alerts = std::move(readAlerts);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    m_loading = false;
    if (failure) {
        logFailure("Failed to load SIEM data: ", failure);
        if (enterprise::isFeatureAbsent(failure)) {
            m_connections.clear();
            m_forwarders.clear();
            m_alerts.clear();
        } else {
            m_error = errorText(failure);
        }
    }
    emit changed();
}

int SiemProvider::connectedCount() const
{
    return int(std::count_if(m_connections.cbegin(), m_connections.cend(),
                             [](const SiemConnection &c) { return c.isConnected; }));
}

qint64 SiemProvider::eventsPerMinute() const
{
    qint64 sum = 0;
    for (const SiemConnection &c : m_connections)
        sum += c.eventsPerMinute;
    return sum;
}

qint64 SiemProvider::errorCount() const
{
    qint64 sum = 0;
    for (const SiemConnection &c : m_connections)
        sum += c.errors;
    return sum;
}

int SiemProvider::criticalAlerts() const
{
    return int(std::count_if(m_alerts.cbegin(), m_alerts.cend(),
                             [](const SiemAlert &a) { return a.severity.toLower() == u"critical"; }));
}

int SiemProvider::forwardedAlerts() const
{
    return int(
        std::count_if(m_alerts.cbegin(), m_alerts.cend(), [](const SiemAlert &a) { return a.forwarded; }));
}

} // namespace kav::app
