// The enterprise console's state holders against the fake backend: 404 as an absent feature, a
// record of the wrong kind failing the load, the first failure of reads side by side, the TAXII
// walk with and without paging, playbook runs and the rollback of refused switches.
#include "support/await.h"
#include "support/endpoint_fixture.h"

#include "providers/compliance_provider.h"
#include "providers/enterprise_policy_provider.h"
#include "providers/integrations_provider.h"
#include "providers/playbooks_provider.h"
#include "providers/siem_provider.h"
#include "providers/taxii_provider.h"
#include "providers/webhooks_provider.h"

#include <QJsonArray>
#include <QObject>
#include <QSignalSpy>
#include <QTest>

using kav::test::await;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;
using namespace kav::app;

namespace {

QJsonObject wrap(const char *key, const QJsonArray &items)
{
    return QJsonObject{{QString::fromLatin1(key), items}};
}

FakeResponse missing()
{
    return FakeResponse::json(QJsonObject{{"detail", "Not Found"}}, 404);
}

FakeResponse refused()
{
    return FakeResponse::json(QJsonObject{{"detail", "Forbidden"}}, 403);
}

QStringList noticesOf(const QSignalSpy &spy)
{
    QStringList texts;
    for (const auto &call : spy)
        texts << call.at(0).toString();
    return texts;
}

} // namespace

class TestEnterpriseConsoleProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void complianceLoad_data()
    {
        QTest::addColumn<int>("controlsStatus");
        QTest::addColumn<QByteArray>("frameworkName");
        QTest::addColumn<bool>("expectError");
        QTest::addColumn<int>("frameworks");
        QTest::newRow("all good") << 200 << QByteArray(R"("GDPR")") << false << 1;
        QTest::newRow("404 on the controls alone empties all")
            << 404 << QByteArray(R"("GDPR")") << false << 0;
        QTest::newRow("403 is an error") << 403 << QByteArray(R"("GDPR")") << true << 0;
        QTest::newRow("name as number fails the load") << 200 << QByteArray("5") << true << 0;
    }
    void complianceLoad()
    {
        QFETCH(int, controlsStatus);
        QFETCH(QByteArray, frameworkName);
        QFETCH(bool, expectError);
        QFETCH(int, frameworks);
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/enterprise/compliance/frameworks",
                   kav::test::rawJson(R"({"frameworks":[{"id":"gdpr","name":)" + frameworkName + "}]}"));
        backend.on("GET", "/api/v1/enterprise/compliance/reports",
                   FakeResponse::json(wrap(
                       "reports", {QJsonObject{{"name", "old"}, {"generated_at", "2025-01-02T00:00:00Z"}},
                                   QJsonObject{{"name", "none"}},
                                   QJsonObject{{"name", "new"}, {"generated_at", "2025-03-01T00:00:00Z"}}})));
        backend.on("GET", "/api/v1/enterprise/compliance/controls",
                   controlsStatus == 200
                       ? FakeResponse::json(wrap("controls", {QJsonObject{{"control_id", "A.1"}}}))
                       : FakeResponse::json(QJsonObject{{"detail", "x"}}, controlsStatus));
        ComplianceProvider provider;
        await(provider.load());
        QCOMPARE(bool(provider.error()), expectError);
        QCOMPARE(provider.frameworks().size(), frameworks);
        QVERIFY(!provider.isLoading());
        if (frameworks) {
            QStringList order;
            for (const auto &report : provider.reports())
                order << report.name;
            QCOMPARE(order, (QStringList{"new", "old", "none"}));
        }
        if (expectError && controlsStatus == 403)
            QVERIFY(provider.error()->contains(QStringLiteral("403")));
    }

    void complianceFilterAndGenerate()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/enterprise/compliance/frameworks", FakeResponse::json(QJsonArray{}));
        backend.on(
            "GET", "/api/v1/enterprise/compliance/reports",
            FakeResponse::json(
                wrap("reports", {QJsonObject{{"name", "newer"}, {"generated_at", "2026-01-01T00:00:00Z"}}})));
        backend.on("GET", "/api/v1/enterprise/compliance/controls",
                   FakeResponse::json(wrap("controls", {QJsonObject{{"control_id", "A.1"}}})));
        ComplianceProvider provider;
        QSignalSpy notices(&provider, &ComplianceProvider::notice);
        await(provider.load());

        backend.on("GET", "/api/v1/enterprise/compliance/controls", refused());
        await(provider.selectFramework(QStringLiteral("soc2")));
        QCOMPARE(provider.selectedFramework(), std::optional<QString>(QStringLiteral("soc2")));
        QCOMPARE(provider.controls().size(), 1); // the previous list stays under the new chip
        QVERIFY(noticesOf(notices).last().startsWith(QStringLiteral("Failed to load controls: ")));
        const auto filtered = backend.requests("GET", "/api/v1/enterprise/compliance/controls");
        QCOMPARE(filtered.last().queryItem(QStringLiteral("framework")), QStringLiteral("soc2"));

        backend.clearRequests();
        await(provider.selectFramework(QStringLiteral("soc2"))); // the chip already chosen
        QCOMPARE(backend.requests().size(), 0);

        backend.on(
            "POST", "/api/v1/enterprise/compliance/reports",
            FakeResponse::json(QJsonObject{{"name", "older"}, {"generated_at", "2020-01-01T00:00:00Z"}}));
        await(provider.generateReport(QStringLiteral("gdpr")));
        QCOMPARE(provider.reports().first().name, QStringLiteral("older")); // on top, not sorted in
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("GDPR report generated"));

        backend.on("POST", "/api/v1/enterprise/compliance/reports", kav::test::rawJson(R"({"name":3})"));
        await(provider.generateReport(QStringLiteral("cis")));
        QCOMPARE(provider.reports().size(), 2);
        QVERIFY(noticesOf(notices).last().startsWith(QStringLiteral("Failed to generate report: ")));
    }

    void policies()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/enterprise/policies",
                   kav::test::rawJson(R"({"policies":[{"name":"b","priority":5,"enabled":true},{"name":"c"},)"
                                      R"({"name":"a","priority":1}]})"));
        EnterprisePolicyProvider provider;
        QSignalSpy changes(&provider, &EnterprisePolicyProvider::changed);
        QVERIFY(!provider.hasLoaded());
        await(provider.loadPolicies());
        QCOMPARE(changes.size(), 2);
        QVERIFY(provider.hasLoaded());
        QCOMPARE(provider.policies().size(), 3);
        QCOMPARE(provider.policies().first().name, QStringLiteral("a"));
        QCOMPARE(provider.enabledPolicies().size(), 1);
        QCOMPARE(provider.disabledPolicies().size(), 2);

        backend.on("GET", "/api/v1/enterprise/policies",
                   kav::test::rawJson(R"({"policies":[{"enabled":"true"}]})"));
        pastCache();
        await(provider.loadPolicies());
        QVERIFY(provider.error());
        QCOMPARE(provider.policies().size(), 3); // kept behind the error

        backend.on("GET", "/api/v1/enterprise/policies", missing());
        pastCache();
        await(provider.loadPolicies());
        QVERIFY(!provider.error());
        QVERIFY(provider.policies().isEmpty());
        QVERIFY(provider.hasLoaded());
    }

    void siem()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/siem/connections",
                   FakeResponse::json(
                       wrap("connections", {QJsonObject{{"eventsPerMinute", 600}, {"isConnected", true}},
                                            QJsonObject{{"events_per_minute", 700}, {"errors", 2}}})));
        backend.on("GET", "/api/v1/siem/forwarders", FakeResponse::json(QJsonArray{QJsonObject{}}));
        backend.on(
            "GET", "/api/v1/siem/alerts",
            FakeResponse::json(
                wrap("alerts", {QJsonObject{{"severity", "CRITICAL"}, {"forwarded", true}}, QJsonObject{}})));
        SiemProvider provider;
        await(provider.load());
        QVERIFY(!provider.error());
        QCOMPARE(secops::compactCount(provider.eventsPerMinute()), QStringLiteral("1.3K"));
        QCOMPARE(provider.connectedCount(), 1);
        QCOMPARE(provider.errorCount(), 2);
        QCOMPARE(provider.criticalAlerts(), 1);
        QCOMPARE(provider.forwardedAlerts(), 1);

        // The first failure to arrive decides: the alerts' 404 answers before the slow 500.
        backend.on(
            "GET", "/api/v1/siem/connections",
            FakeResponse::json(QJsonObject{{"detail", "down"}}, 400).after(std::chrono::milliseconds(300)));
        backend.on("GET", "/api/v1/siem/alerts", missing());
        pastCache();
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.connections().isEmpty());

        backend.on("GET", "/api/v1/siem/alerts", kav::test::rawJson(R"({"alerts":[{"forwarded":"yes"}]})"));
        backend.on("GET", "/api/v1/siem/connections", FakeResponse::json(QJsonArray{QJsonObject{}}));
        pastCache();
        await(provider.load());
        QVERIFY(provider.error());
    }

    void taxiiWalk_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<int>("objects");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("cut");
        QTest::newRow("plain list")
            << QList<QByteArray>{R"({"objects":[{"id":"indicator--1"},{"id":"malware--2"}]})"} << 2 << 1
            << false;
        QTest::newRow("bare array") << QList<QByteArray>{R"([{"id":"tool--1"}])"} << 1 << 1 << false;
        QTest::newRow("two pages")
            << QList<QByteArray>{R"({"more":true,"next":"p2","objects":[{"id":"a--1"}]})",
                                 R"({"more":false,"objects":[{"id":"a--2"},{"id":"a--3"}]})"}
            << 3 << 2 << false;
        QTest::newRow("more without next ends")
            << QList<QByteArray>{R"({"more":true,"objects":[{"id":"a--1"}]})"} << 1 << 1 << false;
        QTest::newRow("repeated token ends")
            << QList<QByteArray>{R"({"more":true,"next":"same","objects":[{"id":"a--1"}]})",
                                 R"({"more":true,"next":"same","objects":[{"id":"a--2"}]})"}
            << 2 << 2 << false;
        QTest::newRow("paging members of another kind")
            << QList<QByteArray>{R"({"more":"yes","next":5,"objects":[{"id":"a--1"}]})"} << 1 << 1 << false;
        QTest::newRow("error resource")
            << QList<QByteArray>{R"({"title":"Unauthorized","http_status":"401"})"} << 0 << 1 << false;
    }
    void taxiiWalk()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(int, objects);
        QFETCH(int, requests);
        QFETCH(bool, cut);
        auto &backend = m_fixture.backend();
        backend.on("GET", "/taxii2/", FakeResponse::json(wrap("servers", {QJsonObject{{"title", "Main"}}})));
        backend.on("GET", "/taxii2/collections/",
                   FakeResponse::json(wrap("collections", {QJsonObject{{"id", "col/1"}, {"title", "One"}},
                                                           QJsonObject{{"title", "No id"}}})));
        QList<FakeResponse> answers;
        for (const QByteArray &page : pages)
            answers << kav::test::rawJson(page);
        backend.onSequence("GET", "/taxii2/collections/col%2F1/objects", answers);
        TaxiiProvider provider;
        await(provider.load());
        QVERIFY2(!provider.error(), qPrintable(provider.error().value_or(QString())));
        QCOMPARE(provider.objects().size(), objects);
        QCOMPARE(provider.collections().size(), 2);
        QCOMPARE(provider.walkCut(), cut);
        const auto sent = backend.requests("GET", "/taxii2/collections/col%2F1/objects");
        QCOMPARE(sent.size(), requests);
        QVERIFY(sent.first().query.isEmpty());
        if (requests > 1)
            QVERIFY(!sent.at(1).queryItem(QStringLiteral("next")).isEmpty());
    }

    void taxiiBoundsAndFailures()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/taxii2/", FakeResponse::json(QJsonArray{}));
        QJsonArray collections;
        for (int i = 0; i < TaxiiProvider::kMaxCollections + 5; ++i)
            collections.append(QJsonObject{{"id", QStringLiteral("c%1").arg(i)}});
        backend.on("GET", "/taxii2/collections/", FakeResponse::json(wrap("collections", collections)));
        QJsonArray many;
        for (int i = 0; i < 700; ++i)
            many.append(QJsonObject{{"id", QStringLiteral("indicator--%1").arg(i)}});
        int served = 0;
        backend.on("GET", QRegularExpression(QStringLiteral("^/taxii2/collections/c[0-9]+/objects$")),
                   [&](const RecordedRequest &request) {
                       ++served;
                       if (request.path == u"/taxii2/collections/c1/objects")
                           return FakeResponse::json(QJsonObject{{"detail", "gone"}}, 404);
                       if (request.path == u"/taxii2/collections/c0/objects")
                           return FakeResponse::json(QJsonObject{{"more", true},
                                                                 {"next", QStringLiteral("n%1").arg(served)},
                                                                 {"objects", many}});
                       return FakeResponse::json(
                           QJsonArray{QJsonObject{{"id", "tool--x"}, {"created", "2024-03-05T23:30:00Z"}}});
                   });
        TaxiiProvider provider;
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.walkCut());
        // c0 stops at the object bound after two pages, c1 fails silently, c2..c49 give one each.
        QCOMPARE(provider.objects().size(),
                 TaxiiProvider::kMaxObjects + (TaxiiProvider::kMaxCollections - 2));
        QCOMPARE(served, 2 + 1 + (TaxiiProvider::kMaxCollections - 2));
        const TaxiiProvider::Object &last = provider.objects().last();
        QCOMPARE(taxii::dateText(last.created), QStringLiteral("5/3/2024"));
        QCOMPARE(taxii::dateText(std::nullopt), QStringLiteral("Unknown"));
        QVERIFY(!provider.objects().first().created);

        backend.on("GET", "/taxii2/collections/", kav::test::rawJson(R"({"collections":[{"id":7}]})"));
        pastCache();
        await(provider.load());
        QVERIFY(provider.error()); // an id of the wrong kind fails the whole load

        backend.on("GET", "/taxii2/", missing());
        pastCache();
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.servers().isEmpty() && provider.collections().isEmpty() &&
                provider.objects().isEmpty());
    }

    void playbookRuns_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("runStatus");
        QTest::addColumn<qint64>("steps");
        QTest::addColumn<qint64>("duration");
        QTest::newRow("bare answer") << QByteArray("{}") << 200 << QStringLiteral("success") << qint64(5)
                                     << qint64(0);
        QTest::newRow("full answer")
            << QByteArray(R"({"id":"r9","status":"running","steps_completed":2.7,"duration":4})") << 200
            << QStringLiteral("running") << qint64(2) << qint64(4);
        QTest::newRow("refused") << QByteArray(R"({"detail":"no"})") << 500 << QStringLiteral("failed")
                                 << qint64(0) << qint64(0);
        QTest::newRow("status of another kind")
            << QByteArray(R"({"status":1})") << 200 << QStringLiteral("failed") << qint64(0) << qint64(0);
        QTest::newRow("not an object")
            << QByteArray("[1]") << 200 << QStringLiteral("failed") << qint64(0) << qint64(0);
    }
    void playbookRuns()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, runStatus);
        QFETCH(qint64, steps);
        QFETCH(qint64, duration);
        auto &backend = m_fixture.backend();
        QJsonArray stepList;
        for (int i = 0; i < 5; ++i)
            stepList.append(QJsonObject{{"name", QStringLiteral("s%1").arg(i)}});
        backend.on(
            "GET", "/api/v1/playbooks",
            FakeResponse::json(
                wrap("playbooks", {QJsonObject{{"id", "pb 1"}, {"name", "Contain"}, {"steps", stepList}}})));
        backend.on("GET", "/api/v1/playbooks/executions",
                   FakeResponse::json(wrap("executions", {QJsonObject{}})));
        backend.on("POST", "/api/v1/playbooks/pb%201/execute", kav::test::rawJson(answer, status));
        PlaybooksProvider provider;
        await(provider.load());
        QCOMPARE(provider.executions().size(), 1);
        auto run = provider.execute(QStringLiteral("pb 1"));
        QCOMPARE(provider.executions().size(), 2); // the running entry shows at once
        QCOMPARE(provider.executions().first().status, QStringLiteral("running"));
        QCOMPARE(provider.executions().first().triggeredBy, QStringLiteral("Manual"));
        await(run);
        const PlaybookExecution &done = provider.executions().first();
        QCOMPARE(done.status, runStatus);
        QCOMPARE(done.stepsCompleted, steps);
        QCOMPARE(done.totalSteps, qint64(5));
        QCOMPARE(done.duration, duration);
        QCOMPARE(provider.executions().size(), 2);
    }

    void playbookLoadAndSwitch()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/playbooks",
                   FakeResponse::json(wrap("playbooks", {QJsonObject{{"id", "p1"}}})));
        backend.on("GET", "/api/v1/playbooks/executions", refused());
        PlaybooksProvider provider;
        QSignalSpy notices(&provider, &PlaybooksProvider::notice);
        await(provider.load());
        QVERIFY(provider.error()); // a failed load is an error, not "No Playbooks"
        QVERIFY(provider.playbooks().isEmpty());

        backend.on("GET", "/api/v1/playbooks/executions", FakeResponse::json(QJsonArray{}));
        pastCache();
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.playbooks().first().isEnabled);

        backend.on("POST", "/api/v1/playbooks/p1/disable", refused());
        auto change = provider.setEnabled(QStringLiteral("p1"), false);
        QVERIFY(!provider.playbooks().first().isEnabled); // at once
        await(change);
        QVERIFY(provider.playbooks().first().isEnabled); // put back
        QVERIFY(
            noticesOf(notices).last().startsWith(QStringLiteral("Failed to update playbook: ApiError(403)")));

        backend.on("POST", "/api/v1/playbooks/p1/disable", FakeResponse::empty());
        await(provider.setEnabled(QStringLiteral("p1"), false));
        QVERIFY(!provider.playbooks().first().isEnabled);
        QCOMPARE(notices.size(), 1);

        backend.clearRequests();
        await(provider.execute(QString()));
        await(provider.setEnabled(QString(), true));
        QCOMPARE(backend.requests().size(), 0); // nothing is sent for an empty id
    }

    void webhooks()
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", "/api/v1/webhooks",
                   FakeResponse::json(
                       wrap("webhooks", {QJsonObject{{"id", 42}, {"name", "Ops"}, {"sent_count", 999}}})));
        WebhooksProvider provider;
        QSignalSpy notices(&provider, &WebhooksProvider::notice);
        await(provider.load());
        QCOMPARE(provider.webhooks().first().id, QStringLiteral("42"));

        backend.clearRequests();
        await(provider.create(QStringLiteral("Ops"), QStringLiteral("http://hooks.example.com/x")));
        QCOMPARE(backend.requests().size(), 0); // not https: nothing sent
        QVERIFY(noticesOf(notices).last().startsWith(QStringLiteral("Failed to create webhook")));

        backend.on("POST", "/api/v1/webhooks", FakeResponse::json(QJsonObject{{"id", "n"}}, 201));
        await(provider.create(QStringLiteral(" "), QStringLiteral("https://hooks.example.com/T/secret")));
        const auto created = backend.requests("POST", "/api/v1/webhooks");
        QCOMPARE(created.size(), 1);
        const QJsonObject body = created.first().json().toObject();
        QCOMPARE(body.value("name").toString(), QStringLiteral(" "));
        QCOMPARE(body.value("events").toArray(), QJsonArray{"threat.detected"});
        QCOMPARE(backend.count("GET", "/api/v1/webhooks"), 1); // reloaded

        backend.on("POST", "/api/v1/webhooks/42/test", FakeResponse::empty());
        await(provider.test(QStringLiteral("42")));
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("Test delivery sent to Ops"));

        backend.on("DELETE", "/api/v1/webhooks/42", missing());
        await(provider.remove(QStringLiteral("42")));
        QVERIFY(
            noticesOf(notices).last().startsWith(QStringLiteral("Failed to delete webhook: ApiError(404)")));
        QCOMPARE(provider.webhooks().size(), 1);

        backend.on("POST", "/api/v1/webhooks/42/disable", refused());
        await(provider.setEnabled(QStringLiteral("42"), false));
        QVERIFY(provider.webhooks().first().isEnabled);

        backend.on("GET", "/api/v1/webhooks", missing());
        pastCache();
        await(provider.load());
        QVERIFY(provider.error()); // a 404 is an error here
    }

    void integrations()
    {
        auto &backend = m_fixture.backend();
        backend.on(
            "GET", "/api/v1/integrations",
            FakeResponse::json(wrap("integrations", {QJsonObject{{"id", "slack"}, {"name", "Slack"}}})));
        IntegrationsProvider provider;
        QSignalSpy notices(&provider, &IntegrationsProvider::notice);
        await(provider.load());
        QCOMPARE(provider.connectedCount(), 0);

        backend.on("PATCH", "/api/v1/integrations/slack", FakeResponse::json(QJsonArray{}));
        await(provider.setConnected(QStringLiteral("slack"), true));
        QCOMPARE(provider.connectedCount(), 0); // an answer that is not an object is a failure
        QVERIFY(noticesOf(notices).last().startsWith(QStringLiteral("Failed to connect Slack: ")));

        backend.on("PATCH", "/api/v1/integrations/slack", FakeResponse::json(QJsonObject{}));
        await(provider.setConnected(QStringLiteral("slack"), true));
        QCOMPARE(provider.connectedCount(), 1);
        QCOMPARE(noticesOf(notices).last(), QStringLiteral("Slack connected successfully"));
        QCOMPARE(backend.requests("PATCH", "/api/v1/integrations/slack").last().json().toObject(),
                 (QJsonObject{{"is_connected", true}}));

        backend.on("GET", "/api/v1/integrations", missing());
        pastCache();
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.integrations().isEmpty());
        backend.on("GET", "/api/v1/integrations", FakeResponse::json(QJsonObject{{"detail", "x"}}, 400));
        pastCache();
        await(provider.load());
        QVERIFY(provider.error()->startsWith(QStringLiteral("Failed to load integrations: ApiError(400)")));
    }

private:
    // Past every cache lifetime of the client, so that the next read reaches the backend again.
    void pastCache() { m_fixture.clock().advance(std::chrono::seconds(3601)); }

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::deferred};
};

QTEST_GUILESS_MAIN(TestEnterpriseConsoleProviders)
#include "tst_enterprise_console_providers.moc"
