#include "models/api/message_models.h"

#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

#include <QColor>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>

namespace kav::app {

namespace {

struct SmsLevelInfo {
    SmsThreatLevel level;
    const char16_t *wire;
    QRgb argb;
};

constexpr std::array<SmsLevelInfo, 4> kSmsLevels{{
    {SmsThreatLevel::safe, u"safe", 0xFFC6FF3D},
    {SmsThreatLevel::suspicious, u"suspicious", 0xFFFFB800},
    {SmsThreatLevel::dangerous, u"dangerous", 0xFFFF3DA6},
    {SmsThreatLevel::critical, u"critical", 0xFFE0354A},
}};

struct SmsLevelWord {
    const char16_t *text;
    SmsThreatLevel level;
};

constexpr std::array<SmsLevelWord, 7> kSmsLevelWords{{
    {u"safe", SmsThreatLevel::safe},
    {u"low", SmsThreatLevel::suspicious},
    {u"medium", SmsThreatLevel::suspicious},
    {u"suspicious", SmsThreatLevel::suspicious},
    {u"high", SmsThreatLevel::dangerous},
    {u"dangerous", SmsThreatLevel::dangerous},
    {u"critical", SmsThreatLevel::critical},
}};

struct SmsTypeInfo {
    SmsThreatType type;
    const char16_t *wire;
    const char16_t *alias; // a second accepted text, or nullptr
};

constexpr std::array<SmsTypeInfo, 11> kSmsTypes{{
    {SmsThreatType::phishing, u"phishing", nullptr},
    {SmsThreatType::smishing, u"smishing", u"suspicious_link"},
    {SmsThreatType::malwareLink, u"malware", u"malware_link"},
    {SmsThreatType::scam, u"scam", u"tech_support_scam"},
    {SmsThreatType::spam, u"spam", nullptr},
    {SmsThreatType::executiveImpersonation, u"executive_impersonation", u"impersonation"},
    {SmsThreatType::bankingFraud, u"bank_fraud", u"banking_fraud"},
    {SmsThreatType::packageDeliveryScam, u"delivery_scam", u"package_delivery_scam"},
    {SmsThreatType::otpFraud, u"otp_fraud", nullptr},
    {SmsThreatType::premiumRate, u"premium_rate", nullptr},
    {SmsThreatType::unknown, u"unknown", nullptr},
}};

constexpr std::array<const char16_t *, 8> kIntentNames{
    u"urgency",       u"fear",  u"reward",       u"curiosity", u"informationRequest",
    u"impersonation", u"greed", u"verification",
};

const SmsLevelInfo &levelInfo(SmsThreatLevel level)
{
    return kSmsLevels.at(static_cast<std::size_t>(level));
}

// A list of strings that may come as one text: a non-empty text is a one-entry list, an empty one
// (or none) gives none.
std::optional<QStringList> textAsList(const QJsonObject &json, const QString &key)
{
    const auto text = json::optString(json, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    return QStringList{*text};
}

// The message of a missing verdict key.
[[noreturn]] void missingSmsKey(const char *key)
{
    throw JsonFormatError(
        QStringLiteral("SMS analysis response is missing \"%1\"").arg(QString::fromLatin1(key)));
}

} // namespace

// ---- SmsThreatLevel

SmsThreatLevel smsThreatLevelFromString(QStringView text)
{
    for (const auto &word : kSmsLevelWords) {
        if (text == QStringView(word.text))
            return word.level;
    }
    throw JsonFormatError(QStringLiteral("Unknown SMS threat level: \"%1\"").arg(text));
}

QString wireString(SmsThreatLevel level)
{
    return QString::fromUtf16(levelInfo(level).wire);
}

int rank(SmsThreatLevel level)
{
    return static_cast<int>(level);
}

QRgb colorArgb(SmsThreatLevel level)
{
    return levelInfo(level).argb;
}

QColor color(SmsThreatLevel level)
{
    return QColor::fromRgba(colorArgb(level));
}

// ---- SmsThreatType

SmsThreatType smsThreatTypeFromString(QStringView text)
{
    for (const auto &info : kSmsTypes) {
        if (text == QStringView(info.wire) || (info.alias && text == QStringView(info.alias)))
            return info.type;
    }
    return SmsThreatType::unknown;
}

QString wireString(SmsThreatType type)
{
    return QString::fromUtf16(kSmsTypes.at(static_cast<std::size_t>(type)).wire);
}

// ---- SuspiciousIntent

QString wireString(SuspiciousIntent intent)
{
    return QString::fromUtf16(kIntentNames.at(static_cast<std::size_t>(intent)));
}

QString label(SuspiciousIntent intent)
{
    return wireString(intent);
}

// ---- SmsAnalysisRequest

QJsonObject SmsAnalysisRequest::toJson() const
{
    QJsonObject json{{QStringLiteral("body"), body}};
    if (sender)
        json.insert(QStringLiteral("sender"), *sender);
    if (timestamp)
        json.insert(QStringLiteral("timestamp"), timestamp->toUTC().toString(Qt::ISODateWithMs));
    return json;
}

// ---- parts

SenderAnalysis SenderAnalysis::fromJson(const QJsonObject &json)
{
    SenderAnalysis result;
    result.sender = json::string(json, QStringLiteral("sender"));
    result.isKnownSpammer = json::boolean(json, QStringLiteral("is_known_spammer"));
    result.isShortCode = json::boolean(json, QStringLiteral("is_short_code"));
    result.isAlphanumeric = json::boolean(json, QStringLiteral("is_alphanumeric"));
    result.isSpoofed = json::boolean(json, QStringLiteral("is_spoofed"));
    result.spoofTarget = json::optString(json, QStringLiteral("spoof_target"));
    if (!result.spoofTarget)
        result.spoofTarget = json::optString(json, QStringLiteral("spoofed_brand"));
    result.riskScore = json::number(json, QStringLiteral("risk_score"));
    result.notes = textAsList(json, QStringLiteral("notes"));
    wire::checkString(json, QStringLiteral("brand_name"));
    wire::checkBool(json, QStringLiteral("is_known_brand"));
    return result;
}

SmsIntentAnalysis SmsIntentAnalysis::fromJson(const QJsonObject &json)
{
    SmsIntentAnalysis result;
    result.urgency = json::number(json, QStringLiteral("urgency"));
    result.fearFactor = json::number(json, QStringLiteral("fear_factor"));
    result.rewardPromise = json::number(json, QStringLiteral("reward_promise"));
    result.personalData = json::boolean(json, QStringLiteral("personal_data"));
    result.financialData = json::boolean(json, QStringLiteral("financial_data"));
    wire::checkString(json, QStringLiteral("primary_intent"));
    wire::checkBool(json, QStringLiteral("action_required"));
    wire::checkArray(json, QStringLiteral("suspicious_flags"));
    return result;
}

QList<SuspiciousIntent> SmsIntentAnalysis::detectedIntents() const
{
    // NaN compares false, so it never counts as a score above 0.
    QList<SuspiciousIntent> intents;
    if (urgency > 0)
        intents.append(SuspiciousIntent::urgency);
    if (fearFactor > 0)
        intents.append(SuspiciousIntent::fear);
    if (rewardPromise > 0)
        intents.append(SuspiciousIntent::reward);
    if (personalData || financialData)
        intents.append(SuspiciousIntent::greed);
    return intents;
}

SmsPatternMatch SmsPatternMatch::fromJson(const QJsonObject &json)
{
    SmsPatternMatch result;
    result.patternName = json::string(json, QStringLiteral("pattern_name"));
    wire::checkString(json, QStringLiteral("pattern_type"));
    wire::checkString(json, QStringLiteral("matched_text"));
    wire::checkString(json, QStringLiteral("description"));
    wire::checkNumber(json, QStringLiteral("confidence"));
    return result;
}

ExtractedUrl ExtractedUrl::fromJson(const QJsonObject &json)
{
    ExtractedUrl result;
    result.url = json::string(json, QStringLiteral("url"));
    result.domain = json::optString(json, QStringLiteral("domain"));
    result.isMalicious = json::boolean(json, QStringLiteral("is_malicious"));
    result.threatTypes = textAsList(json, QStringLiteral("category"));
    result.isShortened = json::boolean(json, QStringLiteral("is_shortened"));
    wire::checkString(json, QStringLiteral("severity")); // a severity word; not kept
    wire::checkString(json, QStringLiteral("expanded_url"));
    wire::checkString(json, QStringLiteral("threat_details"));
    wire::checkString(json, QStringLiteral("indicator_id"));
    wire::checkString(json, QStringLiteral("campaign_id"));
    wire::checkNumber(json, QStringLiteral("confidence"));
    return result;
}

// ---- SmsAnalysisResult

SmsAnalysisResult SmsAnalysisResult::fromJson(const QJsonObject &json)
{
    // The required keys first, in this order, so that the first failure wins.
    const QJsonValue level = json.value(QStringLiteral("threat_level"));
    if (!level.isString())
        missingSmsKey("threat_level");
    const QJsonValue analyzedAt = json.value(QStringLiteral("analyzed_at"));
    if (!analyzedAt.isString())
        missingSmsKey("analyzed_at");
    const QJsonValue isThreat = json.value(QStringLiteral("is_threat"));
    if (!isThreat.isBool())
        missingSmsKey("is_threat");

    SmsAnalysisResult result;
    result.isThreat = isThreat.toBool();
    result.threatLevelText = level.toString();
    result.threatLevel = smsThreatLevelFromString(result.threatLevelText);

    result.confidence = std::clamp(json::number(json, QStringLiteral("confidence")), 0.0, 1.0);
    result.description = json::string(json, QStringLiteral("description"));
    const auto type = json::optString(json, QStringLiteral("threat_type"));
    if (type && !type->isEmpty())
        result.threatType = smsThreatTypeFromString(*type);

    if (result.isThreat) {
        result.threats.append(SmsThreat{result.threatType.value_or(SmsThreatType::unknown),
                                        severityLevelFromString(result.threatLevelText), result.description});
    }

    result.id = json::string(json, QStringLiteral("id"));
    result.messageId = json::string(json, QStringLiteral("message_id"));
    wire::checkString(json, QStringLiteral("content"));
    result.recommendations = json::stringList(json, QStringLiteral("recommendations"));
    result.urls = json::list<ExtractedUrl>(json, QStringLiteral("urls"), &ExtractedUrl::fromJson);
    wire::checkArray(json, QStringLiteral("phone_numbers"));
    wire::checkArray(json, QStringLiteral("emails"));
    result.patternMatches =
        json::list<SmsPatternMatch>(json, QStringLiteral("pattern_matches"), &SmsPatternMatch::fromJson);
    if (const auto sender = json::optObject(json, QStringLiteral("sender_analysis")))
        result.senderAnalysis = SenderAnalysis::fromJson(*sender);
    if (const auto intent = json::optObject(json, QStringLiteral("intent_analysis")))
        result.intentAnalysis = SmsIntentAnalysis::fromJson(*intent);

    result.analyzedAt = json::requiredDateTime(json, QStringLiteral("analyzed_at"));
    return result;
}

QList<SuspiciousIntent> SmsAnalysisResult::detectedIntents() const
{
    return intentAnalysis ? intentAnalysis->detectedIntents() : QList<SuspiciousIntent>{};
}

std::optional<QString> SmsAnalysisResult::recommendation() const
{
    if (recommendations.isEmpty())
        return std::nullopt;
    return recommendations.join(u'\n');
}

QStringList SmsAnalysisResult::matchedPatterns() const
{
    QStringList names;
    names.reserve(patternMatches.size());
    for (const auto &match : patternMatches)
        names.append(match.patternName);
    return names;
}

bool SmsAnalysisResult::hasWarningSigns() const
{
    const bool maliciousLink =
        std::any_of(urls.cbegin(), urls.cend(), [](const ExtractedUrl &url) { return url.isMalicious; });
    const bool suspectSender =
        senderAnalysis && (senderAnalysis->isSpoofed || senderAnalysis->isKnownSpammer ||
                           !senderAnalysis->notes.value_or(QStringList()).isEmpty());
    return isThreat || !threats.isEmpty() || maliciousLink || suspectSender || !patternMatches.isEmpty() ||
           !detectedIntents().isEmpty();
}

SmsThreatLevel SmsAnalysisResult::shownLevel() const
{
    if (threatLevel == SmsThreatLevel::safe && hasWarningSigns())
        return SmsThreatLevel::suspicious;
    return threatLevel;
}

} // namespace kav::app
