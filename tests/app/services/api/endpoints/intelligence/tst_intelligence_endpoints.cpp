// The threat-intelligence catalogue endpoints against the fake backend: requests, answers, cache
// lifetimes and answer shapes.
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

#include <functional>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;
using Fixture = kav::test::EndpointFixture;

namespace {

QStringList ids(const QJsonArray &items)
{
    QStringList result;
    for (const QJsonValue &item : items)
        result << item.toObject().value(QStringLiteral("id")).toString();
    return result;
}

template<typename T> QStringList ids(const QList<T> &items)
{
    QStringList result;
    for (const T &item : items)
        result << item.id;
    return result;
}

// Each method called once; the result reduced to a short summary.
const QHash<QString, std::function<QString(KavandorApiClient &)>> &methods()
{
    static const QHash<QString, std::function<QString(KavandorApiClient &)>> table{
        {"listIndicators",
         [](KavandorApiClient &c) { return ids(await(c.listIndicators()).data).join(u','); }},
        {"listIndicators filtered",
         [](KavandorApiClient &c) {
             const IndicatorQuery query{
                 .limit = 500, .type = IndicatorType::phoneNumber, .severity = SeverityLevel::critical};
             return ids(await(c.listIndicators(query)).data).join(u',');
         }},
        {"checkIndicators",
         [](KavandorApiClient &c) {
             const QList<IndicatorCheckRequest> requests{{QStringLiteral("evil.example")},
                                                         {QStringLiteral("example.org")}};
             QStringList verdicts;
             for (const IndicatorCheckResult &r : await(c.checkIndicators(requests)))
                 verdicts << QStringLiteral("%1=%2").arg(r.value).arg(r.isThreat);
             return verdicts.join(u',');
         }},
        {"listCampaigns active",
         [](KavandorApiClient &c) { return ids(await(c.listCampaigns(true)).data).join(u','); }},
        {"listCampaigns all",
         [](KavandorApiClient &c) { return ids(await(c.listCampaigns(false)).data).join(u','); }},
        {"listActors", [](KavandorApiClient &c) { return ids(await(c.listActors()).data).join(u','); }},
        {"getMitreTactics", [](KavandorApiClient &c) { return ids(await(c.getMitreTactics())).join(u','); }},
        {"getMitreTechniques",
         [](KavandorApiClient &c) { return ids(await(c.getMitreTechniques())).join(u','); }},
        {"getIntelSources", [](KavandorApiClient &c) { return ids(await(c.getIntelSources())).join(u','); }},
        {"createSource",
         [](KavandorApiClient &c) {
             const QJsonObject source{{"name", "Partner feed"},
                                      {"slug", "partner"},
                                      {"type", "feed"},
                                      {"url", "https://feeds.example/partner"}};
             return await(c.createSource(source)).value(QStringLiteral("id")).toString();
         }},
        {"updateSource",
         [](KavandorApiClient &c) {
             const QJsonObject changes{{"enabled", false}};
             return await(c.updateSource(QStringLiteral("community"), changes))
                 .value(QStringLiteral("id"))
                 .toString();
         }},
    };
    return table;
}

} // namespace

class TestIntelligenceEndpoints : public QObject {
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
        QTest::addColumn<QByteArray>("body"); // expected JSON body, empty for none
        QTest::addColumn<QString>("answerSample");
        QTest::addColumn<QString>("result");

        QTest::newRow("listIndicators")
            << "listIndicators" << QByteArray("GET") << "/api/v1/indicators"
            << "page=1&limit=100" << QByteArray() << "intelligence/indicators_page.json"
            << "ioc-1,ioc-2,ioc-3";
        QTest::newRow("listIndicators filtered")
            << "listIndicators filtered" << QByteArray("GET") << "/api/v1/indicators"
            << "page=1&limit=500&type=phone_number&severity=critical" << QByteArray()
            << "intelligence/indicators_page.json"
            << "ioc-1,ioc-2,ioc-3";
        QTest::newRow("checkIndicators")
            << "checkIndicators" << QByteArray("POST") << "/api/v1/indicators/check"
            << "" << QByteArray(R"({"indicators": [{"value": "evil.example"}, {"value": "example.org"}]})")
            << "intelligence/check_results.json"
            << "evil.example=1,example.org=0";
        QTest::newRow("listCampaigns active")
            << "listCampaigns active" << QByteArray("GET") << "/api/v1/campaigns"
            << "page=1&limit=50&active=true" << QByteArray() << "intelligence/campaigns_page.json"
            << "camp-1";
        QTest::newRow("listCampaigns all")
            << "listCampaigns all" << QByteArray("GET") << "/api/v1/campaigns"
            << "page=1&limit=50&active=false" << QByteArray() << "intelligence/campaigns_page.json"
            << "camp-1";
        QTest::newRow("listActors") << "listActors" << QByteArray("GET") << "/api/v1/actors"
                                    << "page=1&limit=50" << QByteArray() << "intelligence/actors_page.json"
                                    << "actor-1";
        QTest::newRow("getMitreTactics") << "getMitreTactics" << QByteArray("GET") << "/api/v1/mitre/tactics"
                                         << "" << QByteArray() << "intelligence/mitre_tactics.json"
                                         << "TA0001,TA0002";
        QTest::newRow("getMitreTechniques")
            << "getMitreTechniques" << QByteArray("GET") << "/api/v1/mitre/techniques"
            << "" << QByteArray() << "intelligence/mitre_techniques.json"
            << "T1566,T1566.001";
        QTest::newRow("getIntelSources") << "getIntelSources" << QByteArray("GET") << "/api/v1/intel/sources"
                                         << "" << QByteArray() << "intelligence/intel_sources.json"
                                         << "src-1,src-2";
        QTest::newRow("createSource")
            << "createSource" << QByteArray("POST") << "/api/v1/sources"
            << ""
            << QByteArray("{\"name\": \"Partner feed\", \"slug\": \"partner\", \"type\": \"feed\", "
                          "\"url\": \"https://feeds.example/partner\"}")
            << "intelligence/source_created.json"
            << "src-3";
        QTest::newRow("updateSource")
            << "updateSource" << QByteArray("PATCH") << "/api/v1/sources/community"
            << "" << QByteArray(R"({"enabled": false})") << "intelligence/source_created.json"
            << "src-3";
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

        f.backend().on(verb, path, FakeResponse::json(Fixture::sample(answerSample)));
        QCOMPARE(methods().value(method)(f.client()), result);

        QCOMPARE(f.backend().requests().size(), 1);
        kav::test::verifyRequest(f.onlyRequest(), verb, path, query, kav::test::parseJson(body));
    }

    void cacheLifetime_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("seconds");
        QTest::newRow("listIndicators (path rule)") << "listIndicators"
                                                    << "/api/v1/indicators" << 3600;
        QTest::newRow("listCampaigns") << "listCampaigns active"
                                       << "/api/v1/campaigns" << 300;
        QTest::newRow("listActors") << "listActors"
                                    << "/api/v1/actors" << 300;
        QTest::newRow("getMitreTactics") << "getMitreTactics"
                                         << "/api/v1/mitre/tactics" << 86400;
        QTest::newRow("getMitreTechniques") << "getMitreTechniques"
                                            << "/api/v1/mitre/techniques" << 86400;
        QTest::newRow("getIntelSources") << "getIntelSources"
                                         << "/api/v1/intel/sources" << 3600;
    }

    void cacheLifetime()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, seconds);
        f.backend().on("GET", path, FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
        f.verifyCacheLifetime(path, seconds, [&] { methods().value(method)(f.client()); });
    }

    void writesAreNeverCached()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/indicators/check"), FakeResponse::json(QJsonArray{}));
        methods().value("checkIndicators")(f.client());
        methods().value("checkIndicators")(f.client());
        QCOMPARE(f.backend().count("POST", QStringLiteral("/api/v1/indicators/check")), 2);
    }

    void pageAnswers()
    {
        const QString path = QStringLiteral("/api/v1/indicators");
        f.backend().on("GET", path, FakeResponse::json(QJsonObject{{"items", QJsonArray{}}}));
        const auto missing = Fixture::errorOf<JsonFormatError>(f.client().listIndicators());
        QVERIFY(missing);
        QCOMPARE(missing->message(), QStringLiteral("Unexpected list response: missing \"data\" array"));

        f.backend().on("GET", QStringLiteral("/api/v1/actors"), FakeResponse::json(QJsonArray{}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().listActors()));

        f.backend().on("GET", QStringLiteral("/api/v1/campaigns"),
                       FakeResponse::json(QJsonObject{{"data", QJsonArray{}}, {"total", "3"}}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().listCampaigns(true)));
    }

    void checkAnswers()
    {
        const QString path = QStringLiteral("/api/v1/indicators/check");
        const QList<IndicatorCheckRequest> one{{QStringLiteral("x")}};
        // A bare array reads like one under "results".
        f.backend().on("POST", path,
                       FakeResponse::json(QJsonArray{QJsonObject{{"value", "x"}, {"is_threat", true}}}));
        const auto bare = await(f.client().checkIndicators(one));
        QCOMPARE(bare.size(), 1);
        QVERIFY(bare.at(0).isThreat);
        // No usable list: empty.
        f.backend().on("POST", path, FakeResponse::json(QJsonObject{{"ok", true}}));
        QVERIFY(await(f.client().checkIndicators(one)).isEmpty());
        f.backend().on("POST", path, FakeResponse::empty());
        QVERIFY(await(f.client().checkIndicators({})).isEmpty());
        QCOMPARE(f.backend().requests().last().json(), QJsonValue(QJsonObject{{"indicators", QJsonArray{}}}));
        // An element that is not an object is a type error.
        f.backend().on("POST", path, FakeResponse::json(QJsonObject{{"results", QJsonArray{1}}}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().checkIndicators(one)));
    }

    void mitreAnswers()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/mitre/tactics"),
                       FakeResponse::json(QJsonObject{{"tactics", QJsonObject{}}}));
        QVERIFY(await(f.client().getMitreTactics()).isEmpty());
        f.backend().on("GET", QStringLiteral("/api/v1/mitre/techniques"),
                       FakeResponse::json(QJsonArray{QJsonObject{{"id", "T1"}}}));
        QCOMPARE(await(f.client().getMitreTechniques()).size(), 1);
    }

    void sourceAnswers()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/intel/sources"),
                       FakeResponse::json(QJsonObject{{"sources", QJsonArray{}}}));
        const auto error = Fixture::errorOf<ApiError>(f.client().getIntelSources());
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(ApiError::BadResponse));
        QCOMPARE(error->message(), QStringLiteral("Unexpected sources response: missing \"data\" list"));
        QVERIFY(!error->statusCode());

        f.backend().on("POST", QStringLiteral("/api/v1/sources"), FakeResponse::empty());
        QCOMPARE(await(f.client().createSource({})), QJsonObject());
        f.backend().on("PATCH", QStringLiteral("/api/v1/sources/community"),
                       FakeResponse::json(QJsonArray{}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().updateSource(QStringLiteral("community"), {})));
    }

    // The slug is one path segment: "/" and "?" cannot change the addressed resource.
    void sourceSlugIsOneSegment()
    {
        f.backend().on("PATCH", QStringLiteral("/api/v1/sources/a%2F..%3Fx"),
                       FakeResponse::json(QJsonObject{}));
        await(f.client().updateSource(QStringLiteral("a/..?x"), {}));
        QCOMPARE(f.backend().count("PATCH", QStringLiteral("/api/v1/sources/a%2F..%3Fx")), 1);

        const auto error = Fixture::errorOf<ApiError>(f.client().updateSource(QString(), {}));
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(ApiError::InvalidArgument));
        QCOMPARE(f.backend().requests().size(), 1);
    }

    void httpFailures()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/actors"),
                       FakeResponse::json(QJsonObject{{"error", "Not allowed"}, {"code", "forbidden"}}, 403));
        const auto error = Fixture::errorOf<ApiError>(f.client().listActors());
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(403));
        QCOMPARE(error->message(), QStringLiteral("Not allowed"));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("forbidden")));
    }
};

QTEST_GUILESS_MAIN(TestIntelligenceEndpoints)
#include "tst_intelligence_endpoints.moc"
