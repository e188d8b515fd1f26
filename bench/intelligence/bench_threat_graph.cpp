// The threat graph page's work on a large graph: synchronising the backend's lists (10,000 node maps
// and 50,000 relations at the top size, five relations per node at every size) into the model,
// which includes laying out the 60 best-connected nodes, and that layout alone. The sizes show how the
// synchronisation grows with the input; the memo key is part of it.
#include "models/intelligence/threat_graph.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kav::app::threatgraph;

namespace {

struct Lists {
    QJsonArray nodes;
    QJsonArray relations;
};

// `count` nodes of five types with properties, and five relations from each node to others spread
// over the graph (a few hubs collect many), as the backend sends them.
Lists graphOf(int count)
{
    const char *types[] = {"indicator", "campaign", "actor", "malware", "tool"};
    Lists lists;
    for (int i = 0; i < count; ++i)
        lists.nodes.append(
            QJsonObject{{"id", QStringLiteral("node-%1").arg(i)},
                        {"type", types[i % 5]},
                        {"label", QStringLiteral("Entity %1").arg(i)},
                        {"properties", QJsonObject{{"value", QStringLiteral("value-%1.example").arg(i)},
                                                   {"confidence", (i % 100) / 100.0},
                                                   {"first_seen", 1700000000 + i}}}});
    for (int i = 0; i < count * 5; ++i) {
        const int from = i % count;
        const int to = (i % 7 == 0) ? (i / 7) % 40 : (from * 31 + i) % count;
        lists.relations.append(QJsonObject{{"id", QStringLiteral("rel-%1").arg(i)},
                                           {"from", QStringLiteral("node-%1").arg(from)},
                                           {"to", QStringLiteral("node-%1").arg(to)},
                                           {"type", "related"}});
    }
    return lists;
}

void BM_SyncGraph(benchmark::State &state)
{
    const Lists lists = graphOf(int(state.range(0)));
    for (auto _ : state) {
        GraphModel model;
        benchmark::DoNotOptimize(model.sync(lists.nodes, lists.relations));
        benchmark::DoNotOptimize(model.layout()->positions.data());
    }
    state.SetComplexityN(state.range(0));
    state.counters["relations"] = double(lists.relations.size());
}
BENCHMARK(BM_SyncGraph)
    ->Arg(1250)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

// The layout of the 60 kept nodes of the largest graph with its relations (150 iterations).
void BM_LayoutSixty(benchmark::State &state)
{
    const Lists lists = graphOf(10000);
    GraphModel model;
    model.sync(lists.nodes, lists.relations);
    const QList<GraphNode> kept = model.nodes().mid(0, kMaxLaidOut);
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphLayout::compute(kept, model.relations()).positions.data());
}
BENCHMARK(BM_LayoutSixty)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
