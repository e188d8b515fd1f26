#include "services/api/endpoints/analytics_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

MlModelsNotTrainedError::MlModelsNotTrainedError(const ApiError &mapped)
    : ApiError(mapped.message(), 409, Code, mapped.details())
{
}

KavandorApiClient &AnalyticsEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getCorrelations()
{
    const auto body = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/correlation")));
    QJsonValue list;
    if (body && body->isObject()) {
        const QJsonObject object = body->toObject();
        list = object.value(QStringLiteral("correlations"));
        if (list.isUndefined() || list.isNull())
            list = object.value(QStringLiteral("results"));
    }
    if (!list.isArray())
        throw ApiError(QStringLiteral("Unexpected correlation list response: missing \"correlations\" list"),
                       std::nullopt, ApiError::BadResponse);
    co_return list.toArray();
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::runCorrelation()
{
    const auto body = co_await client().call(ApiRequest::post(QStringLiteral("/api/v1/correlation/run")));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::requiredList(QString path, QString key, QString message,
                                                         int cacheTtl)
{
    ApiRequest request = ApiRequest::get(path);
    if (cacheTtl > 0)
        request.withCacheTtl(cacheTtl);
    const auto body = co_await client().call(std::move(request));
    co_return KavandorApiClient::readRequiredList(body, key, message);
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getGraphNodes(std::optional<QString> query)
{
    QueryParams params;
    if (query)
        params.append({QStringLiteral("query"), *query});
    const auto body = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/graph/nodes"), params));
    co_return KavandorApiClient::readRequiredList(
        body, QStringLiteral("nodes"),
        QStringLiteral("Unexpected graph nodes response: missing \"nodes\" list"));
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getGraphRelations()
{
    auto list = co_await requiredList(
        QStringLiteral("/api/v1/graph/relations"), QStringLiteral("relations"),
        QStringLiteral("Unexpected graph relations response: missing \"relations\" list"));
    co_return list;
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getMLModels()
{
    auto list =
        co_await requiredList(QStringLiteral("/api/v1/ml/models"), QStringLiteral("models"),
                              QStringLiteral("Unexpected ML models response: missing \"models\" list"), 3600);
    co_return list;
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getAnomalies()
{
    std::optional<QJsonValue> body;
    try {
        const ApiResponse response =
            co_await client().fetch(ApiRequest::get(QStringLiteral("/api/v1/ml/anomalies")));
        body = response.body;
    } catch (const HttpFailure &failure) {
        const ApiError mapped = ApiError::fromClientError(failure);
        const auto &answer = failure.response();
        if (answer && answer->statusCode == 409)
            throw MlModelsNotTrainedError(mapped);
        throw mapped;
    }
    co_return KavandorApiClient::readRequiredList(
        body, QStringLiteral("anomalies"),
        QStringLiteral("Unexpected anomalies response: missing \"anomalies\" list"));
}

QCoro::Task<QJsonArray> AnalyticsEndpoints::getMLInsights()
{
    ApiResponse response;
    try {
        response = co_await client().fetch(ApiRequest::get(QStringLiteral("/api/v1/ml/insights")));
    } catch (const HttpFailure &failure) {
        throw ApiError::fromClientError(failure);
    }
    const QJsonValue list = KavandorApiClient::readObject(response.body).value(QStringLiteral("insights"));
    if (!list.isArray())
        throw ApiError(QStringLiteral("Unexpected ML insights response: missing \"insights\" list"),
                       response.statusCode, ApiError::BadResponse);
    co_return list.toArray();
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::periodMetrics(QString path, QString period)
{
    const QueryParams params{{QStringLiteral("period"), period}};
    const auto body = co_await client().call(ApiRequest::get(path, params));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::getDetectionMetrics(QString period)
{
    auto metrics = co_await periodMetrics(QStringLiteral("/api/v1/analytics/detections"), std::move(period));
    co_return metrics;
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::getGeoDistribution(QString period)
{
    auto metrics = co_await periodMetrics(QStringLiteral("/api/v1/analytics/geo"), std::move(period));
    co_return metrics;
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::getAlertMetrics(QString period)
{
    auto metrics = co_await periodMetrics(QStringLiteral("/api/v1/analytics/alerts"), std::move(period));
    co_return metrics;
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::getThreatAnalytics(QString period)
{
    auto metrics = co_await periodMetrics(QStringLiteral("/api/v1/analytics/threats"), std::move(period));
    co_return metrics;
}

QCoro::Task<QJsonObject> AnalyticsEndpoints::createAnalyticsReport(AnalyticsReportRequest request)
{
    const QJsonObject payload{{QStringLiteral("report_type"), request.reportType},
                              {QStringLiteral("format"), request.format},
                              {QStringLiteral("period"), request.period}};
    const auto body =
        co_await client().call(ApiRequest::post(QStringLiteral("/api/v1/analytics/reports"), payload));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

} // namespace kav::app
