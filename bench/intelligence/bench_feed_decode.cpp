// Decoding one intelligence feed answer of about 5 MB: into the cache's models, against the two
// limits a reader would name: parsing the same bytes with QJsonDocument alone, and one pass that
// reads every byte (counting the quotes) without building anything.
#include "intelligence/intelligence_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <algorithm>

using kav::app::ThreatIntelligenceData;

namespace {

// A body in the feed's form, spread over the six maps, of at least `targetBytes`.
const QByteArray &feedAnswer()
{
    static const QByteArray answer = [] {
        constexpr qsizetype targetBytes = 5 * 1024 * 1024;
        const char *maps[] = {"domains",       "ips",          "file_hashes",
                              "process_names", "certificates", "package_names"};
        const char *types[] = {"domain", "ip", "fileHash", "processName", "certificate", "packageName"};
        const char *severities[] = {"critical", "high", "medium", "low", "info"};
        QJsonObject bodies[6];
        qsizetype approxBytes = 0;
        for (int i = 0; approxBytes < targetBytes; ++i) {
            const int map = i % 6;
            const QString key = QStringLiteral("indicator-%1.%2.example").arg(i).arg(map);
            QJsonObject indicator{
                {"value", key},
                {"type", types[map]},
                {"severity", severities[i % 5]},
                {"description", QStringLiteral("Seen in campaign %1 targeting messaging apps").arg(i % 97)},
                {"tags", QJsonArray{"spyware", "c2", QStringLiteral("cluster-%1").arg(i % 13)}},
                {"first_seen", "2025-11-03T08:15:30.000Z"},
                {"last_seen", "2026-01-21T17:45:00+01:00"},
                {"report_count", i % 50 + 1},
                {"sources", QJsonArray{"pegasus", "community"}},
                {"metadata", QJsonObject{{"asn", 64500 + i % 100}, {"country", "ZZ"}}},
            };
            approxBytes += QJsonDocument(indicator).toJson(QJsonDocument::Compact).size() + key.size() + 4;
            bodies[map].insert(key, indicator);
        }
        QJsonObject root;
        for (int map = 0; map < 6; ++map)
            root.insert(QLatin1String(maps[map]), bodies[map]);
        root.insert("last_updated", "2026-02-01T00:00:00Z");
        root.insert("version", 3);
        return QJsonDocument(root).toJson(QJsonDocument::Compact);
    }();
    return answer;
}

} // namespace

static void BM_DecodeIntoModels(benchmark::State &state)
{
    const QByteArray &bytes = feedAnswer();
    qsizetype total = 0;
    for (auto _ : state) {
        const ThreatIntelligenceData data = ThreatIntelligenceData::fromJsonText(bytes);
        total = data.totalIndicators();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.counters["indicators"] = double(total);
    state.counters["answer_MB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_DecodeIntoModels)->Unit(benchmark::kMillisecond);

static void BM_QJsonDocumentOnly(benchmark::State &state)
{
    const QByteArray &bytes = feedAnswer();
    for (auto _ : state) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        benchmark::DoNotOptimize(document.isObject());
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_QJsonDocumentOnly)->Unit(benchmark::kMillisecond);

static void BM_ReadBytesOnly(benchmark::State &state)
{
    const QByteArray &bytes = feedAnswer();
    for (auto _ : state) {
        benchmark::DoNotOptimize(bytes.constData());
        const auto quotes = std::count(bytes.cbegin(), bytes.cend(), '"');
        benchmark::DoNotOptimize(quotes);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadBytesOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
