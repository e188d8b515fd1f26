#include "models/device_security/agent_records.h"

#include "models/api/json_reader.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>

namespace kav::app {

namespace {

const QString kLocate = QStringLiteral("enable_remote_locate");
const QString kLock = QStringLiteral("enable_remote_lock");
const QString kWipe = QStringLiteral("enable_remote_wipe");
const QString kSelfie = QStringLiteral("enable_thief_selfie");
const QString kSim = QStringLiteral("enable_sim_alert");
const QString kInterval = QStringLiteral("location_report_interval_min");
const QString kDistance = QStringLiteral("significant_change_meters");

bool isTrue(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isBool() && value.toBool();
}

AgentPolicy switchesOf(const QJsonObject &json)
{
    AgentPolicy policy;
    policy.enableRemoteLocate = isTrue(json, kLocate);
    policy.enableRemoteLock = isTrue(json, kLock);
    policy.enableRemoteWipe = isTrue(json, kWipe);
    policy.enableThiefSelfie = isTrue(json, kSelfie);
    policy.enableSimAlert = isTrue(json, kSim);
    return policy;
}

} // namespace

QJsonObject AgentPolicy::toJson() const
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(locationReportInterval);
    return {
        {kLocate, enableRemoteLocate},       {kLock, enableRemoteLock}, {kWipe, enableRemoteWipe},
        {kSelfie, enableThiefSelfie},        {kSim, enableSimAlert},    {kInterval, qint64(minutes.count())},
        {kDistance, significantChangeMeters}};
}

AgentPolicy AgentPolicy::fromLocalJson(const QJsonObject &json)
{
    AgentPolicy policy = switchesOf(json);
    if (const std::optional<double> minutes = json::optNumber(json, kInterval)) {
        // Whole minutes, so that a stored policy always reads back as what was written; a number no
        // count of seconds can hold is as wrong as a text.
        const std::optional<qint64> whole = json::toInteger<qint64>(*minutes);
        if (!whole || std::abs(*whole) > std::numeric_limits<qint64>::max() / 60)
            throw JsonTypeError(QStringLiteral("\"%1\" is out of range").arg(kInterval));
        policy.locationReportInterval = std::chrono::minutes(*whole);
    }
    if (const std::optional<double> metres = json::optNumber(json, kDistance))
        policy.significantChangeMeters = *metres;
    return policy;
}

AgentPolicy AgentPolicy::fromBackendJson(const QJsonObject &json)
{
    return switchesOf(json);
}

QString RemoteCommand::idText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

RemoteCommand RemoteCommand::fromJson(const QJsonObject &json)
{
    RemoteCommand command;
    command.id = idText(json.value(QStringLiteral("id")));
    command.type = idText(json.value(QStringLiteral("type")));
    const QJsonValue payload = json.value(QStringLiteral("payload"));
    if (!payload.isString() || payload.toString().isEmpty())
        return command;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        command.payloadError = error.errorString();
    else if (document.isObject())
        command.payload = document.object();
    return command;
}

QString deviceCommandValue(DeviceCommand command)
{
    switch (command) {
    case DeviceCommand::locate:
        return QStringLiteral("locate");
    case DeviceCommand::lock:
        return QStringLiteral("lock");
    case DeviceCommand::wipe:
        return QStringLiteral("wipe");
    case DeviceCommand::ring:
        return QStringLiteral("ring");
    }
    return {};
}

QString deviceCommandLabel(DeviceCommand command)
{
    switch (command) {
    case DeviceCommand::locate:
        return QStringLiteral("Locate");
    case DeviceCommand::lock:
        return QStringLiteral("Lock");
    case DeviceCommand::wipe:
        return QStringLiteral("Wipe");
    case DeviceCommand::ring:
        return QStringLiteral("Ring");
    }
    return {};
}

QString deviceCommandDescription(DeviceCommand command)
{
    switch (command) {
    case DeviceCommand::locate:
        return QStringLiteral("Track device location");
    case DeviceCommand::lock:
        return QStringLiteral("Lock device remotely");
    case DeviceCommand::wipe:
        return QStringLiteral("Erase all data");
    case DeviceCommand::ring:
        return QStringLiteral("Play loud sound");
    }
    return {};
}

QString commandStatusValue(CommandStatus status)
{
    switch (status) {
    case CommandStatus::pending:
        return QStringLiteral("pending");
    case CommandStatus::executed:
        return QStringLiteral("executed");
    case CommandStatus::failed:
        return QStringLiteral("failed");
    case CommandStatus::expired:
        return QStringLiteral("expired");
    }
    return {};
}

QString commandStatusLabel(CommandStatus status)
{
    switch (status) {
    case CommandStatus::pending:
        return QStringLiteral("Pending");
    case CommandStatus::executed:
        return QStringLiteral("Executed");
    case CommandStatus::failed:
        return QStringLiteral("Failed");
    case CommandStatus::expired:
        return QStringLiteral("Expired");
    }
    return {};
}

CommandStatus commandStatusForExecution(const QString &executionStatus)
{
    if (executionStatus == CommandExecution::executed)
        return CommandStatus::executed;
    if (executionStatus == CommandExecution::deferred)
        return CommandStatus::pending;
    return CommandStatus::failed;
}

} // namespace kav::app
