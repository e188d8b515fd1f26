// Scanning a backend answer for real number tokens: the cost must grow with the size of the text
// alone, whatever its shape. Three shapes of about N bytes: a list of small objects with reals, a
// list of objects that each repeat a key holding reals, and a deep nest whose innermost list holds
// reals. Beside it the limits a reader would name: QJsonDocument parsing the same text, and one pass
// that reads its bytes.
#include "models/api/json_number_types.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

#include <algorithm>

using kav::app::JsonNumberTypes;

namespace {

QByteArray listOfObjects(qint64 bytes)
{
    QByteArray text = "[";
    while (text.size() < bytes)
        text += R"({"id":1,"score":2.5,"tags":[1,2.0]},)";
    text.back() = ']';
    return text;
}

QByteArray repeatedKeys(qint64 bytes)
{
    QByteArray text = "[";
    while (text.size() < bytes)
        text += R"({"a":1.5,"b":[2.5],"a":{"c":0.5}},)";
    text.back() = ']';
    return text;
}

QByteArray deepNest(qint64 bytes)
{
    constexpr int depth = 1000;
    QByteArray text = QByteArray(depth, '[');
    while (text.size() < bytes - depth)
        text += "1.5,";
    text += "2.5";
    text += QByteArray(depth, ']');
    return text;
}

template<QByteArray (*Make)(qint64)> void BM_Scan(benchmark::State &state)
{
    const QByteArray text = Make(state.range(0));
    for (auto _ : state) {
        const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
        if (!numbers.isKnown()) {
            state.SkipWithError("text did not scan");
            break;
        }
        benchmark::DoNotOptimize(numbers);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The limit a reader would name: QJsonDocument parsing the same text (which the readers do anyway).
template<QByteArray (*Make)(qint64)> void BM_DocumentParse(benchmark::State &state)
{
    const QByteArray text = Make(state.range(0));
    for (auto _ : state) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error != QJsonParseError::NoError) {
            state.SkipWithError("text did not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

// The other limit: one pass that reads every byte (counting the quotes) and builds nothing.
template<QByteArray (*Make)(qint64)> void BM_ReadBytes(benchmark::State &state)
{
    const QByteArray text = Make(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.constData());
        const auto quotes = std::count(text.cbegin(), text.cend(), '"');
        benchmark::DoNotOptimize(quotes);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

} // namespace

BENCHMARK(BM_ReadBytes<listOfObjects>)
    ->Arg(50 << 10)
    ->Arg(500 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes<repeatedKeys>)
    ->Arg(50 << 10)
    ->Arg(500 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytes<deepNest>)->Arg(50 << 10)->Arg(500 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentParse<listOfObjects>)
    ->Arg(50 << 10)
    ->Arg(500 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentParse<repeatedKeys>)
    ->Arg(50 << 10)
    ->Arg(500 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DocumentParse<deepNest>)
    ->Arg(50 << 10)
    ->Arg(500 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan<listOfObjects>)->Arg(50 << 10)->Arg(500 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan<repeatedKeys>)->Arg(50 << 10)->Arg(500 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scan<deepNest>)->Arg(50 << 10)->Arg(500 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
