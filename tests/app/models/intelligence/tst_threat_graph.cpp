// The threat graph model: reading node and relation maps, the synchronisation and its memo key, the
// deterministic layout, the hit test and the page's type vocabulary.
#include "models/intelligence/threat_graph.h"

#include <QJsonDocument>
#include <QLineF>
#include <QRectF>
#include <QSet>
#include <QTest>
#include <QTimeZone>

#include <cmath>

using namespace kav::app::threatgraph;

namespace {

QJsonArray array(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonArray nodeList(int count, const QString &prefix = QStringLiteral("n"))
{
    QJsonArray nodes;
    for (int i = 0; i < count; ++i)
        nodes.append(QJsonObject{{"id", prefix + QString::number(i)}, {"type", "indicator"}});
    return nodes;
}

} // namespace

class TestThreatGraph : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsNodes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("confidence"); // -1: none

        QTest::newRow("value first") << QByteArray(R"({"id":"a","type":"Malware","label":"L",
            "properties":{"value":"v","name":"n","confidence":0.5}})")
                                     << "a"
                                     << "v"
                                     << "Malware" << 0.5;
        QTest::newRow("name next") << QByteArray(R"({"id":"a","label":"L","properties":{"name":"n"}})") << "a"
                                   << "n"
                                   << "L" << -1.0;
        QTest::newRow("label feeds label and type")
            << QByteArray(R"({"id":"a","label":"Indicator","properties":{"value":null}})") << "a"
            << "Indicator"
            << "Indicator" << -1.0;
        QTest::newRow("id as label, type unknown") << QByteArray(R"({"id":"a"})") << "a"
                                                   << "a"
                                                   << "unknown" << -1.0;
        QTest::newRow("top-level confidence ignored")
            << QByteArray(R"({"id":"a","type":"tool","confidence":0.9})") << "a"
            << "a"
            << "tool" << -1.0;
        QTest::newRow("no id") << QByteArray(R"({"type":"tool","label":"x"})") << ""
                               << "x"
                               << "tool" << -1.0;
    }

    void readsNodes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, id);
        QFETCH(QString, label);
        QFETCH(QString, type);
        QFETCH(double, confidence);
        const GraphNode node = GraphNode::fromJson(QJsonDocument::fromJson(json).object(), {{"a", 3}});
        QCOMPARE(node.id, id);
        QCOMPARE(node.label, label);
        QCOMPARE(node.type, type);
        QCOMPARE(node.relationCount, id == u"a" ? 3 : 0);
        QCOMPARE(node.confidence.has_value(), confidence >= 0);
        if (confidence >= 0)
            QCOMPARE(*node.confidence, confidence);
    }

    void readsTimes()
    {
        const QDateTime instant = QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), QTimeZone::utc());
        QCOMPARE(parseGraphTime(1700000000)->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        QCOMPARE(parseGraphTime(1700000000000.0)->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
        QCOMPARE(parseGraphTime(1700000000)->timeSpec(), Qt::LocalTime);
        QVERIFY(!parseGraphTime(0));
        QVERIFY(!parseGraphTime(-5));
        QVERIFY(!parseGraphTime(QStringLiteral("yesterday")));
        QVERIFY(!parseGraphTime(true));
        const QDateTime zoned = *parseGraphTime(QStringLiteral("2024-03-07T23:30:00+05:00"));
        QCOMPARE(zoned.offsetFromUtc(), 5 * 3600);
        QCOMPARE(monthDayYear(zoned), QStringLiteral("3/7/2024"));

        // A present but unreadable first_seen does not fall back to created_at.
        const GraphNode unreadable = GraphNode::fromJson(
            object(R"({"id":"a","properties":{"first_seen":"soon","created_at":"2024-01-01T00:00:00Z"}})"),
            {});
        QVERIFY(!unreadable.firstSeen);
        const GraphNode created =
            GraphNode::fromJson(object(R"({"id":"a","properties":{"created_at":1700000000}})"), {});
        QCOMPARE(created.firstSeen->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    }

    void readsRelations_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("type");
        QTest::newRow("own keys") << QByteArray(R"({"from":"a","source_id":"x","to":"b","type":"uses",
            "relation_type":"r"})")
                                  << "a"
                                  << "b"
                                  << "uses";
        QTest::newRow("id keys") << QByteArray(R"({"source_id":"a","target_id":"b","relation_type":"r"})")
                                 << "a"
                                 << "b"
                                 << "r";
        QTest::newRow("defaults") << QByteArray("{}") << ""
                                  << ""
                                  << "related";
    }

    void readsRelations()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, type);
        const GraphRelation relation = GraphRelation::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(relation.from, from);
        QCOMPARE(relation.to, to);
        QCOMPARE(relation.type, type);
    }

    void synchronises()
    {
        GraphModel model;
        // Two empty lists still give a key, so the first sync always runs.
        QVERIFY(model.sync({}, {}));
        QVERIFY(model.key().startsWith(QStringLiteral("0:0::")));
        QVERIFY(model.nodes().isEmpty());
        QVERIFY(!model.layout());
        QVERIFY(!model.sync({}, {}));

        const QJsonArray nodes = array(R"([{"id":"a","type":"campaign"},{"id":"b","type":"actor"},
            {"id":"c"},{"id":""},{"type":"x"}])");
        const QJsonArray relations = array(R"([{"id":"r1","from":"a","to":"b"},{"from":"c","to":"c"},
            {"from":"b","to":"ghost"},{"from":"a"},{"to":"b"}])");
        QVERIFY(model.sync(nodes, relations));
        QVERIFY(model.key().startsWith(QStringLiteral("5:5:a:r1:")));
        // The relations with both ends, in order; nodes with an id, most relations first.
        QCOMPARE(model.relations().size(), 3);
        QCOMPARE(model.nodes().size(), 3);
        QCOMPARE(model.nodes().at(0).id, QStringLiteral("b")); // a-b, b-ghost
        QCOMPARE(model.nodes().at(0).relationCount, 2);
        QCOMPARE(model.nodeById("c")->relationCount, 2); // a self-relation counts twice
        QCOMPARE(model.nodeById("a")->relationCount, 1);
        // A self-relation and a relation to no laid-out node draw no line.
        QCOMPARE(model.layout()->edges.size(), 1);
        QCOMPARE(model.relationsOf("b").size(), 2);
        QVERIFY(!model.sync(nodes, relations));
    }

    void newDataWithTheSameCountsIsTaken()
    {
        // A search answering as many nodes and relations with the same first ids replaces the graph.
        GraphModel model;
        model.sync(array(R"([{"id":"a"},{"id":"b"}])"), array(R"([{"id":"r","from":"a","to":"b"}])"));
        QVERIFY(
            model.sync(array(R"([{"id":"a"},{"id":"z"}])"), array(R"([{"id":"r","from":"a","to":"z"}])")));
        QVERIFY(model.nodeById("z"));
        QVERIFY(!model.nodeById("b"));
    }

    void laysOut()
    {
        const GraphLayout one = GraphLayout::compute({GraphNode{.id = "solo"}}, {});
        QCOMPARE(one.positions, QList<QPointF>{QPointF(0.5, 0.5)});

        GraphModel model;
        QJsonArray relations;
        for (int i = 0; i < 70; ++i)
            relations.append(QJsonObject{{"from", "n0"}, {"to", QStringLiteral("n%1").arg(i + 1)}});
        model.sync(nodeList(70), relations);
        const GraphLayout &layout = *model.layout();
        QCOMPARE(layout.nodes.size(), kMaxLaidOut);
        QCOMPARE(layout.nodes.at(0).id, QStringLiteral("n0"));
        QCOMPARE(caption(model), QStringLiteral("Showing 60 of 70 entities (70 relationships)"));
        for (const QPointF &p : layout.positions) {
            QVERIFY2(p.x() >= 0.05 && p.x() <= 0.95 && p.y() >= 0.05 && p.y() <= 0.95, "outside the square");
        }
        // The same input lands in the same place, to the last bit.
        const GraphLayout again = GraphLayout::compute(layout.nodes, model.relations());
        QCOMPARE(again.positions, layout.positions);
        QCOMPARE(again.edges.size(), 59);

        GraphModel small;
        small.sync(nodeList(3), {});
        QCOMPARE(caption(small), QStringLiteral("3 entities, 0 relationships"));
    }

    // Graphs of several shapes on canvases of several shapes: no two centres closer than kNodeSpacing
    // (in canvas heights), every node inside the margin, the picture spread over the canvas both ways,
    // and the nodes without a relation on rings around the connected ones, never among them.
    void laysOutApartOnTheCanvas_data()
    {
        QTest::addColumn<int>("pairs"); // campaigns with two indicators each
        QTest::addColumn<int>("star");  // leaves of one hub
        QTest::addColumn<int>("loose"); // entities with no relation
        QTest::addColumn<double>("aspect");
        for (const double aspect : {1.0, 2.25, 0.75}) {
            const QByteArray shape = QByteArray::number(aspect);
            QTest::addRow("pairs and loose %s", shape.constData()) << 14 << 0 << 18 << aspect;
            QTest::addRow("star and loose %s", shape.constData()) << 0 << 30 << 29 << aspect;
            QTest::addRow("only loose %s", shape.constData()) << 0 << 0 << 60 << aspect;
            QTest::addRow("only connected %s", shape.constData()) << 20 << 0 << 0 << aspect;
        }
    }

    void laysOutApartOnTheCanvas()
    {
        QFETCH(int, pairs);
        QFETCH(int, star);
        QFETCH(int, loose);
        QFETCH(double, aspect);
        QList<GraphNode> nodes;
        QList<GraphRelation> relations;
        QSet<QString> connected;
        const auto node = [&nodes](const QString &id, const char *type) {
            nodes.append(GraphNode{.id = id, .type = QString::fromLatin1(type)});
        };
        const auto relate = [&](const QString &from, const QString &to) {
            relations.append(GraphRelation{.from = from, .to = to});
            connected << from << to;
        };
        for (int i = 0; i < pairs; ++i) {
            node(QStringLiteral("c%1").arg(i), "campaign");
            for (int j = 0; j < 2; ++j) {
                node(QStringLiteral("c%1-%2").arg(i).arg(j), "indicator");
                relate(QStringLiteral("c%1").arg(i), QStringLiteral("c%1-%2").arg(i).arg(j));
            }
        }
        if (star > 0)
            node(QStringLiteral("hub"), "actor");
        for (int i = 0; i < star; ++i) {
            node(QStringLiteral("leaf%1").arg(i), "indicator");
            relate(QStringLiteral("hub"), QStringLiteral("leaf%1").arg(i));
        }
        for (int i = 0; i < loose; ++i)
            node(QStringLiteral("loose%1").arg(i), i % 3 ? "indicator" : "actor");
        QVERIFY(nodes.size() <= kMaxLaidOut);

        const GraphLayout layout = GraphLayout::compute(nodes, relations, aspect);
        QCOMPARE(layout.aspect, aspect);
        QCOMPARE(layout.positions.size(), nodes.size());
        // On the canvas, in canvas heights.
        QList<QPointF> at;
        for (const QPointF &p : layout.positions)
            at.append(QPointF(p.x() * aspect, p.y()));
        QRectF spread;
        for (qsizetype i = 0; i < at.size(); ++i) {
            const QPointF p = at.at(i);
            QVERIFY2(p.x() >= 0.05 - 1e-9 && p.x() <= aspect - 0.05 + 1e-9 && p.y() >= 0.05 - 1e-9 &&
                         p.y() <= 0.95 + 1e-9,
                     qPrintable(nodes.at(i).id));
            spread = spread.united(QRectF(p, QSizeF(1e-9, 1e-9)));
            for (qsizetype j = i + 1; j < at.size(); ++j)
                QVERIFY2(QLineF(p, at.at(j)).length() >= kNodeSpacing - 1e-9,
                         qPrintable(nodes.at(i).id + QStringLiteral(" on ") + nodes.at(j).id));
        }
        QVERIFY2(spread.width() >= 0.8 * (aspect - 0.1), qPrintable(QString::number(spread.width())));
        QVERIFY2(spread.height() >= 0.8 * 0.9, qPrintable(QString::number(spread.height())));
        // Every loose node lies farther out (on the canvas's ellipse) than every connected one.
        const auto reach = [aspect](const QPointF &p) {
            return std::hypot((p.x() - aspect / 2) / (aspect / 2), (p.y() - 0.5) / 0.5);
        };
        double innermostLoose = 10, outermostConnected = 0;
        for (qsizetype i = 0; i < at.size(); ++i) {
            if (connected.contains(nodes.at(i).id))
                outermostConnected = std::max(outermostConnected, reach(at.at(i)));
            else
                innermostLoose = std::min(innermostLoose, reach(at.at(i)));
        }
        if (loose > 0 && !connected.isEmpty())
            QVERIFY2(innermostLoose > outermostConnected,
                     qPrintable(QStringLiteral("loose from %1, connected to %2")
                                    .arg(innermostLoose)
                                    .arg(outermostConnected)));
        QCOMPARE(GraphLayout::compute(nodes, relations, aspect).positions, layout.positions);
    }

    // The model lays out again for a canvas of another shape, and only then.
    void followsTheCanvasShape()
    {
        GraphModel model;
        model.sync(nodeList(12), array(R"([{"from":"n0","to":"n1"},{"from":"n1","to":"n2"}])"));
        QCOMPARE(model.aspect(), 1.0);
        const QList<QPointF> square = model.layout()->positions;
        QVERIFY(!model.setAspect(1.0));
        QVERIFY(model.setAspect(2.0));
        QCOMPARE(model.layout()->aspect, 2.0);
        QVERIFY(model.layout()->positions != square);
        // New lists keep the shape.
        model.sync(nodeList(5), {});
        QCOMPARE(model.layout()->aspect, 2.0);
        GraphModel empty;
        QVERIFY(!empty.setAspect(2.0));
        QVERIFY(!empty.layout());
    }

    void separatesCoincidentNodes()
    {
        // Two nodes with the same id start at the same radius on opposite sides; forcing them onto one
        // point still gives finite, distinct positions.
        QList<GraphNode> nodes{GraphNode{.id = "x"}, GraphNode{.id = "x"}};
        const GraphLayout layout = GraphLayout::compute(nodes, {});
        for (const QPointF &p : layout.positions)
            QVERIFY(std::isfinite(p.x()) && std::isfinite(p.y()));
        QVERIFY(layout.positions.at(0) != layout.positions.at(1));
    }

    void hitTests()
    {
        GraphLayout layout;
        layout.nodes = {GraphNode{.id = "a"}, GraphNode{.id = "b"}, GraphNode{.id = "c"}};
        layout.positions = {QPointF(0.1, 0.1), QPointF(0.3, 0.1), QPointF(0.5, 0.5)};
        const QSizeF canvas(100, 100);
        QCOMPARE(hitTest(layout, QPointF(10, 34), canvas), -1);  // exactly 24 away
        QCOMPARE(hitTest(layout, QPointF(10, 33.9), canvas), 0); // just inside
        QCOMPARE(hitTest(layout, QPointF(20, 10), canvas), 0);   // a tie: the earlier
        QCOMPARE(hitTest(layout, QPointF(52, 50), canvas), 2);
    }

    void vocabulary_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<uint>("colour");
        QTest::newRow("ThreatActor") << "ThreatActor"
                                     << "Actor"
                                     << "user_block" << 0xFFC79BD6u;
        QTest::newRow("actor") << "actor"
                               << "Actor"
                               << "user_block" << 0xFFC79BD6u;
        QTest::newRow("vulnerability") << "vulnerability"
                                       << "Vulnerability"
                                       << "target" << 0xFFC6FF3Du;
        QTest::newRow("Vulnerability") << "Vulnerability"
                                       << "Vulnerability"
                                       << "target" << 0xFFC6FF3Du;
        QTest::newRow("INDICATOR") << "INDICATOR"
                                   << "Indicator"
                                   << "danger_triangle" << 0xFFFF5C6Cu;
        QTest::newRow("tool") << "tool"
                              << "Tool"
                              << "settings" << 0xFF7FE6A8u;
    }

    void vocabulary()
    {
        QFETCH(QString, type);
        QFETCH(QString, display);
        QFETCH(QString, icon);
        QFETCH(uint, colour);
        QCOMPARE(displayType(type), display);
        QCOMPARE(nodeIcon(type), icon);
        QCOMPARE(nodeColour(type).rgba(), colour);
    }

    void labelsAndRadii()
    {
        QCOMPARE(shortLabel(QString(18, u'a')), QString(18, u'a'));
        QCOMPARE(shortLabel(QString(19, u'a')), QString(16, u'a') + QChar(0x2026));
        QCOMPARE(nodeRadius(0), 4.0);
        QCOMPARE(nodeRadius(12), 13.6);
        QCOMPARE(nodeRadius(40), 13.6);
        GraphModel model;
        model.sync(
            array(R"([{"id":"a","type":"Campaign"},{"id":"b","type":"campaign"},{"id":"c","type":"Tool"}])"),
            {});
        QCOMPARE(legendTypes(*model.layout()), (QStringList{"campaign", "tool"}));
    }
};

QTEST_GUILESS_MAIN(TestThreatGraph)
#include "tst_threat_graph.moc"
