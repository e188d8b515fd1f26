#pragma once
// Wire models of the scam checks: the verdict on a text, link, picture, voice recording or phone
// number, its warning signs, the backend's catalogue of scam patterns, and the on-device keyword check
// used when the backend cannot be reached.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

enum class ScamContentType { text, url, image, voice, phone };
QString wireString(ScamContentType type); // the member's name
QString label(ScamContentType type);
QString description(ScamContentType type);

enum class ScamType {
    phishing,
    impersonation,
    advanceFee,
    techSupport,
    romance,
    investment,
    lottery,
    jobOffer,
    charity,
    government,
    unknown,
};
QString label(ScamType type);
QString description(ScamType type);
QString backendValue(ScamType type);
// The backend's scam word to a family: none for an absent or empty word and "none"; `unknown` for a
// word the table does not know.
std::optional<ScamType> scamTypeFromBackend(const std::optional<QString> &word);

struct ScamIndicator {
    QString type;
    QString description;
    double confidence = 0.0;
    std::optional<QString> evidence;

    // The description, then " — " and the evidence when there is a non-empty one.
    QString display() const;
    // "type" and "description" required texts (JsonFormatError), "confidence" number, "evidence" text.
    static ScamIndicator fromJson(const QJsonObject &json);
    bool operator==(const ScamIndicator &) const = default;
};

struct ScamAnalysisResult {
    ScamContentType contentType = ScamContentType::text;
    QString content;
    bool isScam = false;
    double confidence = 0.0;
    double riskScore = 0.0;
    std::optional<QString> severity;
    std::optional<ScamType> scamType;
    QList<ScamIndicator> indicatorDetails;
    QStringList recommendations;
    bool offline = false;
    QDateTime analyzedAt;
    // What the screens show for the content: the picked file's name for a picture or recording
    // (whose content is Base64 text); none for typed content.
    std::optional<QString> displayName;

    QStringList indicators() const;
    // "Critical", "High", "Medium", "Low" or "Safe".
    QString riskLevel() const;
    QRgb riskColor() const;

    // Reads an analysis answer for `content` of `type`. Malformed answers throw JsonFormatError with
    // the "Malformed scam ..." messages; a present key of the wrong kind throws JsonTypeError.
    static ScamAnalysisResult fromJson(const QJsonObject &json, const QString &content, ScamContentType type);
    // The on-device keyword check.
    static ScamAnalysisResult offlineCheck(const QString &content, ScamContentType type,
                                           const QDateTime &now);
};

struct ScamPattern {
    QString type;
    ScamType scamType = ScamType::unknown;
    QString description;
    QStringList indicators;

    // The key split at "_", each piece capitalised, joined by blanks.
    QString name() const;
    static ScamPattern fromJson(const QJsonObject &json);
};

struct PhoneReputation {
    std::optional<QString> phoneNumber;
    bool isScam = false;
    double reputationScore = 0.0;
    double riskScore = 0.0;
    std::optional<bool> isSuspicious;
    std::optional<ScamType> scamType;
    std::optional<QString> severity;
    std::optional<QString> explanation;
    QList<ScamIndicator> indicatorDetails;

    static PhoneReputation fromJson(const QJsonObject &json);
};

} // namespace kav::app
