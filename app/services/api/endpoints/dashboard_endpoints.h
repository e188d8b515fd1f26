#pragma once
// The dashboard and statistics endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/dashboard_models.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace kav::app {

class KavandorApiClient;

class DashboardEndpoints {
public:
    // GET /api/v1/stats/dashboard (cached 300 s).
    // With forceRefresh the answer is always fetched from the backend (and then cached as usual).
    QCoro::Task<DashboardSummary> getDashboardSummary(bool forceRefresh = false);
    // GET /api/v1/stats/protection (cached 300 s).
    QCoro::Task<ProtectionStatus> getProtectionStatus(bool forceRefresh = false);
    // GET /api/v1/stats (cached 300 s).
    QCoro::Task<ThreatStats> getStats(bool forceRefresh = false);
    // POST /api/v1/alerts/{alertId}/read without a body; the answer is ignored.
    QCoro::Task<> markAlertAsRead(QString alertId);

private:
    KavandorApiClient &client();
};

} // namespace kav::app
