#pragma once
// Records of the security-operations console: SIEM connections, event forwarders and alerts;
// response playbooks and their runs; outgoing webhooks; outside-service integrations.
//
// Shared reading rules: a text takes a string or nothing and a flag a bool or nothing (another kind
// is a JsonTypeError that fails the load); counts take any number, truncated toward zero; where two
// keys are named, the second (camelCase) one is read only when the first is missing or null. A time
// takes an ISO-8601 string; a missing or unparsable one stays unknown (and is shown so).
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct SiemConnection {
    QString name;
    QString type;
    QString endpoint;
    bool isConnected = false;
    qint64 eventsPerMinute = 0;
    qint64 eventsSent = 0;
    qint64 errors = 0;
    std::optional<QDateTime> lastSync;

    static SiemConnection fromJson(const QJsonObject &json);
    bool operator==(const SiemConnection &) const = default;
};

struct EventForwarder {
    QString name;
    QString destination;
    QStringList eventTypes;
    QString format = QStringLiteral("JSON");
    qint64 batchSize = 100;
    bool isEnabled = false;

    static EventForwarder fromJson(const QJsonObject &json);
    bool operator==(const EventForwarder &) const = default;
};

struct SiemAlert {
    QString severity = QStringLiteral("info");
    QString title;
    QString description;
    QString source;
    std::optional<QDateTime> createdAt;
    bool forwarded = false;
    std::optional<QString> forwardError; // an empty text counts as none

    static SiemAlert fromJson(const QJsonObject &json);
    bool operator==(const SiemAlert &) const = default;
};

struct PlaybookStep {
    QString name;
    QString action;

    static PlaybookStep fromJson(const QJsonObject &json);
    bool operator==(const PlaybookStep &) const = default;
};

struct Playbook {
    QString id;
    QString name = QStringLiteral("Unnamed Playbook");
    QString description;
    QString trigger;
    QList<PlaybookStep> steps;
    qint64 executionCount = 0;
    bool isEnabled = true;

    static Playbook fromJson(const QJsonObject &json);
    bool operator==(const Playbook &) const = default;
};

struct PlaybookExecution {
    QString id;
    QString playbookName;
    QString status = QStringLiteral("unknown");
    QString triggeredBy;
    std::optional<QDateTime> startedAt;
    qint64 stepsCompleted = 0;
    qint64 totalSteps = 0;
    qint64 duration = 0; // seconds

    static PlaybookExecution fromJson(const QJsonObject &json);
    bool operator==(const PlaybookExecution &) const = default;
};

struct Webhook {
    QString id;
    QString name;
    QString url;
    QString type = QStringLiteral("Custom");
    QStringList events;
    qint64 sentCount = 0;
    QString lastStatus;
    bool isEnabled = true;

    static Webhook fromJson(const QJsonObject &json);
    bool hasDelivered() const { return !lastStatus.isEmpty(); }
    bool operator==(const Webhook &) const = default;
};

struct Integration {
    static constexpr QRgb kDefaultColour = 0xFF9A9CA6;

    QString id;
    QString name = QStringLiteral("Unknown");
    QString type = QStringLiteral("other");
    QString description;
    QRgb colour = kDefaultColour;
    QStringList features;
    bool isConnected = false;

    static Integration fromJson(const QJsonObject &json);
    // The ARGB colour of a wire value: an integer as it is (no alpha added), a hexadecimal text
    // ("#C6FF3D", "C6FF3D", "0xFFC6FF3D"; six digits get an opaque alpha), the grey otherwise.
    static QRgb parseColor(const QJsonValue &value);
    bool operator==(const Integration &) const = default;
};

namespace secops {

// The SIEM products the console names, with their icon and brand colour, in display order.
struct SiemPlatform {
    QString name;
    QString icon;
    QRgb colour;
};
const QList<SiemPlatform> &supportedSiemPlatforms();
// The icon of a connection's SIEM type (compared in lower case); "server_square" for others.
QString siemIcon(const QString &type);

// A count as the SIEM tiles show it: "999", "1.3K", "1.5M" (one decimal).
QString compactCount(qint64 count);
// The sum of the webhooks' deliveries as the tile shows it: digits below 1,000, then "1.2K" and
// "2.5M" (one decimal).
QString sentCountText(qint64 count);
// "5m ago", "3h ago", "2d ago" from `then` to `now` (whole units, truncated); "Unknown" without a
// time.
QString ageText(const std::optional<QDateTime> &then, const QDateTime &now);
// The first character upper-cased.
QString capitalized(const QString &text);
// A URL the console accepts for a webhook: https with a host.
bool isWebhookUrl(const QString &text);
// The scheme and host of a webhook URL, the rest masked ("https://hooks.example.com/…"): the path
// of a delivery URL often carries its secret token.
QString maskedWebhookUrl(const QString &text);

} // namespace secops
} // namespace kav::app
