#pragma once
// The home shell's typed record of one scan finding. Missing keys take defaults (a missing severity
// reads "MEDIUM"); a value of the wrong type is an error.
#include <QList>
#include <QString>
#include <QVariantMap>

#include <stdexcept>

namespace kav::app {

struct ThreatDetection {
    QString id;
    QString name;
    QString description;
    QString severity = QStringLiteral("MEDIUM");
    QString type;
    QString path;
    bool requiresRoot = false;
    QVariantMap metadata;

    // Throws std::invalid_argument naming the key whose value has the wrong type.
    static ThreatDetection fromJson(const QVariantMap &json);
    // The readable findings, in order; a finding that cannot be read is left out with a log line, so
    // one malformed record from the native side does not cost the others.
    static QList<ThreatDetection> fromJsonList(const QList<QVariantMap> &findings);
    QVariantMap toJson() const;

    bool operator==(const ThreatDetection &) const = default;
};

} // namespace kav::app
