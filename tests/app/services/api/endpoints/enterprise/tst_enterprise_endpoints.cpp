// The enterprise console endpoints against a fake backend: the request of every method, the list,
// filtered-list and object answer forms, cache lifetimes and the number kinds of the TAXII listings.
#include "support/endpoint_fixture.h"

#include "models/api/taxii_models.h"

using namespace kav::app;
using namespace kav::test;
using namespace std::chrono_literals;

namespace {

QByteArray sampleOf(const char *name)
{
    return sample(QStringLiteral("enterprise"), QString::fromLatin1(name));
}

QJsonValue sampleList(const char *name, const char *key)
{
    return parseJson(sampleOf(name))[QString::fromLatin1(key)];
}

} // namespace

class TestEnterpriseEndpoints : public QObject {
    Q_OBJECT

private slots:
    void sendsItsRequest_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QJsonValue>("result");

        using C = KavandorApiClient;
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        const QByteArray get("GET");
        const QByteArray post("POST");
        const QJsonObject webhook{{"name", "SOC"},
                                  {"url", "https://hooks.example/soc"},
                                  {"type", "Custom"},
                                  {"events", QJsonArray{"threat.detected"}},
                                  {"is_enabled", true}};
        const QJsonObject connect{{"is_connected", true}};
        const std::optional<QString> noFramework;

        QTest::newRow("getComplianceFrameworks")
            << call(&C::getComplianceFrameworks) << get << "/api/v1/enterprise/compliance/frameworks"
            << QString() << none << sampleOf("compliance_frameworks.json")
            << sampleList("compliance_frameworks.json", "frameworks");
        QTest::newRow("getComplianceReports")
            << call(&C::getComplianceReports) << get << "/api/v1/enterprise/compliance/reports" << QString()
            << none << sampleOf("compliance_reports.json")
            << sampleList("compliance_reports.json", "reports");
        const QJsonArray controls = sampleList("compliance_controls.json", "controls").toArray();
        const QJsonArray controlObjects{controls.at(0), controls.at(2)};
        QTest::newRow("getComplianceControls, no framework")
            << call(&C::getComplianceControls, noFramework) << get << "/api/v1/enterprise/compliance/controls"
            << QString() << none << sampleOf("compliance_controls.json") << QJsonValue(controlObjects);
        QTest::newRow("getComplianceControls, empty framework")
            << call(&C::getComplianceControls, std::optional<QString>(QString())) << get
            << "/api/v1/enterprise/compliance/controls" << QString() << none
            << sampleOf("compliance_controls.json") << QJsonValue(controlObjects);
        QTest::newRow("getComplianceControls, framework")
            << call(&C::getComplianceControls, std::optional<QString>(QStringLiteral("ISO 27001&x"))) << get
            << "/api/v1/enterprise/compliance/controls"
            << "framework=ISO%2027001%26x" << none << sampleOf("compliance_controls.json")
            << QJsonValue(controlObjects);
        QTest::newRow("generateComplianceReport")
            << call(&C::generateComplianceReport, QStringLiteral("iso27001")) << post
            << "/api/v1/enterprise/compliance/reports" << QString()
            << QJsonValue(QJsonObject{{"framework", "iso27001"}}) << sampleOf("compliance_report.json")
            << parseJson(sampleOf("compliance_report.json"));
        QTest::newRow("getEnterprisePolicies")
            << call(&C::getEnterprisePolicies) << get << "/api/v1/enterprise/policies" << QString() << none
            << sampleOf("policies.json")
            << QJsonValue(QJsonArray{sampleList("policies.json", "policies").toArray().first()});
        QTest::newRow("getEnterpriseStats")
            << call(&C::getEnterpriseStats) << get << "/api/v1/enterprise/stats" << QString() << none
            << sampleOf("stats.json") << parseJson(sampleOf("stats.json"));
        QTest::newRow("getSiemConnections")
            << call(&C::getSiemConnections) << get << "/api/v1/siem/connections" << QString() << none
            << sampleOf("siem_connections.json") << sampleList("siem_connections.json", "connections");
        QTest::newRow("getSiemForwarders")
            << call(&C::getSiemForwarders) << get << "/api/v1/siem/forwarders" << QString() << none
            << sampleOf("siem_forwarders.json") << sampleList("siem_forwarders.json", "forwarders");
        QTest::newRow("getSiemAlerts")
            << call(&C::getSiemAlerts) << get << "/api/v1/siem/alerts" << QString() << none
            << sampleOf("siem_alerts.json") << sampleList("siem_alerts.json", "alerts");
        QTest::newRow("getTaxiiServers")
            << call(&C::getTaxiiServers) << get << "/taxii2/" << QString() << none
            << sampleOf("taxii_servers.json") << sampleList("taxii_servers.json", "servers");
        QTest::newRow("getTaxiiCollections")
            << call(&C::getTaxiiCollections) << get << "/taxii2/collections/" << QString() << none
            << sampleOf("taxii_collections.json") << sampleList("taxii_collections.json", "collections");
        QTest::newRow("getStixObjects")
            << call(&C::getStixObjects, QStringLiteral("col-1")) << get << "/taxii2/collections/col-1/objects"
            << QString() << none << sampleOf("stix_objects.json")
            << sampleList("stix_objects.json", "objects");
        QTest::newRow("getWebhooks") << call(&C::getWebhooks) << get << "/api/v1/webhooks" << QString()
                                     << none << sampleOf("webhooks.json")
                                     << sampleList("webhooks.json", "webhooks");
        QTest::newRow("createWebhook")
            << call(&C::createWebhook, webhook) << post << "/api/v1/webhooks" << QString()
            << QJsonValue(webhook) << sampleOf("webhook.json") << parseJson(sampleOf("webhook.json"));
        QTest::newRow("deleteWebhook")
            << call(&C::deleteWebhook, QStringLiteral("wh-1")) << QByteArray("DELETE")
            << "/api/v1/webhooks/wh-1" << QString() << none << QByteArray("{}") << null;
        QTest::newRow("testWebhook") << call(&C::testWebhook, QStringLiteral("wh-1")) << post
                                     << "/api/v1/webhooks/wh-1/test" << QString() << none
                                     << sampleOf("webhook_test.json")
                                     << parseJson(sampleOf("webhook_test.json"));
        QTest::newRow("testWebhook, empty answer")
            << call(&C::testWebhook, QStringLiteral("wh-1")) << post << "/api/v1/webhooks/wh-1/test"
            << QString() << none << QByteArray() << QJsonValue(QJsonObject{});
        QTest::newRow("setWebhookEnabled, true")
            << call(&C::setWebhookEnabled, QStringLiteral("wh-1"), true) << post
            << "/api/v1/webhooks/wh-1/enable" << QString() << none << QByteArray() << null;
        QTest::newRow("setWebhookEnabled, false")
            << call(&C::setWebhookEnabled, QStringLiteral("wh-1"), false) << post
            << "/api/v1/webhooks/wh-1/disable" << QString() << none << QByteArray(R"({"ok":true})") << null;
        QTest::newRow("getPlaybooks")
            << call(&C::getPlaybooks) << get << "/api/v1/playbooks" << QString() << none
            << sampleOf("playbooks.json") << sampleList("playbooks.json", "playbooks");
        QTest::newRow("getPlaybookExecutions")
            << call(&C::getPlaybookExecutions) << get << "/api/v1/playbooks/executions" << QString() << none
            << sampleOf("playbook_executions.json") << sampleList("playbook_executions.json", "executions");
        QTest::newRow("executePlaybook")
            << call(&C::executePlaybook, QStringLiteral("pb-1")) << post << "/api/v1/playbooks/pb-1/execute"
            << QString() << none << sampleOf("playbook_execution.json")
            << parseJson(sampleOf("playbook_execution.json"));
        QTest::newRow("setPlaybookEnabled, true")
            << call(&C::setPlaybookEnabled, QStringLiteral("pb-1"), true) << post
            << "/api/v1/playbooks/pb-1/enable" << QString() << none << QByteArray() << null;
        QTest::newRow("setPlaybookEnabled, false")
            << call(&C::setPlaybookEnabled, QStringLiteral("pb-1"), false) << post
            << "/api/v1/playbooks/pb-1/disable" << QString() << none << QByteArray() << null;
        QTest::newRow("getIntegrations")
            << call(&C::getIntegrations) << get << "/api/v1/integrations" << QString() << none
            << sampleOf("integrations.json") << sampleList("integrations.json", "integrations");
        QTest::newRow("updateIntegration")
            << call(&C::updateIntegration, QStringLiteral("int-1"), connect) << QByteArray("PATCH")
            << "/api/v1/integrations/int-1" << QString() << QJsonValue(connect)
            << sampleOf("integration.json") << parseJson(sampleOf("integration.json"));
    }
    void sendsItsRequest()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QJsonValue, body);
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, result);

        EndpointFixture f;
        f.backend().on(method, path, answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        QCOMPARE(f.run(endpoint), result);
        QCOMPARE(f.backend().requests().size(), 1);
        verifyRequest(f.backend().requests().first(), method, path, query, body);
    }

    // The list form never fails; the filtered form needs an object and an array, missing or null.
    void listForms_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QJsonValue>("result"); // undefined: JsonTypeError

        using C = KavandorApiClient;
        const EndpointCall webhooks = call(&C::getWebhooks);
        const EndpointCall alerts = call(&C::getSiemAlerts);
        const EndpointCall controls = call(&C::getComplianceControls, std::optional<QString>());
        const EndpointCall policies = call(&C::getEnterprisePolicies);
        const QString webhooksPath = QStringLiteral("/api/v1/webhooks");
        const QString alertsPath = QStringLiteral("/api/v1/siem/alerts");
        const QString controlsPath = QStringLiteral("/api/v1/enterprise/compliance/controls");
        const QString policiesPath = QStringLiteral("/api/v1/enterprise/policies");
        const QJsonValue empty(QJsonArray{});
        const QJsonObject a{{"id", "a"}};
        const QJsonObject b{{"id", "b"}};

        QTest::newRow("list: bare array is the list")
            << webhooks << webhooksPath << QByteArray(R"([{"id":"a"},5])") << QJsonValue(QJsonArray{a, 5});
        QTest::newRow("list: object without key")
            << alerts << alertsPath << QByteArray(R"({"total":0})") << empty;
        QTest::newRow("list: key not an array")
            << alerts << alertsPath << QByteArray(R"({"alerts":{"a":1}})") << empty;
        QTest::newRow("list: text answer") << webhooks << webhooksPath << QByteArray(R"("none")") << empty;
        QTest::newRow("list: empty answer") << webhooks << webhooksPath << QByteArray() << empty;
        QTest::newRow("filtered: objects only")
            << controls << controlsPath << QByteArray(R"({"controls":[{"id":"a"},5,null,{"id":"b"}]})")
            << QJsonValue(QJsonArray{a, b});
        QTest::newRow("filtered: bare array gives nothing")
            << controls << controlsPath << QByteArray(R"([{"id":"a"}])") << empty;
        QTest::newRow("filtered: key missing") << policies << policiesPath << QByteArray("{}") << empty;
        QTest::newRow("filtered: key null")
            << policies << policiesPath << QByteArray(R"({"policies":null})") << empty;
        QTest::newRow("filtered: empty answer") << policies << policiesPath << QByteArray() << empty;
        QTest::newRow("filtered: key not an array")
            << controls << controlsPath << QByteArray(R"({"controls":"all"})")
            << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("filtered: key an object")
            << policies << policiesPath << QByteArray(R"({"policies":{}})")
            << QJsonValue(QJsonValue::Undefined);
    }
    void listForms()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, result);

        EndpointFixture f;
        f.backend().on("GET", path, answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        if (result.isUndefined())
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, f.run(endpoint));
        else
            QCOMPARE(f.run(endpoint), result);
    }

    void objectAnswersNeedAnObject_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        using C = KavandorApiClient;
        QTest::newRow("stats, empty") << call(&C::getEnterpriseStats) << QByteArray("GET")
                                      << "/api/v1/enterprise/stats" << QByteArray();
        QTest::newRow("stats, list") << call(&C::getEnterpriseStats) << QByteArray("GET")
                                     << "/api/v1/enterprise/stats" << QByteArray("[]");
        QTest::newRow("createWebhook, empty") << call(&C::createWebhook, QJsonObject{}) << QByteArray("POST")
                                              << "/api/v1/webhooks" << QByteArray();
        QTest::newRow("executePlaybook, text")
            << call(&C::executePlaybook, QStringLiteral("pb-1")) << QByteArray("POST")
            << "/api/v1/playbooks/pb-1/execute" << QByteArray(R"("started")");
        QTest::newRow("updateIntegration, empty")
            << call(&C::updateIntegration, QStringLiteral("int-1"), QJsonObject{}) << QByteArray("PATCH")
            << "/api/v1/integrations/int-1" << QByteArray();
        QTest::newRow("testWebhook, list")
            << call(&C::testWebhook, QStringLiteral("wh-1")) << QByteArray("POST")
            << "/api/v1/webhooks/wh-1/test" << QByteArray("[]");
        QTest::newRow("generateComplianceReport, list")
            << call(&C::generateComplianceReport, QStringLiteral("soc2")) << QByteArray("POST")
            << "/api/v1/enterprise/compliance/reports" << QByteArray("[1]");
    }
    void objectAnswersNeedAnObject()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);

        EndpointFixture f;
        f.backend().on(method, path, answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, f.run(endpoint));
    }

    void cacheLifetimes_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("lifetime");
        using C = KavandorApiClient;
        QTest::newRow("frameworks, one hour")
            << call(&C::getComplianceFrameworks) << "/api/v1/enterprise/compliance/frameworks" << 3600;
        QTest::newRow("stats, five minutes")
            << call(&C::getEnterpriseStats) << "/api/v1/enterprise/stats" << 300;
        QTest::newRow("webhooks, path rule") << call(&C::getWebhooks) << "/api/v1/webhooks" << 300;
        QTest::newRow("TAXII servers, path rule") << call(&C::getTaxiiServers) << "/taxii2/" << 300;
    }
    void cacheLifetimes()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, path);
        QFETCH(int, lifetime);

        EndpointFixture f;
        f.backend().on("GET", path, rawJson("{}"));
        f.run(endpoint);
        f.clock().advance(std::chrono::seconds(lifetime));
        f.run(endpoint);
        QCOMPARE(f.backend().count("GET", path), 1);
        f.clock().advance(1s);
        f.run(endpoint);
        QCOMPARE(f.backend().count("GET", path), 2);
    }

    void controlsAreCachedPerFramework()
    {
        EndpointFixture f;
        const QString path = QStringLiteral("/api/v1/enterprise/compliance/controls");
        f.backend().on("GET", path, [](const RecordedRequest &request) {
            return FakeResponse::json(
                QJsonObject{{"controls", QJsonArray{QJsonObject{{"for", request.queryItem("framework")}}}}});
        });
        using C = KavandorApiClient;
        const auto soc2 = call(&C::getComplianceControls, std::optional<QString>(QStringLiteral("soc2")));
        const auto iso = call(&C::getComplianceControls, std::optional<QString>(QStringLiteral("iso27001")));
        QCOMPARE(f.run(soc2), QJsonValue(QJsonArray{QJsonObject{{"for", "soc2"}}}));
        QCOMPARE(f.run(iso), QJsonValue(QJsonArray{QJsonObject{{"for", "iso27001"}}}));
        QCOMPARE(f.run(soc2), QJsonValue(QJsonArray{QJsonObject{{"for", "soc2"}}}));
        QCOMPARE(f.backend().count("GET", path), 2);
    }

    void idsAreOneSegment()
    {
        EndpointFixture f;
        f.backend().setFallback([](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
        f.run(call(&KavandorApiClient::getStixObjects, QStringLiteral("a/b c")));
        f.run(call(&KavandorApiClient::setPlaybookEnabled, QStringLiteral("../x"), true));
        QCOMPARE(f.backend().requests().at(0).path, QStringLiteral("/taxii2/collections/a%2Fb%20c/objects"));
        QCOMPARE(f.backend().requests().at(1).path, QStringLiteral("/api/v1/playbooks/..%2Fx/enable"));
        const auto error = f.apiError(call(&KavandorApiClient::deleteWebhook, QString()));
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::InvalidArgument);
        QCOMPARE(f.backend().requests().size(), 2);
    }

    void httpFailuresBecomeApiErrors_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::newRow("list method") << call(&KavandorApiClient::getComplianceFrameworks)
                                     << "/api/v1/enterprise/compliance/frameworks";
        QTest::newRow("TAXII listing")
            << call(&KavandorApiClient::getTaxiiCollections) << "/taxii2/collections/";
    }
    void httpFailuresBecomeApiErrors()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, path);

        EndpointFixture f;
        f.backend().on("GET", path,
                       rawJson(R"({"message":"Feature not licensed","code":"NOT_LICENSED"})", 404));
        const auto error = f.apiError(endpoint);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(404));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("NOT_LICENSED")));
        QCOMPARE(error->message(), QStringLiteral("Feature not licensed"));
    }

    // A TAXII listing hands over the number kinds of the answer's text, from the cache as well.
    void taxiiListingsKeepNumberKinds_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("integer count") << QByteArray(R"({"servers":[{"collection_count":3}]})") << true;
        QTest::newRow("real count") << QByteArray(R"({"servers":[{"collection_count":3.0}]})") << false;
        QTest::newRow("bare list, real count")
            << QByteArray(R"([{"title":"x"},{"collections":2e0}])") << false;
        QTest::newRow("bare list, integer count")
            << QByteArray(R"([{"title":"x"},{"collections":2}])") << true;
    }
    void taxiiListingsKeepNumberKinds()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);

        EndpointFixture f;
        f.backend().on("GET", QStringLiteral("/taxii2/"), rawJson(answer));
        for (int round = 0; round < 2; ++round) { // the second round is answered from the cache
            auto task = f.client().getTaxiiServers();
            const JsonListWithNumbers list = await(task);
            if (accepted) {
                const QList<TaxiiServer> servers = TaxiiServer::listFromJson(list);
                QCOMPARE(servers.last().collectionCount, servers.size() == 1 ? 3 : 2);
            } else {
                QVERIFY_THROWS_EXCEPTION(JsonTypeError, TaxiiServer::listFromJson(list));
            }
        }
        QCOMPARE(f.backend().count("GET", QStringLiteral("/taxii2/")), 1);
    }
};

QTEST_GUILESS_MAIN(TestEnterpriseEndpoints)
#include "tst_enterprise_endpoints.moc"
