#pragma once
// The correlation, graph, ML and analytics endpoints of the backend client. KavandorApiClient inherits this
// class, so the methods are called on the client itself (KavandorApiClient::instance().method(...)). Their
// answers are untyped JSON that the analyst screens read key by key.
#include "services/api/api_error.h"
#include "services/api/http_types.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

class KavandorApiClient;

// The ML backend has no trained models yet (HTTP 409 on the anomalies request). Carries status 409,
// code "models_not_trained" and the message and details of the mapped answer.
class MlModelsNotTrainedError : public ApiError {
public:
    static inline const QString Code = QStringLiteral("models_not_trained");
    explicit MlModelsNotTrainedError(const ApiError &mapped);
};

// What createAnalyticsReport asks for, e.g.
// createAnalyticsReport({.format = "json", .period = "7d", .reportType = "threat_landscape"}).
struct AnalyticsReportRequest {
    QString format;
    QString period;
    QString reportType;
};

class AnalyticsEndpoints {
public:
    // GET /api/v1/correlation: the "correlations" array (or "results" when "correlations" is missing or
    // null); ApiError "BAD_RESPONSE" otherwise.
    QCoro::Task<QJsonArray> getCorrelations();
    // POST /api/v1/correlation/run without a body; the answer object ({} for none).
    QCoro::Task<QJsonObject> runCorrelation();
    // GET /api/v1/graph/nodes[?query=…]: the "nodes" array.
    QCoro::Task<QJsonArray> getGraphNodes(std::optional<QString> query = std::nullopt);
    // GET /api/v1/graph/relations: the "relations" array.
    QCoro::Task<QJsonArray> getGraphRelations();
    // GET /api/v1/ml/models (1 h): the "models" array.
    QCoro::Task<QJsonArray> getMLModels();
    // GET /api/v1/ml/anomalies: the "anomalies" array; MlModelsNotTrainedError on HTTP 409.
    QCoro::Task<QJsonArray> getAnomalies();
    // GET /api/v1/ml/insights: the "insights" array; its "BAD_RESPONSE" carries the answer's status.
    QCoro::Task<QJsonArray> getMLInsights();
    // GET /api/v1/analytics/{detections,geo,alerts,threats}?period=…: the answer object ({} for none).
    QCoro::Task<QJsonObject> getDetectionMetrics(QString period);
    QCoro::Task<QJsonObject> getGeoDistribution(QString period);
    QCoro::Task<QJsonObject> getAlertMetrics(QString period);
    QCoro::Task<QJsonObject> getThreatAnalytics(QString period);
    // POST /api/v1/analytics/reports {"report_type", "format", "period"}: the answer object ({} for none).
    QCoro::Task<QJsonObject> createAnalyticsReport(AnalyticsReportRequest request);

private:
    KavandorApiClient &client();
    QCoro::Task<QJsonObject> periodMetrics(QString path, QString period);
    QCoro::Task<QJsonArray> requiredList(QString path, QString key, QString message, int cacheTtl = 0);
};

} // namespace kav::app
