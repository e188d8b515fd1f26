#pragma once
// Wire models of the link and QR endpoints: the verdict for one link, the reputation record of a
// domain, the link categories, and the server verdict for the content of a QR code.
#include "models/api/severity_level.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <optional>

namespace kav::app {

// ---- UrlCategory: the 24 link categories

enum class UrlCategory {
    safe,
    phishing,
    malware,
    scam,
    spam,
    adult,
    gambling,
    drugs,
    violence,
    ads,
    tracking,
    cryptomining,
    cryptojacking,
    ransomware,
    commandAndControl,
    botnet,
    exploit,
    driveByDownload,
    suspicious,
    uncategorized,
    parked,
    suspiciousTld,
    typosquatting,
    unknown,
};

// The member whose wire string equals `text` exactly (case matters); `unknown` when none does.
UrlCategory urlCategoryFromString(QStringView text);
QString wireString(UrlCategory category);  // "command_and_control", "drive_by_download" ...
QString displayName(UrlCategory category); // "Command & Control", "Drive-by Download" ...
// Every member in declaration order.
QList<UrlCategory> allUrlCategories();

// ---- link verdict

struct UrlThreat {
    QString description;
    bool operator==(const UrlThreat &) const = default;
};

struct UrlReputationResult {
    QString url;
    QString domain;
    bool isSafe = false;
    bool shouldBlock = false;
    UrlCategory category = UrlCategory::unknown;
    SeverityLevel threatLevel = SeverityLevel::unknown;
    double confidence = 0.0; // not clamped
    std::optional<QString> description;
    QStringList warnings;
    std::optional<QString> blockReason;
    bool allowOverride = false;
    std::optional<QString> campaignName;
    std::optional<QString> threatActorName;
    bool cacheHit = false;
    QDateTime checkedAt;
    QList<UrlThreat> threats;              // derived: one entry when unsafe or blocked
    std::optional<QString> recommendation; // derived: block reason, else the warnings

    // "url", "is_safe", "should_block", "category", "threat_level" and "checked_at" are required;
    // when one is missing the JsonFormatError lists the keys the answer held. "checked_at" is
    // parsed strictly.
    static UrlReputationResult fromJson(const QJsonObject &json);
    // Fills `threats` and `recommendation` from the other fields (for verdicts built directly).
    UrlReputationResult &derive();

    // 0 to 1: a base by threat level (critical 1.0, high 0.85, medium 0.6, low 0.35, else 0), times
    // the confidence clamped to 0..1 when the confidence is above 0.
    double riskScore() const;
    // Empty for `unknown`, else the one category.
    QList<UrlCategory> categories() const;

    bool operator==(const UrlReputationResult &) const = default;
};

// ---- domain reputation

struct SslInfo {
    bool valid = false;
    std::optional<QString> issuer;

    bool isValid() const { return valid; }
    bool operator==(const SslInfo &) const = default;
};

struct DomainReputation {
    QString domain;
    UrlCategory category = UrlCategory::unknown;
    bool isMalicious = false;
    bool isBlocked = false;
    double riskScore = 0.0;             // 0.0 clean to 1.0 worst
    std::optional<QDateTime> firstSeen; // the backend's zero time (year 1) reads as none
    std::optional<bool> certValid;
    std::optional<QString> certIssuer;
    std::optional<QString> asn;
    std::optional<QString> country;
    std::optional<QString> registrar;
    bool isNewDomain = false;

    // "domain", "category", "threat_level", "risk_score", "is_malicious" and "is_blocked" are
    // required; when one is missing the JsonFormatError lists the keys the answer held.
    static DomainReputation fromJson(const QJsonObject &json);

    std::optional<SslInfo> ssl() const;               // none without certValid
    std::optional<QString> asnOrg() const;            // asn when non-empty
    std::optional<QString> registrantCountry() const; // country when non-empty
    // Whole days from firstSeen to `now` (truncated toward zero); 0 without firstSeen.
    qint64 ageInDays(const QDateTime &now) const;
    qint64 ageInDays() const;       // against the application clock
    double reputationScore() const; // (1 - riskScore) * 100, clamped to 0..100

    bool operator==(const DomainReputation &) const = default;
};

// ---- QR verdict

enum class QrThreatLevel { safe, low, medium, high, critical, unknown };

// Exact match of the six wire strings; any other text throws JsonFormatError
// `Unknown QR threat level: "<text>"`.
QrThreatLevel qrThreatLevelFromString(QStringView text);
QString wireString(QrThreatLevel level);
int rank(QrThreatLevel level); // safe 0, low 1, medium 2, high 3, critical 4, unknown 0

struct QrScanRequest {
    QString content;
    bool isImage = false;

    // {"content": content, "is_image": false}: the content is always sent as text.
    QJsonObject toJson() const;
    bool operator==(const QrScanRequest &) const = default;
};

struct QrThreatIntelMatch {
    QString indicatorId;
    QString indicatorType;
    std::optional<QString> campaign;
    std::optional<QString> threatActor;
    qint64 confidence = 0; // any JSON number, truncated toward zero

    static QrThreatIntelMatch fromJson(const QJsonObject &json);
    bool operator==(const QrThreatIntelMatch &) const = default;
};

struct QrThreat {
    QString type = QStringLiteral("unknown");
    SeverityLevel severity = SeverityLevel::unknown;
    QString description;
    std::optional<QString> evidence;
    std::optional<QrThreatIntelMatch> threatIntelMatch;

    static QrThreat fromJson(const QJsonObject &json);
    bool operator==(const QrThreat &) const = default;
};

struct QrScanResult {
    QString id;
    QString rawContent;
    QString contentType = QStringLiteral("unknown");
    QrThreatLevel threatLevel = QrThreatLevel::unknown;
    double threatScore = 0.0; // 0 to 100
    QList<QrThreat> threats;
    std::optional<QJsonObject> parsedContent;
    bool isSafe = false;
    bool shouldBlock = false;
    QStringList warnings;
    QStringList recommendations;
    QDateTime scannedAt;
    // "analysis_duration" is nanoseconds on the wire; kept in whole microseconds.
    std::optional<std::chrono::microseconds> analysisDuration;

    // "threat_level" and "scanned_at" must be strings (JsonFormatError
    // `QR scan response is missing "<key>"`); the level must be a wire string; "scanned_at" is
    // parsed strictly.
    static QrScanResult fromJson(const QJsonObject &json);

    bool hasThreats() const { return !threats.isEmpty(); }
    double riskScore() const; // threatScore / 100, clamped to 0..1
    // The recommendations followed by the warnings, joined with "\n"; none when both are empty.
    std::optional<QString> recommendation() const;

    bool operator==(const QrScanResult &) const = default;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::UrlCategory)
Q_DECLARE_METATYPE(kav::app::QrThreatLevel)
