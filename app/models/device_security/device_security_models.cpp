#include "models/device_security/device_security_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>

#include <cmath>

namespace kav::app {

namespace {

bool isTrue(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isBool() && value.toBool();
}

// The value as text when it is a text or a number ("" otherwise).
QString textOf(const QJsonValue &value)
{
    return RemoteCommand::idText(value);
}

std::optional<QString> nonEmptyText(const QJsonObject &json, const QString &key)
{
    const QString value = textOf(json.value(key));
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QDateTime> isoTime(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

// A whole number from a JSON number (truncated), `fallback` for anything else.
int wholeNumber(const QJsonValue &value, int fallback)
{
    if (!value.isDouble())
        return fallback;
    return json::toInteger<int>(value.toDouble()).value_or(fallback);
}

} // namespace

std::optional<DeviceLocation> DeviceLocation::fromJson(const QJsonObject &json, const QDateTime &now)
{
    const QJsonValue latitude = json.value(QStringLiteral("latitude"));
    const QJsonValue longitude = json.value(QStringLiteral("longitude"));
    // The backend's recorded answers name the time "recorded_at" and the radius "accuracy"; both
    // spellings are read.
    QJsonValue timestamp = json.value(QStringLiteral("timestamp"));
    if (!timestamp.isString())
        timestamp = json.value(QStringLiteral("recorded_at"));
    if (!latitude.isDouble() || !longitude.isDouble() || !timestamp.isString())
        return std::nullopt;
    DeviceLocation location;
    location.latitude = latitude.toDouble();
    location.longitude = longitude.toDouble();
    if (const QJsonValue accuracy = json.value(QStringLiteral("accuracy_meters")); accuracy.isDouble())
        location.accuracyMeters = accuracy.toDouble();
    else if (const QJsonValue radius = json.value(QStringLiteral("accuracy")); radius.isDouble())
        location.accuracyMeters = radius.toDouble();
    location.timestamp = isoTime(timestamp).value_or(now);
    location.address = nonEmptyText(json, QStringLiteral("address"));
    return location;
}

std::optional<SIMInfo> SIMInfo::fromJson(const QJsonObject &json, const QSet<QString> &trusted)
{
    const QJsonValue iccid = json.value(QStringLiteral("iccid"));
    if (!iccid.isString() || iccid.toString().isEmpty())
        return std::nullopt;
    SIMInfo sim;
    sim.iccid = iccid.toString();
    sim.carrier = nonEmptyText(json, QStringLiteral("carrier"));
    sim.phoneNumber = nonEmptyText(json, QStringLiteral("phone_number"));
    sim.isActive = isTrue(json, QStringLiteral("is_active"));
    sim.isTrusted = trusted.contains(sim.iccid);
    return sim;
}

SIMChangeEvent SIMChangeEvent::fromJson(const QJsonObject &json, const QSet<QString> &trusted,
                                        const QDateTime &now)
{
    SIMChangeEvent event;
    if (const auto type = nonEmptyText(json, QStringLiteral("event_type")))
        event.eventType = *type;
    if (const auto risk = nonEmptyText(json, QStringLiteral("risk_level")))
        event.riskLevel = *risk;
    if (const QJsonValue old = json.value(QStringLiteral("old_sim")); old.isObject())
        event.oldSim = SIMInfo::fromJson(old.toObject(), trusted);
    if (const QJsonValue fresh = json.value(QStringLiteral("new_sim")); fresh.isObject())
        event.newSim = SIMInfo::fromJson(fresh.toObject(), trusted);
    event.detectedAt = isoTime(json.value(QStringLiteral("detected_at"))).value_or(now);
    return event;
}

QString SIMChangeEvent::description() const
{
    const auto carrierOf = [](const std::optional<SIMInfo> &sim) -> std::optional<QString> {
        if (sim && sim->carrier)
            return sim->carrier;
        return std::nullopt;
    };
    if (eventType == u"inserted") {
        const auto carrier = carrierOf(newSim);
        return QStringLiteral("SIM inserted") + (carrier ? QStringLiteral(" (%1)").arg(*carrier) : QString());
    }
    if (eventType == u"removed") {
        const auto carrier = carrierOf(oldSim);
        return QStringLiteral("SIM removed") + (carrier ? QStringLiteral(" (%1)").arg(*carrier) : QString());
    }
    if (eventType == u"swapped") {
        QString text = QStringLiteral("SIM swapped");
        if (const auto from = carrierOf(oldSim))
            text += QStringLiteral(" from ") + *from;
        if (const auto to = carrierOf(newSim))
            text += QStringLiteral(" to ") + *to;
        return text;
    }
    if (eventType == u"changed")
        return QStringLiteral("SIM changed in slot");
    return QStringLiteral("SIM event: ") + eventType;
}

ThiefSelfie ThiefSelfie::fromJson(const QJsonObject &json)
{
    ThiefSelfie selfie;
    selfie.imageUrl = textOf(json.value(QStringLiteral("image_url")));
    selfie.triggerType = textOf(json.value(QStringLiteral("trigger_type")));
    selfie.capturedAt = isoTime(json.value(QStringLiteral("captured_at")));
    return selfie;
}

QString OSVulnerability::affectedVersionsText(const QJsonValue &ranges)
{
    QStringList texts;
    for (const QJsonValue &entry : ranges.toArray()) {
        if (!entry.isObject())
            continue;
        const QString min = textOf(entry.toObject().value(QStringLiteral("min_version")));
        const QString max = textOf(entry.toObject().value(QStringLiteral("max_version")));
        if (!min.isEmpty() && !max.isEmpty())
            texts << min + QStringLiteral(" - ") + max;
        else if (!min.isEmpty())
            texts << QStringLiteral(">= ") + min;
        else if (!max.isEmpty())
            texts << QStringLiteral("<= ") + max;
    }
    return texts.isEmpty() ? QStringLiteral("unknown") : texts.join(QStringLiteral(", "));
}

OSVulnerability OSVulnerability::fromJson(const QJsonObject &json)
{
    OSVulnerability vulnerability;
    if (const auto id = nonEmptyText(json, QStringLiteral("id")))
        vulnerability.id = *id;
    vulnerability.title = textOf(json.value(QStringLiteral("title")));
    vulnerability.description = textOf(json.value(QStringLiteral("description")));
    if (const auto severity = nonEmptyText(json, QStringLiteral("severity")))
        vulnerability.severity = *severity;
    if (const QJsonValue score = json.value(QStringLiteral("cvss_score")); score.isDouble())
        vulnerability.cvssScore = score.toDouble();
    vulnerability.affectedVersions = affectedVersionsText(json.value(QStringLiteral("affected_versions")));
    vulnerability.patchedIn = nonEmptyText(json, QStringLiteral("patched_in"));
    vulnerability.isExploited = isTrue(json, QStringLiteral("is_exploited"));
    return vulnerability;
}

DeviceSecurityStatus DeviceSecurityStatus::fromJson(const QJsonObject &json,
                                                    const QList<OSVulnerability> &keep, const QDateTime &now)
{
    DeviceSecurityStatus status;
    const QJsonObject info = json.value(QStringLiteral("device_info")).toObject();
    const QString state = textOf(info.value(QStringLiteral("status")));
    status.isLost = state == u"lost";
    status.isStolen = state == u"stolen";
    status.isLocked = state == u"locked";
    status.isRooted = isTrue(json, QStringLiteral("is_rooted"));
    status.antiTheftEnabled = isTrue(json, QStringLiteral("anti_theft_enabled"));
    // A count, or (in the recorded answers) the list of the pending commands.
    const QJsonValue pending = json.value(QStringLiteral("pending_commands"));
    status.pendingCommands = pending.isArray() ? int(pending.toArray().size()) : wholeNumber(pending, 0);
    status.simChangeAlerts = wholeNumber(json.value(QStringLiteral("sim_change_alerts")), 0);
    if (const QJsonValue last = json.value(QStringLiteral("last_location")); last.isObject())
        status.lastKnownLocation = DeviceLocation::fromJson(last.toObject(), now);
    status.lastSeen = isoTime(info.value(QStringLiteral("last_seen")));
    if (const QJsonValue score = json.value(QStringLiteral("overall_score")); score.isDouble()) {
        const double rounded = std::round(score.toDouble());
        status.securityScore = json::toInteger<int>(rounded);
    }
    status.vulnerabilities = keep;
    return status;
}

AntiTheftSettings AntiTheftSettings::fromBackendJson(const QJsonObject &json, bool ringEnabled,
                                                     std::optional<QString> lockMessage)
{
    AntiTheftSettings settings;
    settings.locateEnabled = isTrue(json, QStringLiteral("enable_remote_locate"));
    settings.lockEnabled = isTrue(json, QStringLiteral("enable_remote_lock"));
    settings.wipeEnabled = isTrue(json, QStringLiteral("enable_remote_wipe"));
    settings.simMonitoringEnabled = isTrue(json, QStringLiteral("enable_sim_alert"));
    settings.thiefSelfieEnabled = isTrue(json, QStringLiteral("enable_thief_selfie"));
    settings.maxUnlockAttempts = wholeNumber(json.value(QStringLiteral("selfie_after_attempts")), 5);
    settings.ringEnabled = ringEnabled;
    settings.lockMessage = std::move(lockMessage);
    for (const QJsonValue &iccid : json.value(QStringLiteral("trusted_sim_iccids")).toArray()) {
        const QString text = textOf(iccid);
        if (!text.isEmpty())
            settings.trustedSimIccids << text;
    }
    return settings;
}

QJsonObject AntiTheftSettings::toUpdateJson() const
{
    return {{QStringLiteral("enable_remote_locate"), locateEnabled},
            {QStringLiteral("enable_remote_lock"), lockEnabled},
            {QStringLiteral("enable_remote_wipe"), wipeEnabled},
            {QStringLiteral("enable_thief_selfie"), thiefSelfieEnabled},
            {QStringLiteral("enable_sim_alert"), simMonitoringEnabled},
            {QStringLiteral("selfie_after_attempts"), maxUnlockAttempts},
            {QStringLiteral("selfie_on_wrong_pin"), thiefSelfieEnabled}};
}

AgentPolicy AntiTheftSettings::toAgentPolicy() const
{
    AgentPolicy policy;
    policy.enableRemoteLocate = locateEnabled;
    policy.enableRemoteLock = lockEnabled;
    policy.enableRemoteWipe = wipeEnabled;
    policy.enableThiefSelfie = thiefSelfieEnabled;
    policy.enableSimAlert = simMonitoringEnabled;
    return policy;
}

ScoreBand scoreBand(std::optional<int> score)
{
    if (!score)
        return ScoreBand::none;
    if (*score < 50)
        return ScoreBand::poor;
    if (*score < 80)
        return ScoreBand::fair;
    return ScoreBand::good;
}

QString scoreBandLine(ScoreBand band)
{
    switch (band) {
    case ScoreBand::none:
        return QStringLiteral("Not assessed yet — run a scan");
    case ScoreBand::poor:
        return QStringLiteral("Your device needs attention");
    case ScoreBand::fair:
        return QStringLiteral("Some security improvements needed");
    case ScoreBand::good:
        return QStringLiteral("Your device is well protected");
    }
    return {};
}

std::optional<QByteArray> inlineJpeg(const QString &imageUrl)
{
    static const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    if (!imageUrl.startsWith(prefix))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(imageUrl.mid(prefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QString remoteImageText(const QString &imageUrl)
{
    const QString shown = imageUrl.size() > 60 ? imageUrl.left(60) + QStringLiteral("…") : imageUrl;
    return QStringLiteral("Image stored remotely (") + shown +
           QStringLiteral(") — cannot be rendered inline");
}

QString coordinatesText(double latitude, double longitude)
{
    return QString::number(latitude, 'f', 6) + QStringLiteral(", ") + QString::number(longitude, 'f', 6);
}

QString locationAccuracyText(double metres)
{
    return QStringLiteral("±") + QString::number(std::round(metres), 'f', 0) + u'm';
}

QString relativeAgo(const QDateTime &time, const QDateTime &now)
{
    const qint64 minutes = time.secsTo(now) / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23)
        return QStringLiteral("%1d ago").arg(hours / 24);
    return QStringLiteral("%1h ago").arg(hours);
}

} // namespace kav::app
