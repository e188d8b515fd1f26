#include "models/api/scam_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>

#include <algorithm>

namespace kav::app {

namespace {

const QString F1 = QStringLiteral("Malformed scam analysis response: missing \"is_scam\"");
const QString F2 = QStringLiteral("Malformed scam analysis response: missing \"risk_score\"/\"confidence\"");
const QString F3 = QStringLiteral("Malformed scam analysis response: \"indicators\" is not a list");
const QString F4 = QStringLiteral("Malformed scam analysis response: indicator is not an object");
const QString F5 = QStringLiteral("Malformed scam indicator: missing \"type\"/\"description\"");
const QString F6 = QStringLiteral("Malformed phone reputation response: missing \"is_scam\"");
const QString F7 =
    QStringLiteral("Malformed phone reputation response: missing \"reputation_score\"/\"risk_score\"");
const QString F8 = QStringLiteral("Malformed scam pattern entry: missing \"type\"/\"description\"");

// Markers of well-known link-shortening services, matched as plain substrings.
const QStringList ShortenerMarkers{QStringLiteral("bit.ly"), QStringLiteral("goo.gl"),
                                   QStringLiteral("tinyurl")};

} // namespace

QString wireString(ScamContentType type)
{
    switch (type) {
    case ScamContentType::text:
        return QStringLiteral("text");
    case ScamContentType::url:
        return QStringLiteral("url");
    case ScamContentType::image:
        return QStringLiteral("image");
    case ScamContentType::voice:
        return QStringLiteral("voice");
    case ScamContentType::phone:
        break;
    }
    return QStringLiteral("phone");
}

QString label(ScamContentType type)
{
    switch (type) {
    case ScamContentType::text:
        return QStringLiteral("Text");
    case ScamContentType::url:
        return QStringLiteral("URL");
    case ScamContentType::image:
        return QStringLiteral("Image");
    case ScamContentType::voice:
        return QStringLiteral("Voice");
    case ScamContentType::phone:
        break;
    }
    return QStringLiteral("Phone");
}

QString description(ScamContentType type)
{
    switch (type) {
    case ScamContentType::text:
        return QStringLiteral("Plain text message or content");
    case ScamContentType::url:
        return QStringLiteral("Web link or URL");
    case ScamContentType::image:
        return QStringLiteral("Screenshot or image");
    case ScamContentType::voice:
        return QStringLiteral("Voice message or call");
    case ScamContentType::phone:
        break;
    }
    return QStringLiteral("Phone number check");
}

namespace {
struct ScamTypeRow {
    const char *label;
    const char *description;
    const char *backend;
};
const ScamTypeRow &row(ScamType type)
{
    static const ScamTypeRow rows[] = {
        {"Phishing", "Attempt to steal credentials", "phishing"},
        {"Impersonation", "Fake identity or brand", "impersonation"},
        {"Advance Fee", "Money requested upfront", "advance_fee"},
        {"Tech Support", "Fake technical support", "tech_support"},
        {"Romance", "Fake romantic interest", "romance"},
        {"Investment", "Fraudulent investment scheme", "investment"},
        {"Lottery/Prize", "Fake winning notification", "lottery"},
        {"Job Offer", "Fraudulent employment", "job_offer"},
        {"Charity", "Fake charitable cause", "charity_fraud"},
        {"Government", "Impersonating officials", "impersonation"},
        {"Unknown", "Unclassified scam type", "other"},
    };
    return rows[int(type)];
}
} // namespace

QString label(ScamType type)
{
    return QString::fromUtf8(row(type).label);
}

QString description(ScamType type)
{
    return QString::fromUtf8(row(type).description);
}

QString backendValue(ScamType type)
{
    return QString::fromUtf8(row(type).backend);
}

std::optional<ScamType> scamTypeFromBackend(const std::optional<QString> &word)
{
    if (!word || word->isEmpty() || *word == QLatin1String("none"))
        return std::nullopt;
    static const QHash<QString, ScamType> map{
        {QStringLiteral("phishing"), ScamType::phishing},
        {QStringLiteral("shipping"), ScamType::phishing},
        {QStringLiteral("banking"), ScamType::phishing},
        {QStringLiteral("social_media"), ScamType::phishing},
        {QStringLiteral("subscription"), ScamType::phishing},
        {QStringLiteral("impersonation"), ScamType::impersonation},
        {QStringLiteral("advance_fee"), ScamType::advanceFee},
        {QStringLiteral("tech_support"), ScamType::techSupport},
        {QStringLiteral("romance"), ScamType::romance},
        {QStringLiteral("investment"), ScamType::investment},
        {QStringLiteral("crypto"), ScamType::investment},
        {QStringLiteral("lottery"), ScamType::lottery},
        {QStringLiteral("prize_winning"), ScamType::lottery},
        {QStringLiteral("job_offer"), ScamType::jobOffer},
        {QStringLiteral("job_scam"), ScamType::jobOffer},
        {QStringLiteral("charity_fraud"), ScamType::charity},
        {QStringLiteral("tax_refund"), ScamType::government},
    };
    return map.value(*word, ScamType::unknown);
}

// ---- ScamIndicator

QString ScamIndicator::display() const
{
    if (evidence && !evidence->isEmpty())
        return description + QStringLiteral(" — ") + *evidence;
    return description;
}

ScamIndicator ScamIndicator::fromJson(const QJsonObject &json)
{
    const QJsonValue type = json.value(QStringLiteral("type"));
    const QJsonValue text = json.value(QStringLiteral("description"));
    if (!type.isString() || !text.isString())
        throw JsonFormatError(F5);
    ScamIndicator indicator;
    indicator.type = type.toString();
    indicator.description = text.toString();
    indicator.confidence = json::optNumber(json, QStringLiteral("confidence")).value_or(0.0);
    indicator.evidence = json::optString(json, QStringLiteral("evidence"));
    return indicator;
}

// ---- ScamAnalysisResult

QStringList ScamAnalysisResult::indicators() const
{
    QStringList out;
    for (const ScamIndicator &indicator : indicatorDetails)
        out.append(indicator.display());
    return out;
}

QString ScamAnalysisResult::riskLevel() const
{
    if (severity) {
        if (*severity == QLatin1String("critical"))
            return QStringLiteral("Critical");
        if (*severity == QLatin1String("high"))
            return QStringLiteral("High");
        if (*severity == QLatin1String("medium"))
            return QStringLiteral("Medium");
        if (*severity == QLatin1String("low"))
            return QStringLiteral("Low");
        if (*severity == QLatin1String("none"))
            return QStringLiteral("Safe");
    }
    if (riskScore >= 0.9)
        return QStringLiteral("Critical");
    if (riskScore >= 0.7)
        return QStringLiteral("High");
    if (riskScore >= 0.5)
        return QStringLiteral("Medium");
    if (riskScore >= 0.3)
        return QStringLiteral("Low");
    return isScam ? QStringLiteral("Low") : QStringLiteral("Safe");
}

QRgb ScamAnalysisResult::riskColor() const
{
    const QString level = riskLevel();
    if (level == QLatin1String("Critical"))
        return 0xFFFF1744;
    if (level == QLatin1String("High"))
        return 0xFFFF5722;
    if (level == QLatin1String("Medium"))
        return 0xFFFF9800;
    if (level == QLatin1String("Low"))
        return 0xFFFFEB3B;
    return 0xFF4CAF50;
}

ScamAnalysisResult ScamAnalysisResult::fromJson(const QJsonObject &json, const QString &content,
                                                ScamContentType type)
{
    const QJsonValue isScam = json.value(QStringLiteral("is_scam"));
    if (!isScam.isBool())
        throw JsonFormatError(F1);
    const auto risk = json::optNumber(json, QStringLiteral("risk_score"));
    const auto confidence = json::optNumber(json, QStringLiteral("confidence"));
    if (!risk && !confidence)
        throw JsonFormatError(F2);

    ScamAnalysisResult result;
    result.contentType = type;
    result.content = content;
    result.isScam = isScam.toBool();
    result.confidence = confidence ? *confidence : *risk;
    result.riskScore = risk ? *risk : *confidence;

    if (const auto indicators = json::present(json, QStringLiteral("indicators"))) {
        if (!indicators->isArray())
            throw JsonFormatError(F3);
        for (const QJsonValue &item : indicators->toArray()) {
            if (!item.isObject())
                throw JsonFormatError(F4);
            result.indicatorDetails.append(ScamIndicator::fromJson(item.toObject()));
        }
    }

    const QJsonValue tips = json.value(QStringLiteral("safety_tips"));
    if (tips.isArray()) {
        for (const QJsonValue &tip : tips.toArray())
            if (tip.isString())
                result.recommendations.append(tip.toString());
    } else if (const QJsonValue text = json.value(QStringLiteral("recommendation"));
               text.isString() && !text.toString().isEmpty()) {
        for (const QString &line : text.toString().split(u'\n'))
            if (!line.trimmed().isEmpty())
                result.recommendations.append(line);
    }

    result.severity = json::optString(json, QStringLiteral("severity"));
    result.scamType = scamTypeFromBackend(json::optString(json, QStringLiteral("scam_type")));
    // Read only to reject a value of the wrong kind.
    json::optString(json, QStringLiteral("explanation"));
    json::optString(json, QStringLiteral("id"));
    json::optString(json, QStringLiteral("request_id"));

    std::optional<QDateTime> analyzedAt;
    if (const QJsonValue at = json.value(QStringLiteral("analyzed_at")); at.isString())
        analyzedAt = parseIsoDateTime(at.toString());
    result.analyzedAt = analyzedAt.value_or(QDateTime::currentDateTime());
    return result;
}

ScamAnalysisResult ScamAnalysisResult::offlineCheck(const QString &content, ScamContentType type,
                                                    const QDateTime &now)
{
    const QString lower = content.toLower();
    QList<ScamIndicator> found;
    double score = 0.0;
    std::optional<ScamType> candidate;
    auto keyword = [&](const char *type, const char *text, double confidence, const QString &evidence) {
        found.append({QString::fromUtf8(type), QString::fromUtf8(text), confidence, evidence});
    };

    static const QStringList urgency{"urgent", "immediately", "act now",    "limited time",
                                     "expire", "suspended",   "verify now", "confirm immediately"};
    for (const QString &word : urgency) {
        if (lower.contains(word)) {
            keyword("urgency", "Urgency keyword detected", 0.6, word);
            score += 0.15;
        }
    }
    static const QStringList payment{"wire transfer", "gift card", "bitcoin", "western union",
                                     "moneygram",     "cash app",  "venmo",   "bank account"};
    for (const QString &word : payment) {
        if (lower.contains(word)) {
            keyword("payment_method", "High-risk payment method mentioned", 0.7, word);
            score += 0.2;
            candidate = ScamType::advanceFee;
        }
    }
    static const QStringList prize{"winner", "prize", "lottery", "million dollars"};
    if (std::any_of(prize.begin(), prize.end(), [&](const QString &word) { return lower.contains(word); })) {
        found.append({QStringLiteral("prize_lottery"), QStringLiteral("Prize/lottery language detected"), 0.7,
                      std::nullopt});
        score += 0.3;
        candidate = ScamType::lottery;
    }
    static const QStringList authority{"irs",    "social security", "microsoft support", "apple support",
                                       "amazon", "bank of america", "wells fargo",       "paypal"};
    for (const QString &word : authority) {
        if (lower.contains(word)) {
            keyword("impersonation", "Potential brand/authority impersonation", 0.6, word);
            score += 0.2;
            candidate = ScamType::impersonation;
        }
    }
    if (type == ScamContentType::url) {
        if (std::any_of(ShortenerMarkers.begin(), ShortenerMarkers.end(),
                        [&](const QString &marker) { return content.contains(marker); })) {
            found.append({QStringLiteral("url_shortener"), QStringLiteral("URL shortener detected"), 0.5,
                          std::nullopt});
            score += 0.1;
        }
        static const QStringList suffixes{".xyz", ".top", ".click", ".loan", ".work"};
        for (const QString &suffix : suffixes) {
            if (content.endsWith(suffix)) {
                keyword("suspicious_tld", "Suspicious top-level domain", 0.6, suffix);
                score += 0.15;
            }
        }
    }
    score = std::clamp(score, 0.0, 1.0);

    ScamAnalysisResult result;
    result.contentType = type;
    result.content = content;
    result.isScam = score >= 0.4;
    result.confidence = score;
    result.riskScore = score;
    result.severity = score >= 0.9   ? QStringLiteral("critical")
                      : score >= 0.7 ? QStringLiteral("high")
                      : score >= 0.5 ? QStringLiteral("medium")
                      : score >= 0.3 ? QStringLiteral("low")
                                     : QStringLiteral("none");
    if (result.isScam)
        result.scamType = candidate.value_or(ScamType::unknown);
    result.indicatorDetails = found;
    if (result.isScam)
        result.recommendations = {QStringLiteral("Do not respond to this message"),
                                  QStringLiteral("Do not click any links"),
                                  QStringLiteral("Do not provide personal information"),
                                  QStringLiteral("Report to appropriate authorities")};
    result.offline = true;
    result.analyzedAt = now;
    return result;
}

// ---- ScamPattern

QString ScamPattern::name() const
{
    QStringList pieces = type.split(u'_');
    for (QString &piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece.at(0).toUpper();
    return pieces.join(u' ');
}

ScamPattern ScamPattern::fromJson(const QJsonObject &json)
{
    const QJsonValue type = json.value(QStringLiteral("type"));
    const QJsonValue text = json.value(QStringLiteral("description"));
    if (!type.isString() || !text.isString())
        throw JsonFormatError(F8);
    ScamPattern pattern;
    pattern.type = type.toString();
    pattern.description = text.toString();
    pattern.scamType = scamTypeFromBackend(pattern.type).value_or(ScamType::unknown);
    const QJsonValue indicators = json.value(QStringLiteral("indicators"));
    if (indicators.isArray())
        for (const QJsonValue &item : indicators.toArray())
            if (item.isString())
                pattern.indicators.append(item.toString());
    return pattern;
}

// ---- PhoneReputation

PhoneReputation PhoneReputation::fromJson(const QJsonObject &json)
{
    const QJsonValue isScam = json.value(QStringLiteral("is_scam"));
    if (!isScam.isBool())
        throw JsonFormatError(F6);
    const auto reputation = json::optNumber(json, QStringLiteral("reputation_score"));
    const auto risk = json::optNumber(json, QStringLiteral("risk_score"));
    if (!reputation && !risk)
        throw JsonFormatError(F7);
    PhoneReputation phone;
    phone.isScam = isScam.toBool();
    // A missing score is the complement of the other (both on the scale 0 to 1).
    phone.reputationScore = reputation ? *reputation : 1.0 - *risk;
    phone.riskScore = risk ? *risk : 1.0 - *reputation;
    const QJsonValue indicators = json.value(QStringLiteral("indicators"));
    if (indicators.isArray())
        for (const QJsonValue &item : indicators.toArray())
            if (item.isObject())
                phone.indicatorDetails.append(ScamIndicator::fromJson(item.toObject()));
    phone.phoneNumber = json::optString(json, QStringLiteral("phone_number"));
    phone.isSuspicious = json::optBool(json, QStringLiteral("is_suspicious"));
    phone.scamType = scamTypeFromBackend(json::optString(json, QStringLiteral("scam_type")));
    phone.severity = json::optString(json, QStringLiteral("severity"));
    phone.explanation = json::optString(json, QStringLiteral("explanation"));
    return phone;
}

} // namespace kav::app
