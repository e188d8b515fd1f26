#pragma once
// One threat event pushed by the backend over the realtime stream.
#include "models/api/severity_level.h"
#include "models/api/threat_platform.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kav::app {

// A "threat" frame that cannot be read; the message names the offending key.
class ThreatEventFormatError : public std::runtime_error {
public:
    explicit ThreatEventFormatError(const QString &message);
};

struct ThreatEvent {
    QString type = QStringLiteral("unknown");
    QString value;
    SeverityLevel severity = SeverityLevel::info;
    QList<ThreatPlatform> platforms;
    std::optional<QString> campaignId;
    std::optional<QString> description;
    QDateTime timestamp;

    // Reads the event of a "threat" frame: its "data" object when present, otherwise the frame
    // itself. Every key is optional; a key of the wrong JSON type or a timestamp that does not
    // parse throws ThreatEventFormatError. A missing timestamp is the clock's now.
    static ThreatEvent fromFrame(const QJsonObject &frame);

    bool operator==(const ThreatEvent &) const = default;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ThreatEvent)
