#pragma once
// The records of the ML analysis answers: the backend's models, the anomalies its anomaly model
// found and its insights. Tolerant readers: a key that is missing or null takes its default, a key
// present with a value of another JSON type throws JsonTypeError (and with it the whole list).
#include <QColor>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct MLModel {
    QString name = QStringLiteral("Unknown Model");
    QString type = QStringLiteral("unknown");
    QString version;
    QString status = QStringLiteral("unknown");
    std::optional<double> accuracy; // a fraction
    qint64 trainingSize = 0;
    std::optional<QDateTime> trainedAt; // none as well for text that does not parse or a year before 1971
    QStringList featureNames;           // entries that are not text dropped

    // Exactly "ready" (letter case counts).
    bool isReady() const { return status == QLatin1String("ready"); }

    static MLModel fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const MLModel &) const = default;
};

struct AnomalyDetection {
    QString value = QStringLiteral("Anomalous Indicator");
    QString model = QStringLiteral("unknown"); // "method", else "model"
    QString severity = QStringLiteral("unknown");
    std::optional<double> score; // "score", else "anomaly_score"
    std::optional<double> threshold;
    std::optional<double> confidence;
    std::optional<QDateTime> detectedAt; // "computed_at", else "detected_at"
    std::optional<QString> type;
    QStringList contributors; // entries that are not text dropped

    // "Contributing features: a, b", else a sentence from the type.
    QString description() const;

    static AnomalyDetection fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const AnomalyDetection &) const = default;
};

struct MLInsight {
    QString title = QStringLiteral("Insight");
    QString description;
    QString severity = QStringLiteral("info");

    // By the lower-cased severity: critical, high, warning, anything else.
    QColor color() const;
    QString icon() const;

    static MLInsight fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const MLInsight &) const = default;
};

// Every element must be an object; the first failing element fails the list.
QList<MLModel> mlModelsFromJson(const QJsonArray &items);
QList<AnomalyDetection> anomaliesFromJson(const QJsonArray &items);
QList<MLInsight> insightsFromJson(const QJsonArray &items);

} // namespace kav::app
