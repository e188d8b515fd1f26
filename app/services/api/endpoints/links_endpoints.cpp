#include "services/api/endpoints/links_endpoints.h"

#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &LinkEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<UrlReputationResult> LinkEndpoints::checkUrl(QString url)
{
    const QJsonObject payload{{QStringLiteral("url"), url}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/url/check"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return UrlReputationResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QList<UrlReputationResult>> LinkEndpoints::checkUrlsBatch(QStringList urls)
{
    const QJsonObject payload{{QStringLiteral("urls"), QJsonArray::fromStringList(urls)}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/url/check/batch"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return json::listOf<UrlReputationResult>(KavandorApiClient::asList(body, QStringLiteral("results")),
                                                &UrlReputationResult::fromJson);
}

QCoro::Task<DomainReputation> LinkEndpoints::getDomainReputation(QString domain)
{
    ApiRequest httpRequest = ApiRequest::get(ApiEndpoints::urlReputation(domain));
    const auto body = co_await client().call(std::move(httpRequest));
    co_return DomainReputation::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QrScanResult> LinkEndpoints::scanQrCode(QrScanRequest request)
{
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/qr/scan"), request.toJson());
    const auto body = co_await client().call(std::move(httpRequest));
    co_return QrScanResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<> LinkEndpoints::reportQrFalsePositive(QString content)
{
    const QJsonObject payload{
        {QStringLiteral("content"), content},
        {QStringLiteral("reason"), QStringLiteral("User marked the scan verdict as a false positive")},
    };
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/qr/report-false-positive"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    Q_UNUSED(body);
}

} // namespace kav::app
