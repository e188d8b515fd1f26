// The ML analysis readers (models, anomalies, insights) on arbitrary answer texts. Properties beyond
// "no crash":
//  - a list reads to records or fails with JsonTypeError, never anything else;
//  - every record read writes itself back (toJson) to a form that reads to the same record;
//  - an anomaly's description is one of its three forms.
#include "fuzz_support.h"

#include "core/clock.h"
#include "models/api/json_reader.h"
#include "models/api/ml_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

using namespace kav::app;

namespace {

template<typename T, typename Read> void readList(const QJsonValue &value, Read read, const char *what)
{
    if (!value.isArray())
        return;
    QList<T> records;
    try {
        records = read(value.toArray());
    } catch (const JsonTypeError &) {
        return;
    }
    for (const T &record : records)
        kav::fuzz::check(T::fromJson(record.toJson()) == record, what);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock;
    static ScopedClock scoped(clock);

    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject answer = document.object();
    readList<MLModel>(answer.value(QStringLiteral("models")), &mlModelsFromJson, "model round trip");
    readList<AnomalyDetection>(answer.value(QStringLiteral("anomalies")), &anomaliesFromJson,
                               "anomaly round trip");
    readList<MLInsight>(answer.value(QStringLiteral("insights")), &insightsFromJson, "insight round trip");
    try {
        const AnomalyDetection anomaly = AnomalyDetection::fromJson(answer);
        const QString description = anomaly.description();
        kav::fuzz::check(description.startsWith(QStringLiteral("Contributing features: ")) ||
                             description == QStringLiteral("Indicator flagged as anomalous by the model") ||
                             (description.startsWith(QStringLiteral("Anomalous ")) &&
                              description.endsWith(QStringLiteral(" indicator flagged by the model"))),
                         "anomaly description");
    } catch (const JsonTypeError &) {
    }
    return 0;
}
