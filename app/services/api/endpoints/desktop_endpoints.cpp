#include "services/api/endpoints/desktop_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &DesktopEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<QJsonArray> DesktopEndpoints::getPersistenceItems()
{
    const auto answer =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/desktop/persistence")));
    co_return KavandorApiClient::readRequiredList(
        answer, QStringLiteral("items"),
        QStringLiteral("Unexpected persistence response: missing \"items\" list"));
}

QCoro::Task<QJsonArray> DesktopEndpoints::getDesktopFirewallRules()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/desktop/firewall")));
    co_return KavandorApiClient::readRequiredList(
        answer, QStringLiteral("rules"),
        QStringLiteral("Unexpected firewall rules response: missing \"rules\" list"));
}

QCoro::Task<> DesktopEndpoints::addFirewallRule(QJsonObject rule)
{
    const ApiRequest request = ApiRequest::post(QStringLiteral("/api/v1/desktop/network/rules"), rule);
    [[maybe_unused]] const auto answer = co_await client().call(request);
}

QCoro::Task<> DesktopEndpoints::deleteFirewallRule(QString id)
{
    const QString path = ApiEndpoints::desktopNetworkRuleDelete(id);
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::del(path));
}

QCoro::Task<QJsonObject> DesktopEndpoints::vtLookupIp(QString ip)
{
    const QString path = ApiEndpoints::desktopVtIp(ip);
    const auto answer = co_await client().call(ApiRequest::get(path));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DesktopEndpoints::vtLookupHash(QString hash)
{
    const QString path = ApiEndpoints::desktopVtHash(hash);
    const auto answer = co_await client().call(ApiRequest::get(path));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DesktopEndpoints::runFullForensicAnalysis(QJsonObject request)
{
    const ApiRequest post = ApiRequest::post(QStringLiteral("/api/v1/forensics/full-analysis"), request);
    const auto answer = co_await client().call(post);
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DesktopEndpoints::getIOCStats()
{
    const auto answer =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/forensics/iocs/stats")));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DesktopEndpoints::getForensicCapabilities()
{
    const auto answer =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/forensics/capabilities")));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

} // namespace kav::app
