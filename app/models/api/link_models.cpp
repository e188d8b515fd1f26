#include "models/api/link_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/json_blob.h"
#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kav::app {

namespace {

struct CategoryInfo {
    UrlCategory category;
    const char16_t *wire;
    const char16_t *display;
};

// In matching order (the declaration order).
constexpr std::array<CategoryInfo, 24> kCategories{{
    {UrlCategory::safe, u"safe", u"Safe"},
    {UrlCategory::phishing, u"phishing", u"Phishing"},
    {UrlCategory::malware, u"malware", u"Malware"},
    {UrlCategory::scam, u"scam", u"Scam"},
    {UrlCategory::spam, u"spam", u"Spam"},
    {UrlCategory::adult, u"adult", u"Adult Content"},
    {UrlCategory::gambling, u"gambling", u"Gambling"},
    {UrlCategory::drugs, u"drugs", u"Drugs"},
    {UrlCategory::violence, u"violence", u"Violence"},
    {UrlCategory::ads, u"ads", u"Advertising"},
    {UrlCategory::tracking, u"tracking", u"Tracking"},
    {UrlCategory::cryptomining, u"cryptomining", u"Cryptomining"},
    {UrlCategory::cryptojacking, u"cryptojacking", u"Cryptojacking"},
    {UrlCategory::ransomware, u"ransomware", u"Ransomware"},
    {UrlCategory::commandAndControl, u"command_and_control", u"Command & Control"},
    {UrlCategory::botnet, u"botnet", u"Botnet"},
    {UrlCategory::exploit, u"exploit", u"Exploit"},
    {UrlCategory::driveByDownload, u"drive_by_download", u"Drive-by Download"},
    {UrlCategory::suspicious, u"suspicious", u"Suspicious"},
    {UrlCategory::uncategorized, u"uncategorized", u"Uncategorized"},
    {UrlCategory::parked, u"parked", u"Parked Domain"},
    {UrlCategory::suspiciousTld, u"suspicious_tld", u"Suspicious TLD"},
    {UrlCategory::typosquatting, u"typosquatting", u"Typosquatting"},
    {UrlCategory::unknown, u"unknown", u"Unknown"},
}};

struct QrLevelInfo {
    QrThreatLevel level;
    const char16_t *wire;
    int rank;
};

constexpr std::array<QrLevelInfo, 6> kQrLevels{{
    {QrThreatLevel::safe, u"safe", 0},
    {QrThreatLevel::low, u"low", 1},
    {QrThreatLevel::medium, u"medium", 2},
    {QrThreatLevel::high, u"high", 3},
    {QrThreatLevel::critical, u"critical", 4},
    {QrThreatLevel::unknown, u"unknown", 0},
}};

// The format error of an answer that lacks one of its required keys: the keys it did hold follow.
[[noreturn]] void missingRequired(const QString &prefix, const QJsonObject &json)
{
    throw JsonFormatError(prefix + QStringLiteral("; received keys: ") +
                          json.keys().join(QStringLiteral(", ")));
}

// The dates of a domain record: none for an empty or unparsable text and for the backend's zero
// time (year 1).
std::optional<QDateTime> nonZeroTime(const QJsonObject &json, const QString &key)
{
    const auto text = json::optString(json, key);
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto parsed = parseIsoDateTime(*text);
    if (!parsed || parsed->date().year() <= 1)
        return std::nullopt;
    return parsed;
}

std::optional<QString> nonEmpty(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

// ---- UrlCategory

UrlCategory urlCategoryFromString(QStringView text)
{
    for (const auto &info : kCategories) {
        if (text == QStringView(info.wire))
            return info.category;
    }
    return UrlCategory::unknown;
}

QString wireString(UrlCategory category)
{
    return QString::fromUtf16(kCategories.at(static_cast<std::size_t>(category)).wire);
}

QString displayName(UrlCategory category)
{
    return QString::fromUtf16(kCategories.at(static_cast<std::size_t>(category)).display);
}

QList<UrlCategory> allUrlCategories()
{
    QList<UrlCategory> all;
    for (const auto &info : kCategories)
        all.append(info.category);
    return all;
}

// ---- UrlReputationResult

UrlReputationResult UrlReputationResult::fromJson(const QJsonObject &json)
{
    const auto url = json::optString(json, QStringLiteral("url"));
    const auto isSafe = json::optBool(json, QStringLiteral("is_safe"));
    const auto shouldBlock = json::optBool(json, QStringLiteral("should_block"));
    const auto category = json::optString(json, QStringLiteral("category"));
    const auto threatLevel = json::optString(json, QStringLiteral("threat_level"));
    const auto checkedAt = json::optString(json, QStringLiteral("checked_at"));
    if (!url || !isSafe || !shouldBlock || !category || !threatLevel || !checkedAt)
        missingRequired(QStringLiteral("URL check response missing required fields "
                                       "(url/is_safe/should_block/category/threat_level/checked_at)"),
                        json);

    UrlReputationResult result;
    result.url = *url;
    result.isSafe = *isSafe;
    result.shouldBlock = *shouldBlock;
    result.category = urlCategoryFromString(*category);
    result.threatLevel = severityLevelFromString(*threatLevel);
    result.description = json::optString(json, QStringLiteral("description"));
    result.blockReason = json::optString(json, QStringLiteral("block_reason"));
    result.warnings = json::stringList(json, QStringLiteral("warnings"));
    result.campaignName = json::optString(json, QStringLiteral("campaign_name"));
    result.threatActorName = json::optString(json, QStringLiteral("threat_actor_name"));
    result.domain = json::string(json, QStringLiteral("domain"));
    result.confidence = json::number(json, QStringLiteral("confidence"));
    result.allowOverride = json::boolean(json, QStringLiteral("allow_override"));
    result.cacheHit = json::boolean(json, QStringLiteral("cache_hit"));
    result.checkedAt = json::requiredDateTime(json, QStringLiteral("checked_at"));
    result.derive();
    return result;
}

UrlReputationResult &UrlReputationResult::derive()
{
    threats.clear();
    if (!isSafe || shouldBlock) {
        QString text = blockReason ? *blockReason : description.value_or(QString());
        if (text.isEmpty())
            text = QStringLiteral("Flagged as ") + displayName(category).toLower();
        threats.append(UrlThreat{text});
    }
    if (shouldBlock && blockReason && !blockReason->isEmpty())
        recommendation = *blockReason;
    else if (!warnings.isEmpty())
        recommendation = warnings.join(u' ');
    else
        recommendation.reset();
    return *this;
}

double UrlReputationResult::riskScore() const
{
    double base = 0.0;
    switch (threatLevel) {
    case SeverityLevel::critical:
        base = 1.0;
        break;
    case SeverityLevel::high:
        base = 0.85;
        break;
    case SeverityLevel::medium:
        base = 0.6;
        break;
    case SeverityLevel::low:
        base = 0.35;
        break;
    case SeverityLevel::info:
    case SeverityLevel::unknown:
        base = 0.0;
        break;
    }
    if (base == 0.0)
        return 0.0;
    if (confidence > 0)
        return base * std::clamp(confidence, 0.0, 1.0);
    return base;
}

QList<UrlCategory> UrlReputationResult::categories() const
{
    if (category == UrlCategory::unknown)
        return {};
    return {category};
}

// ---- DomainReputation

DomainReputation DomainReputation::fromJson(const QJsonObject &json)
{
    const auto domain = json::optString(json, QStringLiteral("domain"));
    const auto category = json::optString(json, QStringLiteral("category"));
    const auto threatLevel = json::optString(json, QStringLiteral("threat_level"));
    const auto riskScore = json::optNumber(json, QStringLiteral("risk_score"));
    const auto isMalicious = json::optBool(json, QStringLiteral("is_malicious"));
    const auto isBlocked = json::optBool(json, QStringLiteral("is_blocked"));
    if (!domain || !category || !threatLevel || !riskScore || !isMalicious || !isBlocked)
        missingRequired(QStringLiteral("Domain reputation response missing required fields "
                                       "(domain/category/threat_level/risk_score/is_malicious/is_blocked)"),
                        json);

    DomainReputation result;
    result.domain = *domain;
    result.category = urlCategoryFromString(*category);
    result.riskScore = *riskScore;
    result.isMalicious = *isMalicious;
    result.isBlocked = *isBlocked;

    wire::checkString(json, QStringLiteral("id"));
    wire::checkNumber(json, QStringLiteral("confidence"));
    wire::checkArray(json, QStringLiteral("sources"));
    wire::checkArray(json, QStringLiteral("tags"));
    wire::checkString(json, QStringLiteral("description"));
    result.firstSeen = nonZeroTime(json, QStringLiteral("first_seen"));
    nonZeroTime(json, QStringLiteral("last_checked"));
    result.certValid = json::optBool(json, QStringLiteral("cert_valid"));
    result.certIssuer = json::optString(json, QStringLiteral("cert_issuer"));
    wire::checkString(json, QStringLiteral("ip_address"));
    result.asn = json::optString(json, QStringLiteral("asn"));
    result.country = json::optString(json, QStringLiteral("country"));
    result.registrar = json::optString(json, QStringLiteral("registrar"));
    wire::checkBool(json, QStringLiteral("is_shortened"));
    result.isNewDomain = json::boolean(json, QStringLiteral("is_new_domain"));
    wire::checkBool(json, QStringLiteral("has_suspicious_tld"));
    return result;
}

std::optional<SslInfo> DomainReputation::ssl() const
{
    if (!certValid)
        return std::nullopt;
    return SslInfo{*certValid, nonEmpty(certIssuer)};
}

std::optional<QString> DomainReputation::asnOrg() const
{
    return nonEmpty(asn);
}

std::optional<QString> DomainReputation::registrantCountry() const
{
    return nonEmpty(country);
}

qint64 DomainReputation::ageInDays(const QDateTime &now) const
{
    if (!firstSeen)
        return 0;
    constexpr qint64 msPerDay = 86'400'000;
    return firstSeen->msecsTo(now) / msPerDay; // truncates toward zero
}

qint64 DomainReputation::ageInDays() const
{
    return ageInDays(Clock::instance().now());
}

double DomainReputation::reputationScore() const
{
    return std::clamp((1.0 - riskScore) * 100.0, 0.0, 100.0);
}

// ---- QrThreatLevel

QrThreatLevel qrThreatLevelFromString(QStringView text)
{
    for (const auto &info : kQrLevels) {
        if (text == QStringView(info.wire))
            return info.level;
    }
    throw JsonFormatError(QStringLiteral("Unknown QR threat level: \"%1\"").arg(text));
}

QString wireString(QrThreatLevel level)
{
    return QString::fromUtf16(kQrLevels.at(static_cast<std::size_t>(level)).wire);
}

int rank(QrThreatLevel level)
{
    return kQrLevels.at(static_cast<std::size_t>(level)).rank;
}

// ---- QR request and verdict

QJsonObject QrScanRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("content"), content}, {QStringLiteral("is_image"), false}};
}

QrThreatIntelMatch QrThreatIntelMatch::fromJson(const QJsonObject &json)
{
    QrThreatIntelMatch result;
    result.indicatorId = json::string(json, QStringLiteral("indicator_id"));
    result.indicatorType = json::string(json, QStringLiteral("indicator_type"));
    result.campaign = json::optString(json, QStringLiteral("campaign"));
    result.threatActor = json::optString(json, QStringLiteral("threat_actor"));
    result.confidence = wire::optTruncatedInt(json, QStringLiteral("confidence")).value_or(0);
    return result;
}

QrThreat QrThreat::fromJson(const QJsonObject &json)
{
    QrThreat result;
    result.type = json::string(json, QStringLiteral("type"), QStringLiteral("unknown"));
    result.severity =
        severityLevelFromString(json::string(json, QStringLiteral("severity"), QStringLiteral("unknown")));
    result.description = json::string(json, QStringLiteral("description"));
    result.evidence = json::optString(json, QStringLiteral("evidence"));
    if (const auto match = json::optObject(json, QStringLiteral("threat_intel_match")))
        result.threatIntelMatch = QrThreatIntelMatch::fromJson(*match);
    return result;
}

QrScanResult QrScanResult::fromJson(const QJsonObject &json)
{
    const QJsonValue level = json.value(QStringLiteral("threat_level"));
    if (!level.isString())
        throw JsonFormatError(QStringLiteral("QR scan response is missing \"threat_level\""));
    if (!json.value(QStringLiteral("scanned_at")).isString())
        throw JsonFormatError(QStringLiteral("QR scan response is missing \"scanned_at\""));

    QrScanResult result;
    const auto durationNs = wire::optTruncatedInt(json, QStringLiteral("analysis_duration"));
    result.id = json::string(json, QStringLiteral("id"));
    result.rawContent = json::string(json, QStringLiteral("raw_content"));
    result.contentType = json::string(json, QStringLiteral("content_type"), QStringLiteral("unknown"));
    result.threatLevel = qrThreatLevelFromString(level.toString());
    result.threatScore = std::clamp(json::number(json, QStringLiteral("threat_score")), 0.0, 100.0);
    result.threats = json::list<QrThreat>(json, QStringLiteral("threats"), &QrThreat::fromJson);
    result.parsedContent = parseJsonBlob(json.value(QStringLiteral("parsed_content")));
    result.isSafe = json::boolean(json, QStringLiteral("is_safe"));
    result.shouldBlock = json::boolean(json, QStringLiteral("should_block"));
    result.warnings = json::stringList(json, QStringLiteral("warnings"));
    result.recommendations = json::stringList(json, QStringLiteral("recommendations"));
    result.scannedAt = json::requiredDateTime(json, QStringLiteral("scanned_at"));
    if (durationNs)
        result.analysisDuration = std::chrono::microseconds(*durationNs / 1000); // truncates toward zero
    return result;
}

double QrScanResult::riskScore() const
{
    return std::clamp(threatScore / 100.0, 0.0, 1.0);
}

std::optional<QString> QrScanResult::recommendation() const
{
    const QStringList lines = recommendations + warnings;
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

} // namespace kav::app
