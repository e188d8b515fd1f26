#include "services/api/endpoints/dashboard_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

namespace {

// A statistics GET, cached 300 s; with forceRefresh the cached answer is skipped (the new one is kept).
ApiRequest statsRequest(const QString &path, bool forceRefresh)
{
    ApiRequest request = ApiRequest::get(path).withCacheTtl(300);
    request.withForceRefresh(forceRefresh);
    return request;
}

} // namespace

KavandorApiClient &DashboardEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<DashboardSummary> DashboardEndpoints::getDashboardSummary(bool forceRefresh)
{
    const auto body =
        co_await client().call(statsRequest(QStringLiteral("/api/v1/stats/dashboard"), forceRefresh));
    co_return DashboardSummary::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<ProtectionStatus> DashboardEndpoints::getProtectionStatus(bool forceRefresh)
{
    const auto body =
        co_await client().call(statsRequest(QStringLiteral("/api/v1/stats/protection"), forceRefresh));
    co_return ProtectionStatus::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<ThreatStats> DashboardEndpoints::getStats(bool forceRefresh)
{
    const auto body = co_await client().call(statsRequest(QStringLiteral("/api/v1/stats"), forceRefresh));
    co_return ThreatStats::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<> DashboardEndpoints::markAlertAsRead(QString alertId)
{
    const QString path = ApiEndpoints::alertMarkRead(alertId);
    const auto ignored = co_await client().call(ApiRequest::post(path));
    Q_UNUSED(ignored);
}

} // namespace kav::app
