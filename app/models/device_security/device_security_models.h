#pragma once
// The device security console's view of this device as the backend keeps it: status, anti-theft
// settings, locations, SIM cards and their change events, photos taken after failed unlocks, OS
// vulnerabilities, and the commands the console issued. Readers are tolerant: a key that is absent
// or null (or of another type) takes its default, and an entry that lacks what identifies it is
// dropped (nullopt).
#include "models/device_security/agent_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct DeviceLocation {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> accuracyMeters;
    QDateTime timestamp;
    std::optional<QString> address;

    // None unless `latitude` and `longitude` are numbers and `timestamp` is a text; a timestamp that
    // does not parse is `now`.
    static std::optional<DeviceLocation> fromJson(const QJsonObject &json, const QDateTime &now);
};

struct SIMInfo {
    QString iccid;
    std::optional<QString> carrier;
    std::optional<QString> phoneNumber;
    bool isActive = false;
    bool isTrusted = false;

    // None unless `iccid` is a non-empty text.
    static std::optional<SIMInfo> fromJson(const QJsonObject &json, const QSet<QString> &trusted);
};

struct SIMChangeEvent {
    QString eventType = QStringLiteral("unknown");
    QString riskLevel = QStringLiteral("low");
    std::optional<SIMInfo> oldSim;
    std::optional<SIMInfo> newSim;
    QDateTime detectedAt;

    static SIMChangeEvent fromJson(const QJsonObject &json, const QSet<QString> &trusted,
                                   const QDateTime &now);
    // "SIM inserted (Carrier)", "SIM swapped from A to B", "SIM event: ported", ...
    QString description() const;
};

struct ThiefSelfie {
    QString imageUrl;
    QString triggerType;
    std::optional<QDateTime> capturedAt;

    static ThiefSelfie fromJson(const QJsonObject &json);
};

struct OSVulnerability {
    QString id = QStringLiteral("unknown");
    QString title;
    QString description;
    QString severity = QStringLiteral("unknown");
    double cvssScore = 0;
    QString affectedVersions = QStringLiteral("unknown");
    std::optional<QString> patchedIn;
    bool isExploited = false;

    static OSVulnerability fromJson(const QJsonObject &json);
    // "min - max", ">= min" or "<= max" per range, joined by ", "; "unknown" for none.
    static QString affectedVersionsText(const QJsonValue &ranges);
};

struct DeviceSecurityStatus {
    bool isLost = false;
    bool isStolen = false;
    bool isLocked = false;
    bool isRooted = false;
    bool antiTheftEnabled = false;
    int pendingCommands = 0;
    int simChangeAlerts = 0;
    std::optional<DeviceLocation> lastKnownLocation;
    std::optional<QDateTime> lastSeen;
    std::optional<int> securityScore;
    QList<OSVulnerability> vulnerabilities;

    // The security-status answer; the vulnerabilities are `keep` (they come from the audit alone).
    static DeviceSecurityStatus fromJson(const QJsonObject &json, const QList<OSVulnerability> &keep,
                                         const QDateTime &now);
};

struct AntiTheftSettings {
    bool locateEnabled = true;
    bool lockEnabled = true;
    bool wipeEnabled = false;
    bool ringEnabled = true; // kept on this device only
    bool simMonitoringEnabled = true;
    bool thiefSelfieEnabled = true;
    int maxUnlockAttempts = 5;
    std::optional<QString> lockMessage; // kept on this device only
    QStringList trustedSimIccids;

    // The backend's settings object with the two local values; a switch is on only for the JSON
    // `true`, so a key the backend leaves out reads as off.
    static AntiTheftSettings fromBackendJson(const QJsonObject &json, bool ringEnabled,
                                             std::optional<QString> lockMessage);
    // The keys the settings update sends (the client adds device_id).
    QJsonObject toUpdateJson() const;
    AgentPolicy toAgentPolicy() const;

    bool operator==(const AntiTheftSettings &) const = default;
};

struct IssuedCommand {
    QString commandId;
    DeviceCommand command = DeviceCommand::locate;
    QDateTime issuedAt;
    CommandStatus status = CommandStatus::pending;
    std::optional<QString> detail;
};

// How the console rates a security score: none, below 50, 50 to 79, 80 and above.
enum class ScoreBand { none, poor, fair, good };
ScoreBand scoreBand(std::optional<int> score);
// "Not assessed yet — run a scan", "Your device needs attention", ...
QString scoreBandLine(ScoreBand band);

// The JPEG bytes of a "data:image/jpeg;base64," URL; nullopt for any other URL or text that is not
// Base64. A remote image is never fetched.
std::optional<QByteArray> inlineJpeg(const QString &imageUrl);
// "Image stored remotely (<the URL, cut to 60 characters and "…">) — cannot be rendered inline".
QString remoteImageText(const QString &imageUrl);
// "48.100000, 11.580000".
QString coordinatesText(double latitude, double longitude);
// "±13m".
QString locationAccuracyText(double metres);

// A time as the console shows it: whole minutes under an hour ("5m ago"), whole days past 23 hours
// ("2d ago"), whole hours otherwise ("3h ago"). A time in the future gives minutes.
QString relativeAgo(const QDateTime &time, const QDateTime &now);

} // namespace kav::app
