#pragma once
// Wire models of the message analysis endpoints: the server verdict for a text message and its
// parts, the message verdict scale and the kinds of message threat.
#include "models/api/severity_level.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kav::app {

// ---- SmsThreatLevel: the message verdict scale (rank = position)

enum class SmsThreatLevel { safe, suspicious, dangerous, critical };

// Folds the backend's words onto the scale, exactly and case-sensitively: "safe"; "low", "medium",
// "suspicious"; "high", "dangerous"; "critical". Any other text throws JsonFormatError
// `Unknown SMS threat level: "<text>"`.
SmsThreatLevel smsThreatLevelFromString(QStringView text);
QString wireString(SmsThreatLevel level); // "safe", "suspicious", "dangerous", "critical"
int rank(SmsThreatLevel level);           // 0 to 3
QRgb colorArgb(SmsThreatLevel level);
QColor color(SmsThreatLevel level);

// ---- SmsThreatType: kinds of message threat

enum class SmsThreatType {
    phishing,
    smishing,
    malwareLink,
    scam,
    spam,
    executiveImpersonation,
    bankingFraud,
    packageDeliveryScam,
    otpFraud,
    premiumRate,
    unknown,
};

// Accepts the wire strings and the backend's aliases ("suspicious_link" is smishing,
// "malware_link" is malwareLink ...); anything else gives `unknown`.
SmsThreatType smsThreatTypeFromString(QStringView text);
QString wireString(SmsThreatType type);

// ---- SuspiciousIntent: the manipulation levers a message uses
//
// The message detail screen picks each intent's icon by its index, so the values are fixed. Verdicts
// produce only urgency, fear, reward and greed; the other members keep their places.
enum class SuspiciousIntent {
    urgency = 0,
    fear = 1,
    reward = 2,
    curiosity = 3,
    informationRequest = 4,
    impersonation = 5,
    greed = 6,
    verification = 7,
};

QString wireString(SuspiciousIntent intent); // the member's name
QString label(SuspiciousIntent intent);      // the member's name

// ---- request

struct SmsAnalysisRequest {
    QString body;
    std::optional<QString> sender;
    std::optional<QDateTime> timestamp;

    // {"body"} then "sender" and "timestamp" (UTC ISO-8601 ending in "Z") only when set.
    QJsonObject toJson() const;
    bool operator==(const SmsAnalysisRequest &) const = default;
};

// ---- verdict parts

struct SmsThreat {
    SmsThreatType threatType = SmsThreatType::unknown;
    SeverityLevel threatLevel = SeverityLevel::unknown;
    QString description;

    bool operator==(const SmsThreat &) const = default;
};

struct SenderAnalysis {
    QString sender;
    bool isKnownSpammer = false;
    bool isShortCode = false;
    bool isAlphanumeric = false;
    bool isSpoofed = false;
    std::optional<QString> spoofTarget; // "spoof_target", else "spoofed_brand"
    double riskScore = 0.0;             // not clamped
    std::optional<QStringList> notes;   // a non-empty "notes" text as a one-entry list

    static SenderAnalysis fromJson(const QJsonObject &json);
    bool operator==(const SenderAnalysis &) const = default;
};

struct SmsIntentAnalysis {
    double urgency = 0.0;
    double fearFactor = 0.0;
    double rewardPromise = 0.0;
    bool personalData = false;
    bool financialData = false;

    static SmsIntentAnalysis fromJson(const QJsonObject &json);
    // urgency, fear, reward (scores above 0; NaN is not) and greed (personal or financial data).
    QList<SuspiciousIntent> detectedIntents() const;
    bool operator==(const SmsIntentAnalysis &) const = default;
};

struct SmsPatternMatch {
    QString patternName;

    static SmsPatternMatch fromJson(const QJsonObject &json);
    bool operator==(const SmsPatternMatch &) const = default;
};

struct ExtractedUrl {
    QString url;
    std::optional<QString> domain;
    bool isMalicious = false;
    std::optional<QStringList> threatTypes; // a non-empty "category" text as a one-entry list
    bool isShortened = false;

    static ExtractedUrl fromJson(const QJsonObject &json);
    // The same list under the name the message screens use.
    const std::optional<QStringList> &categories() const { return threatTypes; }
    bool operator==(const ExtractedUrl &) const = default;
};

// ---- the verdict

struct SmsAnalysisResult {
    QString id;
    QString messageId;
    bool isThreat = false;
    SmsThreatLevel threatLevel = SmsThreatLevel::safe;
    QString threatLevelText; // "threat_level" as received, before folding
    std::optional<SmsThreatType> threatType;
    double confidence = 0.0; // 0 to 1
    QString description;
    QStringList recommendations;
    QList<SmsThreat> threats; // one entry when isThreat, else none
    QList<ExtractedUrl> urls;
    QList<SmsPatternMatch> patternMatches;
    std::optional<SenderAnalysis> senderAnalysis;
    std::optional<SmsIntentAnalysis> intentAnalysis;
    QDateTime analyzedAt;

    // Strict: "threat_level", "analyzed_at" (strings) and "is_threat" (a JSON boolean) are required
    // (JsonFormatError `SMS analysis response is missing "<key>"`); the level must be one of the
    // folded words; "analyzed_at" must parse.
    static SmsAnalysisResult fromJson(const QJsonObject &json);

    const QString &rawThreatLevel() const { return threatLevelText; }
    QList<SuspiciousIntent> detectedIntents() const;
    // The recommendations joined with "\n"; nullopt when there are none.
    std::optional<QString> recommendation() const;
    // The pattern names, in order.
    QStringList matchedPatterns() const;
    // Whether the result itself warns: a threat, a malicious link, a spoofed or known-spam sender or a
    // note on it, a matched pattern or a suspicious intent.
    bool hasWarningSigns() const;
    // The level the verdict is shown with: a "safe" level beside warning signs shows as suspicious,
    // since the safe wording needs a result without any. threatLevel stays as received.
    SmsThreatLevel shownLevel() const;

    bool operator==(const SmsAnalysisResult &) const = default;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::SmsThreatLevel)
Q_DECLARE_METATYPE(kav::app::SmsThreatType)
Q_DECLARE_METATYPE(kav::app::SuspiciousIntent)
