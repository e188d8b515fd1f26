#pragma once
// The sample answers of the analyst's ML, analytics and enterprise overview pages, made from the
// generated data (its reference time and its indicators), so that the figures agree with the rest
// of the sample backend and every time reads as recent.
#include "sample_data.h"

#include <QJsonObject>
#include <QString>

namespace kav::devbackend::analytics {

QJsonObject mlModels(const SampleData &data);
QJsonObject anomalies(const SampleData &data);
QJsonObject insights(const SampleData &data);
// The four period answers; `period` is "24h", "7d", "30d" or "90d" (anything else counts as 7d).
QJsonObject threats(const SampleData &data, const QString &period);
QJsonObject alerts(const SampleData &data, const QString &period);
QJsonObject geo(const SampleData &data, const QString &period);
QJsonObject detections(const SampleData &data, const QString &period);
QJsonObject enterpriseStats(const SampleData &data);

} // namespace kav::devbackend::analytics
