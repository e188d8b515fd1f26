#include "services/api/endpoints/network_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &NetworkEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<WifiAuditResult> NetworkEndpoints::auditWifi(WifiAuditRequest request)
{
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/network/wifi/audit"), request.toJson());
    const auto body = co_await client().call(std::move(httpRequest));
    co_return WifiAuditResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QJsonObject> NetworkEndpoints::scanRogueAPs(QList<QJsonObject> accessPoints)
{
    QJsonArray points;
    for (const auto &point : accessPoints)
        points.append(point);
    const QJsonObject payload{{QStringLiteral("access_points"), points}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/network/rogue-ap/scan"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObject(body);
}

QCoro::Task<QJsonArray> NetworkEndpoints::getTrustedAPs()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/network/rogue-ap/trusted"));
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::asList(body, QStringLiteral("trusted_aps"));
}

QCoro::Task<QJsonObject> NetworkEndpoints::addTrustedAP(QString ssid, QString bssid)
{
    const QJsonObject payload{{QStringLiteral("ssid"), ssid}, {QStringLiteral("bssid"), bssid}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/network/rogue-ap/trusted"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObject(body);
}

QCoro::Task<> NetworkEndpoints::removeTrustedAP(QString id)
{
    ApiRequest httpRequest = ApiRequest::del(ApiEndpoints::rogueApTrustedRemove(id));
    const auto body = co_await client().call(std::move(httpRequest));
    Q_UNUSED(body);
}

QCoro::Task<QJsonArray> NetworkEndpoints::getVpnServers()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/vpn/servers"));
    httpRequest.withCacheTtl(3600);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::asList(body, QStringLiteral("servers"));
}

QCoro::Task<QJsonArray> NetworkEndpoints::getVpnBlockedDomains()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/vpn/blocked"));
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readRequiredList(
        body, QStringLiteral("rules"),
        QStringLiteral("Unexpected VPN block rules response: missing \"rules\" list"));
}

} // namespace kav::app
