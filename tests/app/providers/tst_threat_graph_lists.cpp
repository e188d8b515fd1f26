// The threat graph's lists: the query goes with the node request only, a second load while one runs
// does nothing, and a failure empties both lists with the error text.
#include "providers/threat_graph_lists.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

class TestThreatGraphLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void loadsAndFails()
    {
        ThreatGraphLists lists;
        m_env.backend().on("GET", "/api/v1/graph/nodes",
                           FakeResponse::json(QJsonObject{{"nodes", QJsonArray{QJsonObject{{"id", "a"}}}}}));
        m_env.backend().on(
            "GET", "/api/v1/graph/relations",
            FakeResponse::json(QJsonObject{{"relations", QJsonArray{QJsonObject{{"id", "r"}}}}}));
        auto load = lists.loadGraphData(QStringLiteral("evil"));
        QVERIFY(lists.isLoadingGraph());
        await(lists.loadGraphData()); // returns at once
        await(std::move(load));
        QCOMPARE(lists.graphNodes().size(), 1);
        QCOMPARE(lists.graphRelations().size(), 1);
        QCOMPARE(m_env.backend().requests().size(), 2);
        QCOMPARE(m_env.backend().requests().at(0).query, QStringLiteral("query=evil"));
        QCOMPARE(m_env.backend().requests().at(1).query, QString());

        m_env.clock().advance(301s);
        m_env.backend().on("GET", "/api/v1/graph/relations",
                           FakeResponse::json(QJsonObject{{"edges", QJsonArray{}}}));
        await(lists.loadGraphData());
        QVERIFY(lists.graphNodes().isEmpty());
        QVERIFY(lists.graphRelations().isEmpty());
        QVERIFY(
            lists.graphError()->startsWith(QStringLiteral("Failed to load graph data: ApiError(null): ")));
        QVERIFY(!lists.isLoadingGraph());
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestThreatGraphLists)
#include "tst_threat_graph_lists.moc"
