// Encode and decode of a 10,000-entry map with string keys and mixed values through the standard
// message codec, against the limits a reader would name: Qt's own binary form of the same value
// (QDataStream) both ways, and one pass that reads the encoded bytes.
#include <kavengine/codec.h>

#include <benchmark/benchmark.h>

#include <QDataStream>
#include <QIODevice>
#include <QVariantMap>

#include <algorithm>

using kav::engine::StandardMessageCodec;

namespace {

QVariantMap mixedMap(int entries)
{
    QVariantMap map;
    for (int i = 0; i < entries; ++i) {
        const QString key = QStringLiteral("key_%1").arg(i, 5, 10, QLatin1Char('0'));
        QVariant value;
        switch (i % 6) {
        case 0:
            value = i;
            break;
        case 1:
            value = qlonglong(i) << 33;
            break;
        case 2:
            value = i * 0.5;
            break;
        case 3:
            value = QStringLiteral("value number %1 ✓").arg(i);
            break;
        case 4:
            value = (i % 4) == 0;
            break;
        default:
            value = QVariantList{i, QStringLiteral("x"), QVariant()};
            break;
        }
        map.insert(key, value);
    }
    return map;
}

const QVariant &input()
{
    static const QVariant value = mixedMap(10000);
    return value;
}

void BM_EncodeMap10k(benchmark::State &state)
{
    const QVariant &value = input();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray encoded = StandardMessageCodec::encode(value);
        bytes += encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.SetBytesProcessed(bytes);
}

void BM_DecodeMap10k(benchmark::State &state)
{
    const QByteArray encoded = StandardMessageCodec::encode(input());
    for (auto _ : state) {
        const QVariant decoded = StandardMessageCodec::decode(encoded);
        benchmark::DoNotOptimize(decoded.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * encoded.size());
    state.counters["encoded_bytes"] = double(encoded.size());
}

void BM_DataStreamEncodeMap10k(benchmark::State &state)
{
    const QVariant &value = input();
    qint64 bytes = 0;
    for (auto _ : state) {
        QByteArray encoded;
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << value;
        bytes += encoded.size();
        benchmark::DoNotOptimize(encoded.constData());
    }
    state.SetBytesProcessed(bytes);
}

void BM_DataStreamDecodeMap10k(benchmark::State &state)
{
    QByteArray encoded;
    {
        QDataStream stream(&encoded, QIODevice::WriteOnly);
        stream << input();
    }
    for (auto _ : state) {
        QDataStream stream(encoded);
        QVariant decoded;
        stream >> decoded;
        benchmark::DoNotOptimize(decoded.constData());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * encoded.size());
    state.counters["encoded_bytes"] = double(encoded.size());
}

// Every byte of the codec's message read once (counting the zero bytes), nothing built.
void BM_ReadEncodedBytes(benchmark::State &state)
{
    const QByteArray encoded = StandardMessageCodec::encode(input());
    for (auto _ : state) {
        benchmark::DoNotOptimize(encoded.constData());
        const auto zeros = std::count(encoded.cbegin(), encoded.cend(), '\0');
        benchmark::DoNotOptimize(zeros);
    }
    state.SetBytesProcessed(qint64(state.iterations()) * encoded.size());
}

} // namespace

BENCHMARK(BM_EncodeMap10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeMap10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataStreamEncodeMap10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DataStreamDecodeMap10k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadEncodedBytes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
