#include "services/api/endpoints/intelligence_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &IntelligenceEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<PaginatedResponse<ThreatIndicator>> IntelligenceEndpoints::listIndicators(IndicatorQuery query)
{
    QueryParams params{{QStringLiteral("page"), QStringLiteral("1")},
                       {QStringLiteral("limit"), QString::number(query.limit)}};
    if (query.type)
        params.append({QStringLiteral("type"), wireString(*query.type)});
    if (query.severity)
        params.append({QStringLiteral("severity"), wireString(*query.severity)});
    const auto body = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/indicators"), params));
    co_return PaginatedResponse<ThreatIndicator>::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QList<IndicatorCheckResult>>
IntelligenceEndpoints::checkIndicators(QList<IndicatorCheckRequest> requests)
{
    QJsonArray indicators;
    for (const IndicatorCheckRequest &request : requests)
        indicators.append(request.toJson());
    const QJsonObject payload{{QStringLiteral("indicators"), indicators}};
    const auto body =
        co_await client().call(ApiRequest::post(QStringLiteral("/api/v1/indicators/check"), payload));
    co_return json::listOf<IndicatorCheckResult>(KavandorApiClient::asList(body, QStringLiteral("results")),
                                                 &IndicatorCheckResult::fromJson);
}

QCoro::Task<PaginatedResponse<Campaign>> IntelligenceEndpoints::listCampaigns(bool active)
{
    const QueryParams params{
        {QStringLiteral("page"), QStringLiteral("1")},
        {QStringLiteral("limit"), QStringLiteral("50")},
        {QStringLiteral("active"), active ? QStringLiteral("true") : QStringLiteral("false")}};
    const auto body = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/campaigns"), params));
    co_return PaginatedResponse<Campaign>::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<PaginatedResponse<ThreatActor>> IntelligenceEndpoints::listActors()
{
    const QueryParams params{{QStringLiteral("page"), QStringLiteral("1")},
                             {QStringLiteral("limit"), QStringLiteral("50")}};
    const auto body = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/actors"), params));
    co_return PaginatedResponse<ThreatActor>::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QList<MitreTactic>> IntelligenceEndpoints::getMitreTactics()
{
    const auto body =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/mitre/tactics")).withCacheTtl(86400));
    co_return json::listOf<MitreTactic>(KavandorApiClient::asList(body, QStringLiteral("tactics")),
                                        &MitreTactic::fromJson);
}

QCoro::Task<QList<MitreTechnique>> IntelligenceEndpoints::getMitreTechniques()
{
    const auto body = co_await client().call(
        ApiRequest::get(QStringLiteral("/api/v1/mitre/techniques"), QueryParams{}).withCacheTtl(86400));
    co_return json::listOf<MitreTechnique>(KavandorApiClient::asList(body, QStringLiteral("techniques")),
                                           &MitreTechnique::fromJson);
}

QCoro::Task<QJsonArray> IntelligenceEndpoints::getIntelSources()
{
    const auto body =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/intel/sources")).withCacheTtl(3600));
    co_return KavandorApiClient::readRequiredList(
        body, QStringLiteral("data"), QStringLiteral("Unexpected sources response: missing \"data\" list"));
}

QCoro::Task<QJsonObject> IntelligenceEndpoints::createSource(QJsonObject source)
{
    const auto body = co_await client().call(ApiRequest::post(QStringLiteral("/api/v1/sources"), source));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

QCoro::Task<QJsonObject> IntelligenceEndpoints::updateSource(QString slug, QJsonObject changes)
{
    const QString path = ApiEndpoints::sourceUpdate(slug);
    const auto body = co_await client().call(ApiRequest::patch(path, changes));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

} // namespace kav::app
