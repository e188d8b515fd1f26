#pragma once
// Wire models of the network endpoints: the Wi-Fi audit request and its answer, flattened into
// threat rows for the network screens.
#include "models/api/severity_level.h"

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kav::app {

// The network as the audit request describes it.
struct WifiNetworkInfo {
    QString ssid;
    QString bssid;
    QString securityType; // the caller's name for the security level ("wpa2Psk" ...)
    int signalLevel = 0;
    bool isConnected = false;
    bool isHidden = false;

    // Lower-cases the text and maps it: "wpa3", "wpa2" (also "enterprise"), "wpa", "wep", "open"
    // (also "none"), else "unknown" — the first test that holds wins.
    static QString normalizeSecurityType(const QString &securityType);
    // "ssid", "bssid", "security_type" (normalised), "signal_level", "is_connected", "is_hidden".
    QJsonObject toJson() const;
    bool operator==(const WifiNetworkInfo &) const = default;
};

// What the network screens hand over for an audit of the current network.
struct WifiAuditRequest {
    QString ssid;
    QString bssid;
    QString securityType;
    int signalLevel = 0;

    // {"current_network": the network, connected and not hidden}.
    QJsonObject toJson() const;
    bool operator==(const WifiAuditRequest &) const = default;
};

struct WifiSecurityIssue {
    QString type = QStringLiteral("unknown");
    QString severity = QStringLiteral("low");
    QString title;
    QString description;

    static WifiSecurityIssue fromJson(const QJsonObject &json);
    // "safe" is info; "low", "medium", "high", "critical" map to themselves; anything else
    // (including other case) is unknown.
    SeverityLevel severityLevel() const;
    bool operator==(const WifiSecurityIssue &) const = default;
};

struct RogueApAlert {
    QString ssid;
    QString reason;

    static RogueApAlert fromJson(const QJsonObject &json);
    bool operator==(const RogueApAlert &) const = default;
};

struct EvilTwinAlert {
    QString ssid;
    QString description;

    static EvilTwinAlert fromJson(const QJsonObject &json);
    bool operator==(const EvilTwinAlert &) const = default;
};

// A recommendation of the audit answer; only its shape is checked, nothing is kept.
struct NetworkRecommendationInfo {
    static NetworkRecommendationInfo fromJson(const QJsonObject &json);
    bool operator==(const NetworkRecommendationInfo &) const = default;
};

// One row of the flattened audit.
struct WifiThreat {
    QString type;
    SeverityLevel severity = SeverityLevel::unknown;
    QString description;

    bool operator==(const WifiThreat &) const = default;
};

struct WifiAuditResult {
    QList<WifiSecurityIssue> securityIssues;
    QList<RogueApAlert> rogueApDetected;
    QList<EvilTwinAlert> evilTwinDetected;

    // "risk_level", "risk_score" and "audited_at" are required (the JsonFormatError lists the keys
    // the answer held) and checked, then dropped; "audited_at" must parse.
    static WifiAuditResult fromJson(const QJsonObject &json);
    // The security issues, then the rogue access points ("rogue_ap", high), then the evil twins
    // ("evil_twin", critical).
    QList<WifiThreat> threats() const;

    bool operator==(const WifiAuditResult &) const = default;
};

// One published VPN server.
struct VpnServer {
    QString name;
    QString place;  // "location" when the answer has that key, else "region"
    QString status; // as the backend words it ("ONLINE", "maintenance", ...); may be empty

    // "online" or "active", in any case.
    bool isOnline() const;
    static VpnServer fromJson(const QJsonObject &json);

    bool operator==(const VpnServer &) const = default;
};

} // namespace kav::app
