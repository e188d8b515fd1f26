// The threat graph reader on arbitrary JSON {"nodes": [...], "relations": [...]}: the synchronisation
// into the graph model and the layout of its best-connected nodes. Properties: nothing throws; every
// kept node has an id and the nodes come most relations first; the relation ends counted on the nodes
// never exceed two per kept relation; the layout holds at most sixty nodes, inside the square (the
// centre for one), with links between laid-out nodes only, and lays out the same input the same way;
// the same lists synchronise to the same key and change nothing the second time.
#include "models/intelligence/threat_graph.h"

#include "fuzz_support.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app::threatgraph;
    using kav::fuzz::check;
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonArray nodes = document.object().value(QStringLiteral("nodes")).toArray();
    const QJsonArray relations = document.object().value(QStringLiteral("relations")).toArray();

    GraphModel model;
    check(model.sync(nodes, relations), "a first synchronisation changed nothing");
    check(model.key() == GraphModel::keyOf(nodes, relations), "the key depends on more than the lists");
    check(model.relations().size() <= relations.size(), "more relations than were sent");
    qint64 ends = 0;
    for (qsizetype i = 0; i < model.nodes().size(); ++i) {
        const GraphNode &node = model.nodes().at(i);
        check(!node.id.isEmpty(), "a node without an id was kept");
        check(i == 0 || model.nodes().at(i - 1).relationCount >= node.relationCount, "nodes out of order");
        ends += node.relationCount;
    }
    // Nodes sharing an id each carry its count, so compare per distinct id.
    QHash<QString, int> counted;
    for (const GraphNode &node : model.nodes())
        counted.insert(node.id, node.relationCount);
    qint64 distinct = 0;
    for (const int count : std::as_const(counted))
        distinct += count;
    check(distinct <= 2 * model.relations().size(), "more relation ends than relations");
    Q_UNUSED(ends);

    const std::optional<GraphLayout> &layout = model.layout();
    check(layout.has_value() == !model.nodes().isEmpty(), "a layout without nodes, or nodes without one");
    if (layout) {
        const qsizetype n = layout->nodes.size();
        check(n >= 1 && n <= kMaxLaidOut && layout->positions.size() == n, "a layout of the wrong size");
        for (const QPointF &p : layout->positions) {
            check(std::isfinite(p.x()) && std::isfinite(p.y()), "a position that is no number");
            if (n == 1)
                check(p == QPointF(0.5, 0.5), "a single node away from the centre");
            else
                check(p.x() >= 0.05 && p.x() <= 0.95 && p.y() >= 0.05 && p.y() <= 0.95, "a node outside");
        }
        for (const LayoutEdge &edge : layout->edges)
            check(edge.source >= 0 && edge.source < n && edge.target >= 0 && edge.target < n &&
                      edge.source != edge.target,
                  "a link to no laid-out node");
        const GraphLayout again = GraphLayout::compute(layout->nodes, model.relations());
        check(again.positions == layout->positions, "the same input laid out differently");
        if (!layout->positions.isEmpty())
            hitTest(*layout, QPointF(0, 0), QSizeF(400, 300));
    }
    check(!model.sync(nodes, relations), "the same lists synchronised again");
    for (const GraphNode &node : model.nodes()) {
        shortLabel(node.label);
        propertyRows(node);
    }
    return 0;
}
