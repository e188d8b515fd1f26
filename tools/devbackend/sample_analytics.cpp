#include "sample_analytics.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>

namespace kav::devbackend::analytics {

namespace {

QString ago(const SampleData &data, qint64 seconds)
{
    return data.reference().addSecs(-seconds).toUTC().toString(Qt::ISODate);
}

// Days covered by a period, for figures that grow with it.
int days(const QString &period)
{
    if (period == QLatin1String("24h"))
        return 1;
    if (period == QLatin1String("30d"))
        return 30;
    if (period == QLatin1String("90d"))
        return 90;
    return 7;
}

QHash<QString, int> indicatorTypes(const SampleData &data)
{
    QHash<QString, int> counts;
    for (const QJsonValue &indicator : data.indicators)
        ++counts[indicator.toObject().value(QStringLiteral("type")).toString()];
    return counts;
}

} // namespace

QJsonObject mlModels(const SampleData &data)
{
    return {{"models",
             QJsonArray{
                 QJsonObject{{"name", "Isolation Forest"},
                             {"type", "anomaly_detection"},
                             {"version", "2.1"},
                             {"status", "ready"},
                             {"accuracy", 0.934},
                             {"training_size", 18452},
                             {"trained_at", ago(data, 3 * 86400)},
                             {"feature_names", QJsonArray{"entropy", "domain_age", "asn_reputation", "ttl"}}},
                 QJsonObject{{"name", "URL Classifier"},
                             {"type", "classification"},
                             {"version", "3.2"},
                             {"status", "ready"},
                             {"accuracy", 0.78},
                             {"training_size", 52010},
                             {"trained_at", ago(data, 20 * 3600)},
                             {"feature_names", QJsonArray{"path_length", "tld", "keyword_hits"}}},
                 QJsonObject{{"name", "Campaign Clustering"},
                             {"type", "clustering"},
                             {"version", ""},
                             {"status", "training"},
                             {"training_size", 0},
                             {"feature_names", QJsonArray{}}}}}};
}

QJsonObject anomalies(const SampleData &data)
{
    QJsonArray list;
    const char *severities[] = {"critical", "high", "medium", "low"};
    for (int i = 0; i < 4 && i * 7 < data.indicators.size(); ++i) {
        const QJsonObject indicator = data.indicators.at(i * 7).toObject();
        QJsonObject anomaly{{"indicator_id", indicator.value(QStringLiteral("id"))},
                            {"value", indicator.value(QStringLiteral("value"))},
                            {"type", indicator.value(QStringLiteral("type"))},
                            {"method", "isolation_forest"},
                            {"severity", severities[i]},
                            {"score", 0.97 - 0.08 * i},
                            {"threshold", 0.6},
                            {"confidence", 0.9 - 0.1 * i},
                            {"computed_at", ago(data, (i + 1) * 2400)}};
        if (i % 2 == 0)
            anomaly.insert("contributors", QJsonArray{"domain_age", "entropy"});
        list.append(anomaly);
    }
    return {{"anomalies", list}};
}

QJsonObject insights(const SampleData &data)
{
    return {
        {"insights",
         QJsonArray{
             QJsonObject{{"id", "in-1"},
                         {"title", "Phishing domains up this week"},
                         {"description", "New phishing domains rose by a fifth, most of them registered "
                                         "in the last 48 hours."},
                         {"severity", "warning"},
                         {"generated_at", ago(data, 3600)}},
             QJsonObject{{"id", "in-2"},
                         {"title", "Critical cluster around one registrar"},
                         {"description", "Twelve critical indicators share one registrar and name servers."},
                         {"severity", "critical"},
                         {"generated_at", ago(data, 7200)}},
             QJsonObject{{"id", "in-3"},
                         {"title", "Model drift within bounds"},
                         {"description", "Feature distributions stay close to the training set."},
                         {"severity", "info"},
                         {"generated_at", ago(data, 86400)}}}}};
}

QJsonObject threats(const SampleData &data, const QString &period)
{
    const QHash<QString, int> types = indicatorTypes(data);
    const int scale = days(period);
    QJsonArray byType;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        byType.append(QJsonObject{{"category", it.key()}, {"count", it.value()}});
    return {{"period", period},
            {"summary", QJsonObject{{"total_indicators", data.indicators.size()},
                                    {"blocked_domains", 14 * scale},
                                    {"blocked_ips", 6 * scale}}},
            {"by_type", byType}};
}

QJsonObject alerts(const SampleData &, const QString &period)
{
    const int scale = days(period);
    return {{"period", period},
            {"total_alerts", 35 * scale},
            {"open_alerts", 3 + scale / 7},
            {"mtta_minutes", 12.4}};
}

QJsonObject geo(const SampleData &, const QString &period)
{
    const int scale = days(period);
    return {
        {"period", period},
        {"countries",
         QJsonArray{QJsonObject{{"country_name", "Russia"}, {"country_code", "RU"}, {"count", 42 * scale}},
                    QJsonObject{{"country_name", "China"}, {"country_code", "CN"}, {"count", 31 * scale}},
                    QJsonObject{{"country_code", "KP"}, {"count", 12 * scale}},
                    QJsonObject{{"country_name", "Iran"}, {"country_code", "IR"}, {"count", 9 * scale}}}}};
}

QJsonObject detections(const SampleData &, const QString &period)
{
    return {{"period", period}, {"detection_rate", 0.962}, {"false_positive_rate", 0.021}};
}

QJsonObject enterpriseStats(const SampleData &)
{
    return {{"mdm_integrations", 2},
            {"mdm_devices", 148},
            {"mdm_compliant_devices", 131},
            {"average_posture_score", 82.4},
            {"high_trust_devices", 117},
            {"low_trust_devices", 9},
            {"access_decisions_today", 2384},
            {"blocked_access_today", 37},
            {"siem_integrations", 3},
            {"events_sent_today", 15872},
            {"overall_compliance_score", 91.25},
            {"compliance_reports", 6},
            {"open_findings", 14},
            {"critical_findings", 2}};
}

} // namespace kav::devbackend::analytics
