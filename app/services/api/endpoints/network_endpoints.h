#pragma once
// The network endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/network_models.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kav::app {

class KavandorApiClient;

class NetworkEndpoints {
public:
    // POST /api/v1/network/wifi/audit with the request's JSON; the audit.
    QCoro::Task<WifiAuditResult> auditWifi(WifiAuditRequest request);
    // POST /api/v1/network/rogue-ap/scan with {"access_points"}; the answer object.
    QCoro::Task<QJsonObject> scanRogueAPs(QList<QJsonObject> accessPoints);
    // GET /api/v1/network/rogue-ap/trusted: the "trusted_aps" list (or a bare array), else empty.
    QCoro::Task<QJsonArray> getTrustedAPs();
    // POST /api/v1/network/rogue-ap/trusted with {"ssid", "bssid"}; the answer object.
    QCoro::Task<QJsonObject> addTrustedAP(QString ssid, QString bssid);
    // DELETE /api/v1/network/rogue-ap/trusted/{id} (one percent-encoded segment).
    QCoro::Task<> removeTrustedAP(QString id);
    // GET /api/v1/vpn/servers (cached an hour): the "servers" list (or a bare array), else empty.
    QCoro::Task<QJsonArray> getVpnServers();
    // GET /api/v1/vpn/blocked: the "rules" list; ApiError "BAD_RESPONSE" without it.
    QCoro::Task<QJsonArray> getVpnBlockedDomains();

private:
    KavandorApiClient &client();
};

} // namespace kav::app
