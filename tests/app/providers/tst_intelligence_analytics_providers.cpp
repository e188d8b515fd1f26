// The analyst holders over a fake backend: the ML records and the three sequential ML reads with
// their 409 state and runs; the analytics answers and the figures of its three tabs from them and
// the dashboard holder; campaigns and actors with their list states, filters and dates.
#include "models/api/ml_models.h"
#include "providers/analytics_provider.h"
#include "providers/campaigns_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/ml_analysis_provider.h"
#include "providers/threat_actors_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

FakeResponse failure(int status, const char *message)
{
    return FakeResponse::json(QJsonObject{{"message", QString::fromLatin1(message)}}, status);
}

// The paths in the order they were asked for, repeats of one path (retries) folded.
QStringList pathOrder(const kav::test::FakeBackend &backend)
{
    QStringList paths;
    for (const auto &request : backend.requests())
        if (paths.isEmpty() || paths.last() != request.path)
            paths << request.path;
    return paths;
}

const QString kModels = QStringLiteral("/api/v1/ml/models");
const QString kAnomalies = QStringLiteral("/api/v1/ml/anomalies");
const QString kInsights = QStringLiteral("/api/v1/ml/insights");

QStringList names(const QList<Campaign> &campaigns)
{
    QStringList list;
    for (const Campaign &c : campaigns)
        list << c.name;
    return list;
}

QStringList names(const QList<ThreatActor> &actors)
{
    QStringList list;
    for (const ThreatActor &a : actors)
        list << a.name;
    return list;
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestIntelligenceAnalyticsProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    // --- ML records

    void readsModels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("accuracy");
        QTest::addColumn<qint64>("trainingSize");
        QTest::addColumn<bool>("trained");
        QTest::addColumn<QStringList>("features");
        QTest::newRow("empty") << QByteArray("{}") << "Unknown Model" << false << "n/a" << qint64(0) << false
                               << QStringList();
        QTest::newRow("full") << QByteArray(R"({"name":"iforest","status":"ready","accuracy":0.999,
                                  "training_size":1200.9,"trained_at":"2026-01-01T00:00:00Z",
                                  "feature_names":["entropy",3,"age",null]})")
                              << "iforest" << true << "99%" << qint64(1200) << true
                              << QStringList{"entropy", "age"};
        QTest::newRow("case counts for ready")
            << QByteArray(R"({"status":"Ready","accuracy":0.876})") << "Unknown Model" << false << "87%"
            << qint64(0) << false << QStringList();
        QTest::newRow("epoch is never trained")
            << QByteArray(R"({"trained_at":"1970-01-01T00:00:00Z"})") << "Unknown Model" << false << "n/a"
            << qint64(0) << false << QStringList();
        QTest::newRow("unparsable time")
            << QByteArray(R"({"trained_at":"last week","name":null})") << "Unknown Model" << false << "n/a"
            << qint64(0) << false << QStringList();
    }
    void readsModels()
    {
        QFETCH(QString, name);
        QFETCH(bool, ready);
        QFETCH(QString, accuracy);
        QFETCH(qint64, trainingSize);
        QFETCH(bool, trained);
        QFETCH(QStringList, features);
        QFETCH(QByteArray, json);
        const MLModel model = MLModel::fromJson(parse(json));
        QCOMPARE(model.name, name);
        QCOMPARE(model.isReady(), ready);
        QCOMPARE(fractionPercent(model.accuracy), accuracy);
        QCOMPARE(model.trainingSize, trainingSize);
        QCOMPARE(model.trainedAt.has_value(), trained);
        QCOMPARE(model.featureNames, features);
        QCOMPARE(MLModel::fromJson(model.toJson()), model);
    }

    void describesAnomalies_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("score");
        QTest::addColumn<bool>("timed");
        QTest::newRow("contributors") << QByteArray(R"({"contributors":["ttl",1,"asn"],"type":"domain",
                                            "method":"iforest","model":"other","anomaly_score":0.5})")
                                      << "Contributing features: ttl, asn"
                                      << "iforest"
                                      << "50%" << false;
        QTest::newRow("type") << QByteArray(R"({"type":"domain","model":"zscore","score":0.91,
                                  "detected_at":"2026-01-01T10:00:00Z"})")
                              << "Anomalous domain indicator flagged by the model"
                              << "zscore"
                              << "91%" << true;
        QTest::newRow("nothing") << QByteArray("{}") << "Indicator flagged as anomalous by the model"
                                 << "unknown"
                                 << "n/a" << false;
    }
    void describesAnomalies()
    {
        QFETCH(QString, description);
        QFETCH(QString, model);
        QFETCH(QString, score);
        QFETCH(bool, timed);
        QFETCH(QByteArray, json);
        const AnomalyDetection anomaly = AnomalyDetection::fromJson(parse(json));
        QCOMPARE(anomaly.description(), description);
        QCOMPARE(anomaly.model, model);
        QCOMPARE(fractionPercent(anomaly.score), score);
        QCOMPARE(anomaly.detectedAt.has_value(), timed);
        QCOMPARE(AnomalyDetection::fromJson(anomaly.toJson()), anomaly);
    }

    void wrongKindsFailTheirList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("model name") << QByteArray(R"([{"name":"a"},{"name":7}])");
        QTest::newRow("feature names") << QByteArray(R"([{"feature_names":"entropy"}])");
        QTest::newRow("not an object") << QByteArray(R"([{"name":"a"},"b"])");
        QTest::newRow("indicator id") << QByteArray(R"([{"indicator_id":12}])");
    }
    void wrongKindsFailTheirList()
    {
        QFETCH(QByteArray, json);
        const QJsonArray items = QJsonDocument::fromJson(json).array();
        const bool anomalyKey = json.contains("indicator_id");
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 anomalyKey ? void(anomaliesFromJson(items)) : void(mlModelsFromJson(items)));
    }

    void insightLooks_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("critical") << "CRITICAL" << QColor(0xE0354A) << "danger_triangle";
        QTest::newRow("high") << "high" << QColor(0xFF5C6C) << "danger_triangle";
        QTest::newRow("warning") << "Warning" << QColor(0xFF3DA6) << "graph_up";
        QTest::newRow("other") << "info" << QColor(0x9A9CA6) << "chart";
    }
    void insightLooks()
    {
        QFETCH(QString, severity);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        MLInsight insight;
        insight.severity = severity;
        QCOMPARE(insight.color(), colour);
        QCOMPARE(insight.icon(), icon);
    }

    // --- ML loads

    void loadsOneAfterAnotherAndGathersFailures_data()
    {
        QTest::addColumn<int>("modelsStatus");
        QTest::addColumn<int>("anomaliesStatus");
        QTest::addColumn<int>("insightsStatus");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("notTrained");
        QTest::newRow("all good") << 200 << 200 << 200 << QString() << false;
        QTest::newRow("untrained is no error") << 200 << 409 << 200 << QString() << true;
        QTest::newRow("models fail") << 500 << 200 << 200
                                     << "Failed to load ML data — models: ApiError(500): boom" << false;
        QTest::newRow("two fail") << 200 << 400 << 404
                                  << "Failed to load ML data — anomalies: ApiError(400): boom; "
                                     "insights: ApiError(404): boom"
                                  << false;
    }
    void loadsOneAfterAnotherAndGathersFailures()
    {
        QFETCH(int, modelsStatus);
        QFETCH(int, anomaliesStatus);
        QFETCH(int, insightsStatus);
        QFETCH(QString, error);
        QFETCH(bool, notTrained);
        const auto answer = [](int status, const char *key, QJsonArray list) {
            if (status == 409)
                return failure(409, "The anomaly model is not trained yet");
            return status == 200 ? FakeResponse::json(QJsonObject{{key, list}}) : failure(status, "boom");
        };
        m_env.backend().on(
            "GET", kModels,
            answer(modelsStatus, "models",
                   {QJsonObject{{"name", "a"}, {"status", "ready"}}, QJsonObject{{"name", "b"}}}));
        m_env.backend().on("GET", kAnomalies,
                           answer(anomaliesStatus, "anomalies", {QJsonObject{{"value", "x.test"}}}));
        m_env.backend().on("GET", kInsights,
                           answer(insightsStatus, "insights", {QJsonObject{{"title", "t"}}}));
        MlAnalysisProvider provider;
        QVERIFY(!provider.hasLoaded());
        await(provider.loadData());
        QCOMPARE(pathOrder(m_env.backend()), (QStringList{kModels, kAnomalies, kInsights}));
        QCOMPARE(provider.error().value_or(QString()), error);
        QCOMPARE(provider.modelsNotTrained(), notTrained);
        QCOMPARE(provider.models().size(), modelsStatus == 200 ? 2 : 0);
        QCOMPARE(provider.readyModelCount(), modelsStatus == 200 ? 1 : 0);
        QCOMPARE(provider.anomalies().size(), anomaliesStatus == 200 ? 1 : 0);
        QCOMPARE(provider.insights().size(), insightsStatus == 200 ? 1 : 0);
        if (notTrained)
            QCOMPARE(provider.notTrainedMessage().value_or(QString()),
                     QStringLiteral("The anomaly model is not trained yet"));
        QVERIFY(!provider.isLoading() && provider.hasLoaded());
    }

    void runsTellWhatTheyFound_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("shown");
        const QJsonObject one{{"value", "a"}};
        QTest::newRow("none") << FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{}}})
                              << int(MlAnalysisProvider::RunOutcome::found)
                              << "Analysis complete — no anomalies detected" << 0;
        QTest::newRow("one") << FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{one}}})
                             << int(MlAnalysisProvider::RunOutcome::found)
                             << "Analysis complete — 1 anomaly detected" << 1;
        QTest::newRow("two") << FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{one, one}}})
                             << int(MlAnalysisProvider::RunOutcome::found)
                             << "Analysis complete — 2 anomalies detected" << 2;
        QTest::newRow("untrained") << failure(409, "untrained")
                                   << int(MlAnalysisProvider::RunOutcome::notTrained) << QString() << 3;
        QTest::newRow("failed, earlier list kept")
            << failure(503, "down") << int(MlAnalysisProvider::RunOutcome::failed)
            << "Analysis failed: ApiError(503): down" << 3;
        QTest::newRow("malformed record, earlier list kept")
            << FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{one, 5}}})
            << int(MlAnalysisProvider::RunOutcome::failed)
            << "Analysis failed: [1]: expected an object, got number" << 3;
    }
    void runsTellWhatTheyFound()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, shown);
        MlAnalysisProvider provider;
        const QJsonObject earlier{{"value", "earlier"}};
        m_env.backend().onSequence(
            "GET", kAnomalies,
            {FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{earlier, earlier, earlier}}}), answer});
        QCOMPARE(await(provider.runAnalysis()).kind, MlAnalysisProvider::RunOutcome::found);
        // The cache would answer the second run from the first: let its lifetime pass.
        m_env.clock().advance(std::chrono::seconds(301));
        const MlAnalysisProvider::RunOutcome outcome = await(provider.runAnalysis());
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.message(), message);
        QCOMPARE(provider.anomalies().size(), shown);
        QCOMPARE(provider.modelsNotTrained(), outcome.kind == MlAnalysisProvider::RunOutcome::notTrained);
        QVERIFY(!provider.isAnalyzing());
    }

    void secondRunWhileOneIsInFlightIsSkipped()
    {
        m_env.backend().on("GET", kAnomalies,
                           FakeResponse::json(QJsonObject{{"anomalies", QJsonArray{}}})
                               .after(std::chrono::milliseconds(200)));
        MlAnalysisProvider provider;
        auto first = provider.runAnalysis();
        QVERIFY(provider.isAnalyzing());
        QCOMPARE(await(provider.runAnalysis()).kind, MlAnalysisProvider::RunOutcome::skipped);
        QCOMPARE(await(first).kind, MlAnalysisProvider::RunOutcome::found);
        QCOMPARE(m_env.backend().count("GET", kAnomalies), 1);
    }

    // --- analytics

    void loadsTheFourAnswersInOrder()
    {
        const QString paths[] = {"/api/v1/analytics/threats", "/api/v1/analytics/alerts",
                                 "/api/v1/analytics/geo", "/api/v1/analytics/detections"};
        m_env.backend().on("GET", paths[0], FakeResponse::json(QJsonObject{{"summary", QJsonObject{}}}));
        m_env.backend().on("GET", paths[1], failure(500, "alerts down"));
        m_env.backend().on("GET", paths[2], failure(404, "no geo"));
        m_env.backend().on("GET", paths[3], FakeResponse::json(QJsonObject{{"detection_rate", 0.5}}));
        AnalyticsProvider provider;
        await(provider.setTimeRange(QStringLiteral("30d")));
        QCOMPARE(pathOrder(m_env.backend()), QStringList(std::begin(paths), std::end(paths)));
        for (const auto &request : m_env.backend().requests())
            QCOMPARE(request.queryItem(QStringLiteral("period")), QStringLiteral("30d"));
        QCOMPARE(provider.error().value_or(QString()),
                 QStringLiteral("Failed to load analytics — alerts: ApiError(500): alerts down; "
                                "geo: ApiError(404): no geo"));
        QVERIFY(provider.threatAnalytics() && provider.detectionMetrics());
        QVERIFY(!provider.alertMetrics() && !provider.geoDistribution());
        QVERIFY(!provider.isLoading());
    }

    void overviewFigures_data()
    {
        QTest::addColumn<QByteArray>("threats");
        QTest::addColumn<QByteArray>("alerts");
        QTest::addColumn<QByteArray>("geo");
        QTest::addColumn<QByteArray>("detections");
        QTest::addColumn<QStringList>("metrics"); // "label=value"
        QTest::addColumn<QStringList>("quality"); // values
        QTest::addColumn<QStringList>("mix");     // percent texts
        QTest::addColumn<QStringList>("origins"); // "label=percent"
        QTest::newRow("no answers, no statistics")
            << QByteArray() << QByteArray() << QByteArray() << QByteArray()
            << QStringList{"Total Indicators=0", "Threats Blocked=0", "URLs Checked=0", "Phone/SMS=0"}
            << QStringList{"n/a", "n/a", "n/a"} << QStringList{"0%", "0%", "0%", "0%", "100%"}
            << QStringList();
        QTest::newRow("answers")
            << QByteArray(R"({"summary":{"total_indicators":12345,"blocked_domains":3},
                   "by_type":[{"category":"phish_domain","count":4000},{"category":"SHA256","count":1234.5},
                              {"category":"Domain","count":100},{"category":"zip","count":20},
                              {"category":"other","count":7000}]})")
            << QByteArray(R"({"total_alerts":1500,"mtta_minutes":12.5})")
            << QByteArray(
                   R"({"countries":[{"country_name":"Germany","count":50},{"country_code":"US","count":30},
                   {"count":10},{"country_name":"France","count":5},{"country_name":"Spain","count":5}]})")
            << QByteArray(R"({"detection_rate":0.9234,"false_positive_rate":0.015})")
            << QStringList{"Total Indicators=12,345", "Threats Blocked=3",
                           "URLs Checked=0",          "Phone/SMS=0",
                           "Total Alerts=1,500",      "Open=0"}
            << QStringList{"92.3%", "1.5%", "13m"} << QStringList{"32%", "9%", "0%", "0%", "56%"}
            << QStringList{"Germany=50%", "US=30%", "Unknown=10%"};
        QTest::newRow("rates too large to scale, wrong kinds")
            << QByteArray(R"({"summary":[],"by_type":{"category":"url"}})")
            << QByteArray(R"({"total_alerts":"12","mtta_minutes":true})")
            << QByteArray(R"({"countries":"none"})")
            << QByteArray(R"({"detection_rate":1e307,"false_positive_rate":"0.1"})")
            << QStringList{"Total Indicators=0", "Threats Blocked=0", "URLs Checked=0", "Phone/SMS=0"}
            << QStringList{"n/a", "n/a", "n/a"} << QStringList{"0%", "0%", "0%", "0%", "100%"}
            << QStringList();
        QTest::newRow("total 0 makes each count its own share")
            << QByteArray(R"({"summary":{"total_indicators":0},"by_type":[{"category":"url","count":3}]})")
            << QByteArray() << QByteArray(R"({"countries":[]})") << QByteArray()
            << QStringList{"Total Indicators=0", "Threats Blocked=0", "URLs Checked=0", "Phone/SMS=0"}
            << QStringList{"n/a", "n/a", "n/a"} << QStringList{"300%", "0%", "0%", "0%", "0%"}
            << QStringList();
    }
    void overviewFigures()
    {
        QFETCH(QByteArray, threats);
        QFETCH(QByteArray, alerts);
        QFETCH(QByteArray, geo);
        QFETCH(QByteArray, detections);
        QFETCH(QStringList, metrics);
        QFETCH(QStringList, quality);
        QFETCH(QStringList, mix);
        QFETCH(QStringList, origins);
        const auto route = [this](const char *path, const QByteArray &body) {
            m_env.backend().on("GET", QString::fromLatin1(path),
                               body.isEmpty() ? failure(500, "x") : kav::test::rawJson(body));
        };
        route("/api/v1/analytics/threats", threats);
        route("/api/v1/analytics/alerts", alerts);
        route("/api/v1/analytics/geo", geo);
        route("/api/v1/analytics/detections", detections);
        AnalyticsProvider provider;
        await(provider.loadAnalytics());
        DashboardProvider dashboard;
        const OverviewFigures figures = provider.overview(dashboard, QDateTime::currentDateTime());
        QStringList shownMetrics, shownQuality, shownMix, shownOrigins;
        for (const MetricFigure &m : figures.metrics)
            shownMetrics << m.label + u'=' + m.value;
        for (const MetricFigure &m : figures.quality)
            shownQuality << m.value;
        for (const ShareFigure &s : figures.threatMix)
            shownMix << s.percentText();
        for (const ShareFigure &s : figures.origins)
            shownOrigins << s.label + u'=' + s.percentText();
        QCOMPARE(shownMetrics, metrics);
        QCOMPARE(shownQuality, quality);
        QCOMPARE(shownMix, mix);
        QCOMPARE(shownOrigins, origins);
        QCOMPARE(figures.quality.first().colour.ink,
                 quality.first() == QLatin1String("n/a") ? FigureInk::muted : FigureInk::accent);
    }

    void figuresFromTheDashboard_data()
    {
        QTest::addColumn<QJsonObject>("stats");
        QTest::addColumn<QJsonObject>("summary");
        QTest::addColumn<QString>("header");           // active count
        QTest::addColumn<QStringList>("distribution"); // percents
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("quickStats");
        QTest::addColumn<QStringList>("modules"); // subtitles
        const QString poor = QStringLiteral("Protection needs improvement. Enable more features.");
        const QStringList allOff{"Enable for URL scanning", "Enable for SMS protection",
                                 "Enable for app analysis", "Enable for network protection",
                                 "Enable for encrypted connection"};
        QTest::newRow("nothing held")
            << QJsonObject() << QJsonObject() << "0" << QStringList{"0", "0", "0", "100"} << 0 << poor
            << QStringList{"0", "0", "0", "0%"} << allOff;
        QTest::newRow("shares above 100")
            << QJsonObject{{"total_indicators", 1200},
                           {"active_indicators", 10},
                           {"indicators_by_type", QJsonObject{{"url", 25}}}}
            << QJsonObject{{"protection",
                            QJsonObject{{"score", 79.5},
                                        {"features", QJsonObject{{"web", QJsonObject{{"enabled", true}}}}}}},
                           {"threats", QJsonObject{{"high_severity", 4}}},
                           {"activity",
                            QJsonObject{{"threats_detected_today", 2}, {"threats_detected_week", 9}}}}
            << "10" << QStringList{"250", "0", "0", "0"} << 80
            << "Excellent protection! Your device is well secured." << QStringList{"11", "1,190", "4", "80%"}
            << QStringList{"25 URLs monitored", "Enable for SMS protection", "Enable for app analysis",
                           "Enable for network protection", "Enable for encrypted connection"};
        // No total with three active: "Safe" is no count below zero.
        QTest::newRow("thirds") << QJsonObject{{"active_indicators", 3},
                                               {"indicators_by_type",
                                                QJsonObject{{"url", 1}, {"domain", 1}, {"ipv6", 1}}}}
                                << QJsonObject{{"protection", QJsonObject{{"score", 49.5}}}} << "3"
                                << QStringList{"33", "33", "33", "1"} << 50
                                << "Good protection. Some improvements recommended."
                                << QStringList{"0", "0", "0", "50%"} << allOff;
    }
    void figuresFromTheDashboard()
    {
        QFETCH(QJsonObject, stats);
        QFETCH(QJsonObject, summary);
        QFETCH(QString, header);
        QFETCH(QStringList, distribution);
        QFETCH(int, score);
        QFETCH(QString, message);
        QFETCH(QStringList, quickStats);
        QFETCH(QStringList, modules);
        const auto answer = [](const QJsonObject &body) {
            return body.isEmpty() ? failure(500, "x") : FakeResponse::json(body);
        };
        m_env.backend().on("GET", QStringLiteral("/api/v1/stats"), answer(stats));
        m_env.backend().on("GET", QStringLiteral("/api/v1/stats/dashboard"), answer(summary));
        m_env.backend().on("GET", QStringLiteral("/api/v1/stats/protection"), failure(500, "x"));
        DashboardProvider dashboard;
        await(dashboard.refresh());
        const ThreatsFigures threats = AnalyticsProvider::threats(dashboard);
        QCOMPARE(QString::number(threats.active), header);
        QStringList shares;
        for (const auto &[label, percent] : threats.distribution)
            shares << QString::number(percent);
        QCOMPARE(shares, distribution);
        const ProtectionFigures protection = AnalyticsProvider::protection(dashboard);
        QCOMPARE(protection.score, score);
        QCOMPARE(protection.message, message);
        QStringList quick, subtitles;
        for (const MetricFigure &stat : protection.quickStats)
            quick << stat.value;
        for (const ModuleFigure &module : protection.modules)
            subtitles << module.subtitle;
        QCOMPARE(quick, quickStats);
        QCOMPARE(subtitles, modules);
    }

    void reportAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("queued") << FakeResponse::json(QJsonObject{{"id", "rep-1"}, {"status", "queued"}})
                                << true << "Report queued — rep-1";
        QTest::newRow("bare") << FakeResponse::json(QJsonObject{{"id", ""}}) << true << "Report unknown";
        QTest::newRow("failed") << failure(500, "nope") << false
                                << "Report generation failed: ApiError(500): nope";
    }
    void reportAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        m_env.backend().on("POST", QStringLiteral("/api/v1/analytics/reports"), answer);
        AnalyticsProvider provider;
        const auto [succeeded, shown] =
            await(provider.createReport(QStringLiteral("source_health"), QStringLiteral("csv")));
        QCOMPARE(succeeded, ok);
        QCOMPARE(shown, text);
        const QJsonObject sent = m_env.backend().requests().first().json().toObject();
        QCOMPARE(sent, (QJsonObject{{"report_type", "source_health"}, {"format", "csv"}, {"period", "7d"}}));
    }

    void activityMixesAlertsThenEvents()
    {
        QJsonArray alerts;
        for (int i = 0; i < 6; ++i)
            alerts.append(QJsonObject{{"id", QString::number(i)},
                                      {"title", QStringLiteral("Alert %1").arg(i)},
                                      {"category", i == 0 ? "SMS" : "app"},
                                      {"severity", "critical"}});
        m_env.backend().on("GET", QStringLiteral("/api/v1/stats/dashboard"),
                           FakeResponse::json(QJsonObject{{"recent_alerts", alerts}}));
        DashboardProvider dashboard;
        await(dashboard.refresh());
        AnalyticsProvider provider;
        const OverviewFigures figures = provider.overview(dashboard, QDateTime::currentDateTime());
        QCOMPARE(figures.activity.size(), 4);
        QCOMPARE(figures.activity.first().title, QStringLiteral("Alert 0"));
        QCOMPARE(figures.activity.first().icon, QStringLiteral("chat_dots"));
        QCOMPARE(figures.activity.at(1).icon, QStringLiteral("smartphone"));
        QCOMPARE(figures.activity.first().colour, QColor(0xE0354A));
    }

    // --- campaigns

    void campaignListStates_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("critical");
        QTest::addColumn<QList<qint64>>("stats");
        const QJsonArray items{
            QJsonObject{{"name", "A"}, {"is_active", true}, {"severity", "critical"}, {"indicator_count", 4}},
            QJsonObject{{"name", "B"}, {"is_active", true}, {"severity", "high"}, {"indicator_count", 2.7}},
            QJsonObject{{"name", "C"}, {"severity", "critical"}}};
        QTest::newRow("filled") << FakeResponse::json(QJsonObject{{"data", items}}) << QString()
                                << QStringList{"A", "B"} << QStringList{"A", "C"}
                                << QList<qint64>{3, 2, 2, 1, 6};
        QTest::newRow("empty") << FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}) << QString()
                               << QStringList() << QStringList() << QList<qint64>{0, 0, 0, 0, 0};
        QTest::newRow("failed") << failure(404, "gone") << "Failed to load campaigns: ApiError(404): gone"
                                << QStringList() << QStringList() << QList<qint64>{0, 0, 0, 0, 0};
        QTest::newRow("no list")
            << FakeResponse::json(QJsonObject{{"items", items}})
            << "Failed to load campaigns: Unexpected list response: missing \"data\" array" << QStringList()
            << QStringList() << QList<qint64>{0, 0, 0, 0, 0};
    }
    void campaignListStates()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        QFETCH(QStringList, active);
        QFETCH(QStringList, critical);
        QFETCH(QList<qint64>, stats);
        m_env.backend().on("GET", QStringLiteral("/api/v1/campaigns"), answer);
        CampaignsProvider provider;
        QVERIFY(provider.isLoading());
        await(provider.load());
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.error().value_or(QString()), error);
        QCOMPARE(names(provider.activeCampaigns()), active);
        QCOMPARE(names(provider.criticalCampaigns()), critical);
        const CampaignStats counted = provider.stats();
        QCOMPARE((QList<qint64>{counted.total, counted.active, counted.critical, counted.high,
                                counted.indicators}),
                 stats);
    }

    void campaignToggleAsksForInactiveToo()
    {
        m_env.backend().on(
            "GET", QStringLiteral("/api/v1/campaigns"),
            FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"name", "Off"}}}}}));
        CampaignsProvider provider;
        await(provider.load());
        await(provider.toggleActiveOnly());
        const auto requests = m_env.backend().requests();
        QCOMPARE(requests.first().queryItem(QStringLiteral("active")), QStringLiteral("true"));
        QCOMPARE(requests.last().queryItem(QStringLiteral("active")), QStringLiteral("false"));
        QVERIFY(provider.activeCampaigns().isEmpty());
        QCOMPARE(provider.campaigns().size(), 1);
    }

    void campaignDates_data()
    {
        QTest::addColumn<int>("daysBack");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << 0 << "Today";
        QTest::newRow("ahead") << -3 << "Today";
        QTest::newRow("yesterday") << 1 << "Yesterday";
        QTest::newRow("days") << 6 << "6 days ago";
        QTest::newRow("one week") << 7 << "1 weeks ago";
        QTest::newRow("thirteen days") << 13 << "1 weeks ago";
        QTest::newRow("weeks") << 29 << "4 weeks ago";
        QTest::newRow("date") << 30 << "3/5/2024";
    }
    void campaignDates()
    {
        QFETCH(int, daysBack);
        QFETCH(QString, text);
        const QDateTime date(QDate(2024, 3, 5), QTime(9, 0));
        const QDateTime now = date.addDays(daysBack).addSecs(3600);
        QCOMPARE(CampaignsProvider::formatDate(date, now), text);
    }

    // --- actors

    void actorFilters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("all") << "All"
                             << "" << QStringList{"Fancy Bear", "Lazarus", "Insider One", "Nobody"};
        QTest::newRow("APT is insiders") << "APT"
                                         << "" << QStringList{"Insider One"};
        QTest::newRow("alias, spaces and case") << "All"
                                                << "  HIDDEN " << QStringList{"Lazarus"};
        QTest::newRow("category narrows the search") << "Nation-State"
                                                     << "hidden" << QStringList();
        QTest::newRow("name") << "Nation-State"
                              << "bear" << QStringList{"Fancy Bear"};
    }
    void actorFilters()
    {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QStringList, visible);
        const QJsonArray items{
            QJsonObject{{"name", "Fancy Bear"}, {"type", "nation_state"}, {"aliases", QJsonArray{"APT28"}}},
            QJsonObject{
                {"name", "Lazarus"}, {"type", "criminal_group"}, {"aliases", QJsonArray{"Hidden Cobra"}}},
            QJsonObject{{"name", "Insider One"}, {"type", "insider"}},
            QJsonObject{{"name", "Nobody"}, {"type", "unknown"}}};
        m_env.backend().on("GET", QStringLiteral("/api/v1/actors"),
                           FakeResponse::json(QJsonObject{{"data", items}}));
        ThreatActorsProvider provider;
        await(provider.load());
        provider.setCategory(category);
        provider.setSearchQuery(query);
        QCOMPARE(names(provider.visibleActors()), visible);
    }

    void actorFailureKeepsTheListAndTheFilters()
    {
        m_env.backend().onSequence(
            "GET", QStringLiteral("/api/v1/actors"),
            {FakeResponse::json(QJsonObject{
                 {"data", QJsonArray{QJsonObject{{"name", "Sandworm"}, {"type", "nation_state"}}}}}),
             failure(400, "refused"), FakeResponse::json(QJsonObject{{"data", QJsonArray{}}})});
        ThreatActorsProvider provider;
        await(provider.load());
        provider.setCategory(QStringLiteral("Nation-State"));
        provider.setSearchQuery(QStringLiteral("sand"));
        m_env.clock().advance(std::chrono::seconds(301));
        await(provider.load());
        QCOMPARE(provider.error().value_or(QString()),
                 QStringLiteral("Failed to load threat actors. Please try again."));
        QCOMPARE(provider.actors().size(), 1);
        m_env.clock().advance(std::chrono::seconds(301));
        await(provider.load());
        QVERIFY(!provider.error());
        QVERIFY(provider.actors().isEmpty());
        QCOMPARE(provider.category(), QStringLiteral("Nation-State"));
        QCOMPARE(provider.searchQuery(), QStringLiteral("sand"));
        QCOMPARE(ThreatActorsProvider::formatMonthYear(QDateTime(QDate(2021, 3, 17), QTime(0, 0))),
                 QStringLiteral("3/2021"));
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
};

QTEST_GUILESS_MAIN(TestIntelligenceAnalyticsProviders)
#include "tst_intelligence_analytics_providers.moc"
