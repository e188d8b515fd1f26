// The correlation, graph, ML and analytics endpoints against the fake backend: requests, answers,
// cache lifetimes, the "BAD_RESPONSE" errors and the untrained-models error.
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::FakeResponse;
using Fixture = kav::test::EndpointFixture;

namespace {

QString summary(const QJsonArray &items)
{
    QStringList ids;
    for (const QJsonValue &item : items)
        ids << item.toObject().value(QStringLiteral("id")).toString();
    return ids.join(u',');
}

QString summary(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Each method called once; the result reduced to a short summary.
const QHash<QString, std::function<QString(KavandorApiClient &)>> &methods()
{
    static const QHash<QString, std::function<QString(KavandorApiClient &)>> table{
        {"getCorrelations", [](KavandorApiClient &c) { return summary(await(c.getCorrelations())); }},
        {"runCorrelation", [](KavandorApiClient &c) { return summary(await(c.runCorrelation())); }},
        {"getGraphNodes", [](KavandorApiClient &c) { return summary(await(c.getGraphNodes())); }},
        {"getGraphNodes query",
         [](KavandorApiClient &c) { return summary(await(c.getGraphNodes(QStringLiteral("evil & co")))); }},
        {"getGraphNodes empty query",
         [](KavandorApiClient &c) { return summary(await(c.getGraphNodes(QString()))); }},
        {"getGraphRelations",
         [](KavandorApiClient &c) { return QString::number(await(c.getGraphRelations()).size()); }},
        {"getMLModels", [](KavandorApiClient &c) { return QString::number(await(c.getMLModels()).size()); }},
        {"getAnomalies", [](KavandorApiClient &c) { return summary(await(c.getAnomalies())); }},
        {"getMLInsights", [](KavandorApiClient &c) { return summary(await(c.getMLInsights())); }},
        {"getDetectionMetrics",
         [](KavandorApiClient &c) { return summary(await(c.getDetectionMetrics(QStringLiteral("7d")))); }},
        {"getGeoDistribution",
         [](KavandorApiClient &c) { return summary(await(c.getGeoDistribution(QStringLiteral("24h")))); }},
        {"getAlertMetrics",
         [](KavandorApiClient &c) { return summary(await(c.getAlertMetrics(QStringLiteral("30d")))); }},
        {"getThreatAnalytics",
         [](KavandorApiClient &c) { return summary(await(c.getThreatAnalytics(QStringLiteral("90d")))); }},
        {"createAnalyticsReport",
         [](KavandorApiClient &c) {
             const AnalyticsReportRequest request{.format = QStringLiteral("json"),
                                                  .period = QStringLiteral("7d"),
                                                  .reportType = QStringLiteral("threat_landscape")};
             return summary(await(c.createAnalyticsReport(request)));
         }},
    };
    return table;
}

} // namespace

class TestAnalyticsEndpoints : public QObject {
    Q_OBJECT

    Fixture f{Fixture::deferred};

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void request_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("answerSample"); // empty: an empty 204 answer
        QTest::addColumn<QString>("result");

        const QByteArray get("GET"), post("POST");
        const QString metrics =
            QStringLiteral(R"({"by_day":[{"count":60,"date":"2025-12-31"}],"period":"7d","total":412})");
        QTest::newRow("getCorrelations") << "getCorrelations" << get << "/api/v1/correlation"
                                         << "" << QByteArray() << "analytics/correlations.json"
                                         << "cor-1,cor-2";
        QTest::newRow("runCorrelation")
            << "runCorrelation" << post << "/api/v1/correlation/run"
            << "" << QByteArray() << "analytics/correlation_run.json"
            << R"({"correlations":[{"id":"cor-3"}],"duration_ms":1200,"status":"completed"})";
        QTest::newRow("getGraphNodes") << "getGraphNodes" << get << "/api/v1/graph/nodes"
                                       << "" << QByteArray() << "analytics/graph_nodes.json"
                                       << "n-1,n-2";
        QTest::newRow("getGraphNodes query")
            << "getGraphNodes query" << get << "/api/v1/graph/nodes"
            << "query=evil%20%26%20co" << QByteArray() << "analytics/graph_nodes.json"
            << "n-1,n-2";
        QTest::newRow("getGraphNodes empty query")
            << "getGraphNodes empty query" << get << "/api/v1/graph/nodes"
            << "query=" << QByteArray() << "analytics/graph_nodes.json"
            << "n-1,n-2";
        QTest::newRow("getGraphRelations") << "getGraphRelations" << get << "/api/v1/graph/relations"
                                           << "" << QByteArray() << "analytics/graph_relations.json"
                                           << "1";
        QTest::newRow("getMLModels") << "getMLModels" << get << "/api/v1/ml/models"
                                     << "" << QByteArray() << "analytics/ml_models.json"
                                     << "1";
        QTest::newRow("getAnomalies") << "getAnomalies" << get << "/api/v1/ml/anomalies"
                                      << "" << QByteArray() << "analytics/anomalies.json"
                                      << "an-1";
        QTest::newRow("getMLInsights") << "getMLInsights" << get << "/api/v1/ml/insights"
                                       << "" << QByteArray() << "analytics/insights.json"
                                       << "in-1";
        QTest::newRow("getDetectionMetrics")
            << "getDetectionMetrics" << get << "/api/v1/analytics/detections"
            << "period=7d" << QByteArray() << "analytics/detection_metrics.json" << metrics;
        QTest::newRow("getGeoDistribution") << "getGeoDistribution" << get << "/api/v1/analytics/geo"
                                            << "period=24h" << QByteArray() << ""
                                            << "{}";
        QTest::newRow("getAlertMetrics")
            << "getAlertMetrics" << get << "/api/v1/analytics/alerts"
            << "period=30d" << QByteArray() << "analytics/detection_metrics.json" << metrics;
        QTest::newRow("getThreatAnalytics")
            << "getThreatAnalytics" << get << "/api/v1/analytics/threats"
            << "period=90d" << QByteArray() << "analytics/detection_metrics.json" << metrics;
        QTest::newRow("createAnalyticsReport")
            << "createAnalyticsReport" << post << "/api/v1/analytics/reports"
            << "" << QByteArray(R"({"report_type": "threat_landscape", "format": "json", "period": "7d"})")
            << "analytics/report_created.json"
            << R"({"id":"rep-1","status":"queued"})";
    }

    void request()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, answerSample);
        QFETCH(QString, result);

        f.backend().on(verb, path,
                       answerSample.isEmpty() ? FakeResponse::empty()
                                              : FakeResponse::json(Fixture::sample(answerSample)));
        QCOMPARE(methods().value(method)(f.client()), result);

        QCOMPARE(f.backend().requests().size(), 1);
        kav::test::verifyRequest(f.onlyRequest(), verb, path, query, kav::test::parseJson(body));
    }

    void cacheLifetime_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("seconds");
        QTest::newRow("getCorrelations") << "getCorrelations"
                                         << "/api/v1/correlation" << 300;
        QTest::newRow("getGraphNodes") << "getGraphNodes"
                                       << "/api/v1/graph/nodes" << 300;
        QTest::newRow("getGraphRelations") << "getGraphRelations"
                                           << "/api/v1/graph/relations" << 300;
        QTest::newRow("getMLModels") << "getMLModels"
                                     << "/api/v1/ml/models" << 3600;
        QTest::newRow("getAnomalies") << "getAnomalies"
                                      << "/api/v1/ml/anomalies" << 300;
        QTest::newRow("getMLInsights") << "getMLInsights"
                                       << "/api/v1/ml/insights" << 300;
        QTest::newRow("getDetectionMetrics") << "getDetectionMetrics"
                                             << "/api/v1/analytics/detections" << 300;
        QTest::newRow("getThreatAnalytics") << "getThreatAnalytics"
                                            << "/api/v1/analytics/threats" << 300;
    }

    void cacheLifetime()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, seconds);
        const QJsonObject everything{{"correlations", QJsonArray{}}, {"nodes", QJsonArray{}},
                                     {"relations", QJsonArray{}},    {"models", QJsonArray{}},
                                     {"anomalies", QJsonArray{}},    {"insights", QJsonArray{}}};
        f.backend().on("GET", path, FakeResponse::json(everything));
        f.verifyCacheLifetime(path, seconds, [&] { methods().value(method)(f.client()); });
    }

    void correlationAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("expected"); // ids, or "BAD_RESPONSE"
        QTest::newRow("results only") << QByteArray(R"({"results": [{"id": "A"}, {"id": "B"}]})") << "A,B";
        QTest::newRow("null correlations fall back")
            << QByteArray(R"({"correlations": null, "results": [{"id": "A"}]})") << "A";
        QTest::newRow("correlations win")
            << QByteArray(R"({"correlations": [{"id": "C"}], "results": [{"id": "A"}]})") << "C";
        QTest::newRow("non-object elements pass unread")
            << QByteArray(R"({"correlations": [1, {"id": "C"}]})") << ",C";
        QTest::newRow("correlations not a list, no fallback")
            << QByteArray(R"({"correlations": {}, "results": [{"id": "A"}]})") << "BAD_RESPONSE";
        QTest::newRow("bare array") << QByteArray(R"([{"id": "A"}])") << "BAD_RESPONSE";
        QTest::newRow("neither") << QByteArray(R"({"items": []})") << "BAD_RESPONSE";
    }

    void correlationAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, expected);
        FakeResponse response;
        response.body = answer;
        f.backend().on("GET", QStringLiteral("/api/v1/correlation"), response);
        QString result;
        try {
            result = summary(await(f.client().getCorrelations()));
        } catch (const ApiError &error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Unexpected correlation list response: missing \"correlations\" list"));
            QVERIFY(!error.statusCode());
            result = error.code().value_or(QString());
        }
        QCOMPARE(result, expected);
    }

    void requiredLists_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("status"); // -1: none
        QTest::newRow("getGraphNodes") << "getGraphNodes"
                                       << "/api/v1/graph/nodes"
                                       << "Unexpected graph nodes response: missing \"nodes\" list" << -1;
        QTest::newRow("getGraphRelations")
            << "getGraphRelations"
            << "/api/v1/graph/relations"
            << "Unexpected graph relations response: missing \"relations\" list" << -1;
        QTest::newRow("getMLModels") << "getMLModels"
                                     << "/api/v1/ml/models"
                                     << "Unexpected ML models response: missing \"models\" list" << -1;
        QTest::newRow("getAnomalies") << "getAnomalies"
                                      << "/api/v1/ml/anomalies"
                                      << "Unexpected anomalies response: missing \"anomalies\" list" << -1;
        QTest::newRow("getMLInsights") << "getMLInsights"
                                       << "/api/v1/ml/insights"
                                       << "Unexpected ML insights response: missing \"insights\" list" << 200;
    }

    // A missing list is "BAD_RESPONSE"; an answer that is no object is a type error.
    void requiredLists()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(int, status);

        const QJsonObject nullLists{{"nodes", QJsonValue::Null},
                                    {"relations", QJsonValue::Null},
                                    {"models", QJsonValue::Null},
                                    {"anomalies", QJsonValue::Null},
                                    {"insights", QJsonValue::Null}};
        f.backend().on("GET", path, FakeResponse::json(nullLists));
        try {
            methods().value(method)(f.client());
            QFAIL("no error");
        } catch (const ApiError &error) {
            QCOMPARE(error.code(), std::optional<QString>(ApiError::BadResponse));
            QCOMPARE(error.message(), message);
            QCOMPARE(error.statusCode(), status < 0 ? std::nullopt : std::optional<int>(status));
        }

        f.clock().advance(24h); // past every cache lifetime
        f.backend().on("GET", path, FakeResponse::json(QJsonArray{}));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, methods().value(method)(f.client()));
    }

    void anomaliesWithoutTrainedModels()
    {
        const QString path = QStringLiteral("/api/v1/ml/anomalies");
        f.backend().on("GET", path,
                       FakeResponse::json(Fixture::sample("analytics/models_not_trained.json"), 409));
        const auto error = Fixture::errorOf<MlModelsNotTrainedError>(f.client().getAnomalies());
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(409));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("models_not_trained")));
        QCOMPARE(error->message(), QStringLiteral("No trained models available"));
        QCOMPARE(error->details()->value("required_samples").toInt(), 1000);
        QCOMPARE(error->toString(), QStringLiteral("ApiError(409): No trained models available"));

        // A 409 without a JSON body is still the untrained-models error.
        f.backend().on("GET", path, FakeResponse::text("conflict", 409));
        QVERIFY(Fixture::errorOf<MlModelsNotTrainedError>(f.client().getAnomalies()));

        // Any other status is a plain ApiError.
        f.backend().on("GET", path, FakeResponse::json(QJsonObject{{"message", "gone"}}, 404));
        try {
            await(f.client().getAnomalies());
            QFAIL("no error");
        } catch (const MlModelsNotTrainedError &) {
            QFAIL("404 taken for untrained models");
        } catch (const ApiError &plain) {
            QCOMPARE(plain.statusCode(), std::optional<int>(404));
            QCOMPARE(plain.message(), QStringLiteral("gone"));
        }

        // No other method treats 409 specially.
        f.backend().on("GET", QStringLiteral("/api/v1/ml/models"), FakeResponse::json(QJsonObject{}, 409));
        try {
            await(f.client().getMLModels());
            QFAIL("no error");
        } catch (const MlModelsNotTrainedError &) {
            QFAIL("409 of another method taken for untrained models");
        } catch (const ApiError &plain) {
            QCOMPARE(plain.statusCode(), std::optional<int>(409));
        }
    }

    void objectAnswers()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/correlation/run"), FakeResponse::empty());
        QCOMPARE(await(f.client().runCorrelation()), QJsonObject());
        f.backend().on("GET", QStringLiteral("/api/v1/analytics/alerts"), FakeResponse::json(QJsonArray{}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().getAlertMetrics(QStringLiteral("7d"))));
        f.backend().on("POST", QStringLiteral("/api/v1/analytics/reports"),
                       FakeResponse::json(QJsonValue(3)));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().createAnalyticsReport({})));
        // Writes are not cached.
        await(f.client().runCorrelation());
        QCOMPARE(f.backend().count("POST", QStringLiteral("/api/v1/correlation/run")), 2);
    }
};

QTEST_GUILESS_MAIN(TestAnalyticsEndpoints)
#include "tst_analytics_endpoints.moc"
