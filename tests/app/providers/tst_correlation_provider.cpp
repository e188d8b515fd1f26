// The correlation results: reading a result, the labels, percentages and ages the page shows, the
// run summary, and the provider's loads and runs against a fake backend.
#include "models/intelligence/correlation_result.h"
#include "providers/correlation_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class TestCorrelationProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void labels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("coloured");
        QTest::newRow("strength") << QByteArray(R"({"type":"network","strength":"very_strong"})")
                                  << "Network correlation (very strong)"
                                  << "Network"
                                  << "link" << true;
        QTest::newRow("no type") << QByteArray("{}") << "Unknown correlation"
                                 << "Unknown"
                                 << "branching_paths_up" << false;
        QTest::newRow("ttp") << QByteArray(R"({"type":"ttp","strength":null})") << "TTP correlation"
                             << "TTP"
                             << "structure" << true;
        QTest::newRow("case kept") << QByteArray(R"({"type":"TEMPORAL"})") << "TEMPORAL correlation"
                                   << "TEMPORAL"
                                   << "branching_paths_up" << false;
    }

    void labels()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, title);
        QFETCH(QString, engine);
        QFETCH(QString, icon);
        QFETCH(bool, coloured);
        const CorrelationResult result = CorrelationResult::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(result.title, title);
        QCOMPARE(result.engine, engine);
        QCOMPARE(correlation::engineIcon(result.engine), icon);
        QCOMPARE(correlation::engineColour(result.engine).isValid(), coloured);
    }

    void confidence_data()
    {
        QTest::addColumn<double>("confidence");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("band");
        QTest::newRow("0.29") << 0.29 << 28 << int(correlation::ConfidenceBand::low);
        QTest::newRow("0.57") << 0.57 << 56 << int(correlation::ConfidenceBand::medium);
        QTest::newRow("0.799") << 0.799 << 79 << int(correlation::ConfidenceBand::medium);
        QTest::newRow("0.8") << 0.8 << 80 << int(correlation::ConfidenceBand::high);
        QTest::newRow("0.49") << 0.49 << 49 << int(correlation::ConfidenceBand::low);
    }

    void confidence()
    {
        QFETCH(double, confidence);
        QFETCH(int, percent);
        QFETCH(int, band);
        QCOMPARE(correlation::confidencePercent(confidence), percent);
        QCOMPARE(int(correlation::confidenceBand(confidence)), band);
    }

    void readsAResult()
    {
        const CorrelationResult result = CorrelationResult::fromJson(object(
            R"({"type":"campaign","indicators":["a",null,7],"confidence":0.9,"description":"d",
                "created_at":"2026-01-01T11:01:00"})"));
        QCOMPARE(result.indicators, (QStringList{"a", "null", "7"}));
        QCOMPARE(result.indicatorCount, 3);
        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
        QCOMPARE(correlation::ageText(result.createdAt, now), QStringLiteral("59m ago"));
        QCOMPARE(correlation::ageText(now.addSecs(-3600), now), QStringLiteral("1h ago"));
        QCOMPARE(correlation::ageText(now.addDays(-1), now), QStringLiteral("1d ago"));
        QCOMPARE(correlation::ageText(CorrelationResult::fromJson({}).createdAt, now),
                 QStringLiteral("unknown"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 CorrelationResult::fromJson(object(R"({"confidence":"high"})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CorrelationResult::fromJson(object(R"({"indicators":"a"})")));
    }

    void summaries()
    {
        QCOMPARE(correlation::runSummary(object(R"({"correlations":[{}]})")),
                 QStringLiteral("Correlation run complete \u2014 1 correlation found"));
        QCOMPARE(correlation::runSummary(object(R"({"correlations":[{},{}]})")),
                 QStringLiteral("Correlation run complete \u2014 2 correlations found"));
        QCOMPARE(correlation::runSummary({}),
                 QStringLiteral("Correlation run complete \u2014 no new correlations found"));
    }

    void loadsFiltersAndRuns()
    {
        CorrelationProvider provider;
        m_env.backend().on("GET", "/api/v1/correlation",
                           FakeResponse::json(object(R"({"correlations":[{"type":"ttp","confidence":0.9},
                               {"type":"network","confidence":0.3},{}]})")));
        await(provider.loadResults());
        QCOMPARE(provider.results().size(), 3);
        QCOMPARE(correlation::highConfidenceCount(provider.results()), 1);
        provider.setSelectedEngine(QStringLiteral("TTP"));
        QCOMPARE(provider.shownResults().size(), 1);
        provider.setSelectedEngine(QStringLiteral("Campaign"));
        QVERIFY(provider.shownResults().isEmpty());

        // A failed request keeps the results; a result that cannot be read empties them.
        m_env.clock().advance(301s);
        m_env.backend().on("GET", "/api/v1/correlation",
                           FakeResponse::json(QJsonObject{{"message", "x"}}, 502));
        await(provider.loadResults());
        QCOMPARE(*provider.error(), QStringLiteral("Failed to load correlation results: ApiError(502): x"));
        QCOMPARE(provider.results().size(), 3);
        m_env.backend().on("GET", "/api/v1/correlation",
                           FakeResponse::json(object(R"({"results":[{}, 4]})")));
        await(provider.loadResults());
        QVERIFY(provider.error());
        QVERIFY(provider.results().isEmpty());

        m_env.backend().on("POST", "/api/v1/correlation/run",
                           FakeResponse::json(object(R"({"correlations":[{}]})")));
        m_env.backend().on("GET", "/api/v1/correlation",
                           FakeResponse::json(object(R"({"correlations":[{}]})")));
        QCOMPARE(await(provider.runCorrelation()),
                 QStringLiteral("Correlation run complete \u2014 1 correlation found"));
        QVERIFY(!provider.isRunning());
        QCOMPARE(provider.results().size(), 1);
        QVERIFY(!provider.error());

        m_env.backend().on("POST", "/api/v1/correlation/run",
                           FakeResponse::json(QJsonObject{{"message", "busy"}}, 409));
        QCOMPARE(kav::test::messageOf(kav::test::failureOf(provider.runCorrelation())),
                 QStringLiteral("ApiError(409): busy"));
        QVERIFY(!provider.isRunning());
        QCOMPARE(provider.results().size(), 1);
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestCorrelationProvider)
#include "tst_correlation_provider.moc"
