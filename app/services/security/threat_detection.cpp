#include "services/security/threat_detection.h"

#include <QDebug>

namespace kav::app {

namespace {

[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw std::invalid_argument(
        QStringLiteral("ThreatDetection: \"%1\" is not %2").arg(key, QLatin1String(expected)).toStdString());
}

QString text(const QVariantMap &json, const QString &key, const QString &fallback = {})
{
    const QVariant value = json.value(key);
    if (value.isNull())
        return fallback;
    if (value.typeId() != QMetaType::QString)
        wrongType(key, "a text");
    return value.toString();
}

} // namespace

ThreatDetection ThreatDetection::fromJson(const QVariantMap &json)
{
    ThreatDetection detection;
    detection.id = text(json, QStringLiteral("id"));
    detection.name = text(json, QStringLiteral("name"));
    detection.description = text(json, QStringLiteral("description"));
    detection.severity = text(json, QStringLiteral("severity"), QStringLiteral("MEDIUM"));
    detection.type = text(json, QStringLiteral("type"));
    detection.path = text(json, QStringLiteral("path"));
    const QVariant root = json.value(QStringLiteral("requiresRoot"));
    if (!root.isNull() && root.typeId() != QMetaType::Bool)
        wrongType(QStringLiteral("requiresRoot"), "true or false");
    detection.requiresRoot = !root.isNull() && root.toBool();
    const QVariant metadata = json.value(QStringLiteral("metadata"));
    if (!metadata.isNull() && metadata.typeId() != QMetaType::QVariantMap)
        wrongType(QStringLiteral("metadata"), "a record");
    detection.metadata = metadata.toMap();
    return detection;
}

QList<ThreatDetection> ThreatDetection::fromJsonList(const QList<QVariantMap> &findings)
{
    QList<ThreatDetection> detections;
    detections.reserve(findings.size());
    for (const QVariantMap &finding : findings) {
        try {
            detections << fromJson(finding);
        } catch (const std::invalid_argument &error) {
            qDebug().noquote()
                << QStringLiteral("[Kavandor] Finding left out: %1").arg(QString::fromUtf8(error.what()));
        }
    }
    return detections;
}

QVariantMap ThreatDetection::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description},
            {QStringLiteral("severity"), severity},
            {QStringLiteral("type"), type},
            {QStringLiteral("path"), path},
            {QStringLiteral("requiresRoot"), requiresRoot},
            {QStringLiteral("metadata"), metadata}};
}

} // namespace kav::app
