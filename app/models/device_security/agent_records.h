#pragma once
// The values that pass between the device security console, the device agent, its background cycle
// and the app lock: the agent's policy in its stored and backend forms, a remote command as the
// backend queues it, the record of one handled command, the owner's message, and the console's
// command and status enumerations.
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>

namespace kav::app {

// Which remote actions the agent may carry out and how often it reports its location. The default
// is the agent's policy before the console hands it the owner's settings: everything off.
struct AgentPolicy {
    bool enableRemoteLocate = false;
    bool enableRemoteLock = false;
    bool enableRemoteWipe = false;
    bool enableThiefSelfie = false;
    bool enableSimAlert = false;
    std::chrono::seconds locationReportInterval{900};
    double significantChangeMeters = 150.0;

    static constexpr std::chrono::seconds kDefaultInterval{900};
    static constexpr double kDefaultChangeMeters = 150.0;

    // All seven keys; the interval as whole minutes (truncated). The stored form.
    QJsonObject toJson() const;
    // The stored form back. A switch is on only for the JSON `true`; a missing or null interval is
    // 15 minutes, a missing or null distance 150 m; either of another JSON type throws JsonTypeError
    // naming the key. An interval no whole number of minutes can hold throws too.
    static AgentPolicy fromLocalJson(const QJsonObject &json);
    // The backend's anti-theft settings object: only its five switches (each on only for the JSON
    // `true`); interval and distance stay at their defaults.
    static AgentPolicy fromBackendJson(const QJsonObject &json);

    bool operator==(const AgentPolicy &) const = default;
};

// One command of the backend's pending list.
struct RemoteCommand {
    QString id;   // the `id` value as text ("" when absent)
    QString type; // the `type` value as text ("" when absent)
    // The arguments: the `payload` text decoded as a JSON object; empty for a payload that is absent,
    // empty, not a text, not JSON or not an object.
    QJsonObject payload;
    // Why the payload text did not decode ("" when it did, or when there was no text to decode).
    QString payloadError;

    // Both id and type are known: the agent acts on it.
    bool isWellFormed() const { return !id.isEmpty() && !type.isEmpty(); }

    static RemoteCommand fromJson(const QJsonObject &json);
    // The text form of a JSON value as an id: a text as it is, an integral number without a decimal
    // point, any other number in its shortest form, true/false, "" for null, absent, arrays and
    // objects.
    static QString idText(const QJsonValue &value);
};

// The agent's record of one command it handled.
struct CommandExecution {
    QString commandId;
    QString status; // "executed", "failed" or "deferred"
    QString detail; // the acknowledged result or error, or why it was deferred

    static inline const QString executed = QStringLiteral("executed");
    static inline const QString failed = QStringLiteral("failed");
    static inline const QString deferred = QStringLiteral("deferred");
};

// The last message the owner sent to the device.
struct AgentDisplayMessage {
    QString title;
    QString message;
    QDateTime receivedAt;
};

// The commands the console can issue, in this order.
enum class DeviceCommand { locate, lock, wipe, ring };
QString deviceCommandValue(DeviceCommand command);
QString deviceCommandLabel(DeviceCommand command);
QString deviceCommandDescription(DeviceCommand command);

// The console's state of an issued command, in this order.
enum class CommandStatus { pending, executed, failed, expired };
QString commandStatusValue(CommandStatus status);
QString commandStatusLabel(CommandStatus status);
// An execution status as the console sees it: "executed" → executed, "deferred" → pending, any other
// text → failed.
CommandStatus commandStatusForExecution(const QString &executionStatus);

} // namespace kav::app
