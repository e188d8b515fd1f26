#pragma once
// The enterprise console endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
//
// None needs the device id. Answers are handed over as JSON, untyped, in these forms:
// - list: the body itself when it is an array, else the array under the method's key when the body
//   is an object holding one, else an empty list; never an error;
// - filtered list: empty unless the body is an object; the value under the key must be an array,
//   missing or null (JsonTypeError otherwise), and only its object elements are returned, in order;
// - object: a body that is not an object (none included) is a JsonTypeError;
// - object or empty: the same, but no body gives {}.
// GETs without their own lifetime are cached for 300 s by the path rule (the query is part of the
// cache key). The TAXII listings live under /taxii2/ and also hand over the kinds of the numbers
// written in the answer, for records that refuse a real where an integer belongs.
#include "models/api/json_number_types.h"
#include "models/api/taxii_models.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kav::app {

class KavandorApiClient;
struct ApiRequest;

class EnterpriseEndpoints {
public:
    // Compliance.
    QCoro::Task<QJsonArray> getComplianceFrameworks(); // list "frameworks"; cached 3600 s
    QCoro::Task<QJsonArray> getComplianceReports();    // list "reports"
    // Filtered list "controls"; the query "framework" only for a present, non-empty framework.
    QCoro::Task<QList<QJsonObject>> getComplianceControls(std::optional<QString> framework = std::nullopt);
    // POST {"framework"}; object or empty.
    QCoro::Task<QJsonObject> generateComplianceReport(QString framework);

    // Policies and counters.
    QCoro::Task<QList<QJsonObject>> getEnterprisePolicies(); // filtered list "policies"
    QCoro::Task<QJsonObject> getEnterpriseStats();           // object; cached 300 s

    // SIEM.
    QCoro::Task<QJsonArray> getSiemConnections(); // list "connections"
    QCoro::Task<QJsonArray> getSiemForwarders();  // list "forwarders"
    QCoro::Task<QJsonArray> getSiemAlerts();      // list "alerts"

    // STIX/TAXII 2.1: lists "servers" (GET /taxii2/), "collections" (GET /taxii2/collections/) and
    // "objects" (GET /taxii2/collections/{collectionId}/objects).
    QCoro::Task<JsonListWithNumbers> getTaxiiServers();
    QCoro::Task<JsonListWithNumbers> getTaxiiCollections();
    QCoro::Task<JsonListWithNumbers> getStixObjects(QString collectionId);
    // The same listing page by page: the query "next" carries the token of the page before (none for
    // the first page); the envelope's "more" and "next" come with the objects.
    QCoro::Task<StixObjectsPage> getStixObjectsPage(QString collectionId, std::optional<QString> next);

    // Webhooks.
    QCoro::Task<QJsonArray> getWebhooks();                       // list "webhooks"
    QCoro::Task<QJsonObject> createWebhook(QJsonObject webhook); // object
    QCoro::Task<> deleteWebhook(QString id);
    QCoro::Task<QJsonObject> testWebhook(QString id); // object or empty
    // POST .../enable or .../disable, no body; the answer is not read.
    QCoro::Task<> setWebhookEnabled(QString id, bool enabled);

    // Playbooks.
    QCoro::Task<QJsonArray> getPlaybooks();               // list "playbooks"
    QCoro::Task<QJsonArray> getPlaybookExecutions();      // list "executions"
    QCoro::Task<QJsonObject> executePlaybook(QString id); // object
    QCoro::Task<> setPlaybookEnabled(QString id, bool enabled);

    // Integrations.
    QCoro::Task<QJsonArray> getIntegrations(); // list "integrations"
    // PATCH with `changes` as the body; object.
    QCoro::Task<QJsonObject> updateIntegration(QString id, QJsonObject changes);

    // The filtered-list form over an answer body (see above).
    static QList<QJsonObject> filteredList(const std::optional<QJsonValue> &body, const QString &key);

private:
    KavandorApiClient &client();
    QCoro::Task<JsonListWithNumbers> taxiiList(QString path, QString key);
    QCoro::Task<StixObjectsPage> taxiiPage(ApiRequest request);
};

} // namespace kav::app
