#pragma once
// The desktop and forensics endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
//
// None needs the device id. Answers are handed over as JSON, untyped. GETs are cached by the path
// rule (300 s; each looked-up address or hash is its own cache entry).
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kav::app {

class KavandorApiClient;

class DesktopEndpoints {
public:
    // GET /api/v1/desktop/persistence; the "items" array ("BAD_RESPONSE" when it is not one).
    QCoro::Task<QJsonArray> getPersistenceItems();
    // GET /api/v1/desktop/firewall; the "rules" array ("BAD_RESPONSE" when it is not one).
    QCoro::Task<QJsonArray> getDesktopFirewallRules();
    // POST /api/v1/desktop/network/rules with `rule` as the body; the answer is not read.
    QCoro::Task<> addFirewallRule(QJsonObject rule);
    // DELETE /api/v1/desktop/network/rules/{id}.
    QCoro::Task<> deleteFirewallRule(QString id);
    // GET /api/v1/desktop/virustotal/ip/{ip}; object or empty.
    QCoro::Task<QJsonObject> vtLookupIp(QString ip);
    // GET /api/v1/desktop/virustotal/hash/{hash}; object or empty.
    QCoro::Task<QJsonObject> vtLookupHash(QString hash);
    // POST /api/v1/forensics/full-analysis with `request` as the body; object or empty.
    QCoro::Task<QJsonObject> runFullForensicAnalysis(QJsonObject request);
    // GET /api/v1/forensics/iocs/stats; object or empty.
    QCoro::Task<QJsonObject> getIOCStats();
    // GET /api/v1/forensics/capabilities; object or empty.
    QCoro::Task<QJsonObject> getForensicCapabilities();

private:
    KavandorApiClient &client();
};

} // namespace kav::app
