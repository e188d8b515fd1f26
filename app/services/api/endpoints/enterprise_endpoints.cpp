#include "services/api/endpoints/enterprise_endpoints.h"

#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

namespace kav::app {

namespace {
const QString taxiiRoot = QStringLiteral("/taxii2/");
const QString taxiiCollections = QStringLiteral("/taxii2/collections/");
} // namespace

KavandorApiClient &EnterpriseEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QList<QJsonObject> EnterpriseEndpoints::filteredList(const std::optional<QJsonValue> &body,
                                                     const QString &key)
{
    if (!body || !body->isObject())
        return {};
    const std::optional<QJsonArray> items = json::optArray(body->toObject(), key);
    QList<QJsonObject> result;
    if (!items)
        return result;
    for (const QJsonValue &item : *items) {
        if (item.isObject())
            result.append(item.toObject());
    }
    return result;
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getComplianceFrameworks()
{
    const ApiRequest request =
        ApiRequest::get(QStringLiteral("/api/v1/enterprise/compliance/frameworks")).withCacheTtl(3600);
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::asList(answer, QStringLiteral("frameworks"));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getComplianceReports()
{
    const ApiRequest request = ApiRequest::get(QStringLiteral("/api/v1/enterprise/compliance/reports"));
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::asList(answer, QStringLiteral("reports"));
}

QCoro::Task<QList<QJsonObject>> EnterpriseEndpoints::getComplianceControls(std::optional<QString> framework)
{
    QueryParams query;
    if (framework && !framework->isEmpty())
        query.append({QStringLiteral("framework"), *framework});
    const ApiRequest request =
        ApiRequest::get(QStringLiteral("/api/v1/enterprise/compliance/controls"), query);
    const auto answer = co_await client().call(request);
    co_return filteredList(answer, QStringLiteral("controls"));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::generateComplianceReport(QString framework)
{
    const QJsonObject body{{QStringLiteral("framework"), framework}};
    const ApiRequest request =
        ApiRequest::post(QStringLiteral("/api/v1/enterprise/compliance/reports"), body);
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QList<QJsonObject>> EnterpriseEndpoints::getEnterprisePolicies()
{
    const auto answer =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/enterprise/policies")));
    co_return filteredList(answer, QStringLiteral("policies"));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::getEnterpriseStats()
{
    const ApiRequest request = ApiRequest::get(QStringLiteral("/api/v1/enterprise/stats")).withCacheTtl(300);
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::readObject(answer);
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getSiemConnections()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/siem/connections")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("connections"));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getSiemForwarders()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/siem/forwarders")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("forwarders"));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getSiemAlerts()
{
    const ApiRequest request = ApiRequest::get(QStringLiteral("/api/v1/siem/alerts"), QueryParams{});
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::asList(answer, QStringLiteral("alerts"));
}

QCoro::Task<JsonListWithNumbers> EnterpriseEndpoints::taxiiList(QString path, QString key)
{
    ApiResponse response;
    try {
        response = co_await client().fetch(ApiRequest::get(path));
    } catch (const HttpFailure &failure) {
        throw ApiError::fromClientError(failure);
    }
    JsonListWithNumbers list;
    if (!response.body)
        co_return list;
    const JsonNumberTypes numbers = JsonNumberTypes::scan(response.rawBody);
    if (response.body->isArray()) {
        list.items = response.body->toArray();
        list.numbers = numbers;
    } else if (response.body->isObject()) {
        const QJsonValue value = response.body->toObject().value(key);
        if (value.isArray()) {
            list.items = value.toArray();
            list.numbers = numbers.member(key);
        }
    }
    co_return list;
}

QCoro::Task<JsonListWithNumbers> EnterpriseEndpoints::getTaxiiServers()
{
    auto list = co_await taxiiList(taxiiRoot, QStringLiteral("servers"));
    co_return list;
}

QCoro::Task<JsonListWithNumbers> EnterpriseEndpoints::getTaxiiCollections()
{
    auto list = co_await taxiiList(taxiiCollections, QStringLiteral("collections"));
    co_return list;
}

QCoro::Task<JsonListWithNumbers> EnterpriseEndpoints::getStixObjects(QString collectionId)
{
    const QString path = ApiEndpoints::taxiiCollectionObjects(collectionId);
    auto list = co_await taxiiList(path, QStringLiteral("objects"));
    co_return list;
}

QCoro::Task<StixObjectsPage> EnterpriseEndpoints::getStixObjectsPage(QString collectionId,
                                                                     std::optional<QString> next)
{
    QueryParams query;
    if (next)
        query.append({QStringLiteral("next"), *next});
    ApiRequest request = ApiRequest::get(ApiEndpoints::taxiiCollectionObjects(collectionId), query);
    auto page = co_await taxiiPage(std::move(request));
    co_return page;
}

QCoro::Task<StixObjectsPage> EnterpriseEndpoints::taxiiPage(ApiRequest request)
{
    ApiResponse response;
    try {
        response = co_await client().fetch(request);
    } catch (const HttpFailure &failure) {
        throw ApiError::fromClientError(failure);
    }
    StixObjectsPage page = StixObjectsPage::fromAnswer(response.body, response.rawBody);
    co_return page;
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getWebhooks()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/webhooks")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("webhooks"));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::createWebhook(QJsonObject webhook)
{
    const ApiRequest request = ApiRequest::post(QStringLiteral("/api/v1/webhooks"), webhook);
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::readObject(answer);
}

QCoro::Task<> EnterpriseEndpoints::deleteWebhook(QString id)
{
    const QString path = ApiEndpoints::webhookDelete(id);
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::del(path));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::testWebhook(QString id)
{
    const QString path = ApiEndpoints::webhookTest(id);
    const auto answer = co_await client().call(ApiRequest::post(path));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<> EnterpriseEndpoints::setWebhookEnabled(QString id, bool enabled)
{
    const QString path = enabled ? ApiEndpoints::webhookEnable(id) : ApiEndpoints::webhookDisable(id);
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getPlaybooks()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/playbooks")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("playbooks"));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getPlaybookExecutions()
{
    const auto answer =
        co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/playbooks/executions")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("executions"));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::executePlaybook(QString id)
{
    const QString path = ApiEndpoints::playbookExecute(id);
    const auto answer = co_await client().call(ApiRequest::post(path));
    co_return KavandorApiClient::readObject(answer);
}

QCoro::Task<> EnterpriseEndpoints::setPlaybookEnabled(QString id, bool enabled)
{
    const QString path = enabled ? ApiEndpoints::playbookEnable(id) : ApiEndpoints::playbookDisable(id);
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path));
}

QCoro::Task<QJsonArray> EnterpriseEndpoints::getIntegrations()
{
    const auto answer = co_await client().call(ApiRequest::get(QStringLiteral("/api/v1/integrations")));
    co_return KavandorApiClient::asList(answer, QStringLiteral("integrations"));
}

QCoro::Task<QJsonObject> EnterpriseEndpoints::updateIntegration(QString id, QJsonObject changes)
{
    const ApiRequest request = ApiRequest::patch(ApiEndpoints::integration(id), changes);
    const auto answer = co_await client().call(request);
    co_return KavandorApiClient::readObject(answer);
}

} // namespace kav::app
