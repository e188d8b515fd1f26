#pragma once
// The threat-intelligence catalogue endpoints of the backend client. KavandorApiClient inherits this class,
// so the methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/indicator_type.h"
#include "models/api/intelligence_models.h"
#include "models/api/paginated_response.h"
#include "models/api/severity_level.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

class KavandorApiClient;

// Filters of listIndicators, e.g. listIndicators({.limit = 500, .type = IndicatorType::domain}).
struct IndicatorQuery {
    int limit = 100;
    std::optional<IndicatorType> type;
    std::optional<SeverityLevel> severity;
};

class IntelligenceEndpoints {
public:
    // GET /api/v1/indicators?page=1&limit=…[&type=…][&severity=…] (cached by the path rule, 1 h).
    // JsonFormatError when "data" is not an array.
    QCoro::Task<PaginatedResponse<ThreatIndicator>> listIndicators(IndicatorQuery query = {});
    // POST /api/v1/indicators/check {"indicators": [{"value": …}, …]}. The results under "results"
    // (or a bare array); no usable list gives an empty list.
    QCoro::Task<QList<IndicatorCheckResult>> checkIndicators(QList<IndicatorCheckRequest> requests);
    // GET /api/v1/campaigns?page=1&limit=50&active=true|false (path rule, 300 s).
    QCoro::Task<PaginatedResponse<Campaign>> listCampaigns(bool active);
    // GET /api/v1/actors?page=1&limit=50 (path rule, 300 s).
    QCoro::Task<PaginatedResponse<ThreatActor>> listActors();
    // GET /api/v1/mitre/tactics (24 h): the list under "tactics" (or a bare array), else empty.
    QCoro::Task<QList<MitreTactic>> getMitreTactics();
    // GET /api/v1/mitre/techniques (24 h): the list under "techniques" (or a bare array), else empty.
    QCoro::Task<QList<MitreTechnique>> getMitreTechniques();
    // GET /api/v1/intel/sources (1 h): the "data" array, elements unchecked; ApiError "BAD_RESPONSE"
    // when it is missing.
    QCoro::Task<QJsonArray> getIntelSources();
    // POST /api/v1/sources with `source` as the body; the answer object ({} for none).
    QCoro::Task<QJsonObject> createSource(QJsonObject source);
    // PATCH /api/v1/sources/{slug} with `changes` as the body; the answer object ({} for none).
    QCoro::Task<QJsonObject> updateSource(QString slug, QJsonObject changes);

private:
    KavandorApiClient &client();
};

} // namespace kav::app
