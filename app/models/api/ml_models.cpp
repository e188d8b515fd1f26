#include "models/api/ml_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

namespace kav::app {

namespace {

// A list under `key` whose text entries are kept and others dropped; the value itself must be a list.
QStringList textEntries(const QJsonObject &json, const QString &key)
{
    QStringList texts;
    for (const QJsonValue &entry : json::array(json, key))
        if (entry.isString())
            texts << entry.toString();
    return texts;
}

// The first of two keys that is present.
std::optional<QJsonValue> firstPresent(const QJsonObject &json, const QString &key,
                                       const QString &fallbackKey)
{
    if (auto value = json::present(json, key))
        return value;
    return json::present(json, fallbackKey);
}

QString textOf(const QJsonObject &json, const QString &key, const QString &fallbackKey, const QString &absent)
{
    const QString used = json::present(json, key) ? key : fallbackKey;
    return json::string(json, used, absent);
}

std::optional<double> numberOf(const QJsonObject &json, const QString &key, const QString &fallbackKey)
{
    return json::optNumber(json, json::present(json, key) ? key : fallbackKey);
}

std::optional<QDateTime> timeOf(const QJsonObject &json, const QString &key, const QString &fallbackKey)
{
    const std::optional<QJsonValue> value = firstPresent(json, key, fallbackKey);
    if (!value)
        return std::nullopt;
    return json::optDateTime(json, json::present(json, key) ? key : fallbackKey);
}

void putNumber(QJsonObject &json, const QString &key, const std::optional<double> &value)
{
    if (value)
        json.insert(key, *value);
}

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

template<typename T> QList<T> listOf(const QJsonArray &items)
{
    return json::listOf<T>(items, &T::fromJson);
}

} // namespace

MLModel MLModel::fromJson(const QJsonObject &json)
{
    MLModel model;
    model.name = json::string(json, QStringLiteral("name"), model.name);
    model.type = json::string(json, QStringLiteral("type"), model.type);
    model.version = json::string(json, QStringLiteral("version"));
    model.status = json::string(json, QStringLiteral("status"), model.status);
    model.accuracy = json::optNumber(json, QStringLiteral("accuracy"));
    if (const auto size = json::optNumber(json, QStringLiteral("training_size")))
        model.trainingSize = json::toInteger<qint64>(*size).value_or(0);
    const auto trained = json::optDateTime(json, QStringLiteral("trained_at"));
    if (trained && trained->toUTC().date().year() >= 1971)
        model.trainedAt = trained;
    model.featureNames = textEntries(json, QStringLiteral("feature_names"));
    return model;
}

QJsonObject MLModel::toJson() const
{
    QJsonObject json{{QStringLiteral("name"), name},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("version"), version},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("training_size"), double(trainingSize)},
                     {QStringLiteral("feature_names"), texts(featureNames)}};
    putNumber(json, QStringLiteral("accuracy"), accuracy);
    if (trainedAt)
        json.insert(QStringLiteral("trained_at"), toIsoStringWithOffset(*trainedAt));
    return json;
}

QString AnomalyDetection::description() const
{
    if (!contributors.isEmpty())
        return QStringLiteral("Contributing features: ") + contributors.join(QStringLiteral(", "));
    if (!type)
        return QStringLiteral("Indicator flagged as anomalous by the model");
    return QStringLiteral("Anomalous ") + *type + QStringLiteral(" indicator flagged by the model");
}

AnomalyDetection AnomalyDetection::fromJson(const QJsonObject &json)
{
    AnomalyDetection anomaly;
    anomaly.value = json::string(json, QStringLiteral("value"), anomaly.value);
    anomaly.model = textOf(json, QStringLiteral("method"), QStringLiteral("model"), anomaly.model);
    anomaly.severity = json::string(json, QStringLiteral("severity"), anomaly.severity);
    anomaly.score = numberOf(json, QStringLiteral("score"), QStringLiteral("anomaly_score"));
    anomaly.threshold = json::optNumber(json, QStringLiteral("threshold"));
    anomaly.confidence = json::optNumber(json, QStringLiteral("confidence"));
    anomaly.detectedAt = timeOf(json, QStringLiteral("computed_at"), QStringLiteral("detected_at"));
    anomaly.type = json::optString(json, QStringLiteral("type"));
    anomaly.contributors = textEntries(json, QStringLiteral("contributors"));
    // Checked for its kind, not kept.
    json::optString(json, json::present(json, QStringLiteral("indicator_id")) ? QStringLiteral("indicator_id")
                                                                              : QStringLiteral("id"));
    return anomaly;
}

QJsonObject AnomalyDetection::toJson() const
{
    QJsonObject json{{QStringLiteral("value"), value},
                     {QStringLiteral("method"), model},
                     {QStringLiteral("severity"), severity},
                     {QStringLiteral("contributors"), texts(contributors)}};
    putNumber(json, QStringLiteral("score"), score);
    putNumber(json, QStringLiteral("threshold"), threshold);
    putNumber(json, QStringLiteral("confidence"), confidence);
    if (detectedAt)
        json.insert(QStringLiteral("computed_at"), toIsoStringWithOffset(*detectedAt));
    if (type)
        json.insert(QStringLiteral("type"), *type);
    return json;
}

QColor MLInsight::color() const
{
    const QString level = severity.toLower();
    if (level == QLatin1String("critical"))
        return QColor(0xE0, 0x35, 0x4A);
    if (level == QLatin1String("high"))
        return QColor(0xFF, 0x5C, 0x6C);
    if (level == QLatin1String("warning"))
        return QColor(0xFF, 0x3D, 0xA6);
    return QColor(0x9A, 0x9C, 0xA6);
}

QString MLInsight::icon() const
{
    const QString level = severity.toLower();
    if (level == QLatin1String("critical") || level == QLatin1String("high"))
        return QStringLiteral("danger_triangle");
    if (level == QLatin1String("warning"))
        return QStringLiteral("graph_up");
    return QStringLiteral("chart");
}

MLInsight MLInsight::fromJson(const QJsonObject &json)
{
    MLInsight insight;
    insight.title = json::string(json, QStringLiteral("title"), insight.title);
    insight.description = json::string(json, QStringLiteral("description"));
    insight.severity = json::string(json, QStringLiteral("severity"), insight.severity);
    // Read for their kinds, not kept.
    json::optString(json, QStringLiteral("generated_at"));
    json::optString(json, QStringLiteral("id"));
    return insight;
}

QJsonObject MLInsight::toJson() const
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("description"), description},
            {QStringLiteral("severity"), severity}};
}

QList<MLModel> mlModelsFromJson(const QJsonArray &items)
{
    return listOf<MLModel>(items);
}

QList<AnomalyDetection> anomaliesFromJson(const QJsonArray &items)
{
    return listOf<AnomalyDetection>(items);
}

QList<MLInsight> insightsFromJson(const QJsonArray &items)
{
    return listOf<MLInsight>(items);
}

} // namespace kav::app
