#include "services/security/executive_protection_service.h"

#include "core/preference_store.h"
#include "models/api/json_reader.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace kav::app {

namespace {

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QStringList textList(const QJsonObject &json, const QString &key)
{
    QStringList out;
    const auto value = json::present(json, key);
    if (!value)
        return out;
    if (!value->isArray())
        throw JsonTypeError(QStringLiteral("\"%1\" is not a list").arg(key));
    for (const QJsonValue &item : value->toArray()) {
        if (!item.isString())
            throw JsonTypeError(QStringLiteral("\"%1\" holds a %2").arg(key, json::typeName(item)));
        out.append(item.toString());
    }
    return out;
}

QString riskLevelFor(double confidence)
{
    if (confidence >= 0.8)
        return QStringLiteral("critical");
    if (confidence >= 0.6)
        return QStringLiteral("high");
    if (confidence >= 0.4)
        return QStringLiteral("medium");
    if (confidence >= 0.2)
        return QStringLiteral("low");
    return QStringLiteral("safe");
}

QString recommendationFor(const ExecutiveProfile *vip, double confidence)
{
    if (confidence >= 0.8)
        return QStringLiteral(
                   "HIGH RISK: This message appears to be an impersonation attack. Do NOT respond, "
                   "click links, or take any requested actions. Contact %1 directly through a "
                   "known, verified channel.")
            .arg(vip ? vip->name : QStringLiteral("the claimed sender"));
    if (confidence >= 0.6)
        return QStringLiteral(
            "CAUTION: This message has strong indicators of impersonation. Verify the sender's "
            "identity through a separate communication channel before proceeding.");
    if (confidence >= 0.4)
        return QStringLiteral(
            "WARNING: This message has some suspicious characteristics. Be cautious and verify "
            "any sensitive requests through official channels.");
    if (confidence >= 0.2)
        return QStringLiteral("LOW RISK: Minor warning signs detected. Exercise normal caution.");
    return QStringLiteral("This message appears legitimate.");
}

QStringList chars(std::initializer_list<char16_t> codes)
{
    QStringList out;
    for (char16_t code : codes)
        out.append(QString(QChar(code)));
    return out;
}

} // namespace

bool ImpersonationResult::appearsSafe() const
{
    return !isImpersonation && riskLevel == QLatin1String("safe");
}

QString label(ImpersonationType type)
{
    switch (type) {
    case ImpersonationType::ceoFraud:
        return QStringLiteral("CEO Fraud");
    case ImpersonationType::vendorFraud:
        return QStringLiteral("Vendor Fraud");
    case ImpersonationType::attorneyFraud:
        return QStringLiteral("Attorney Fraud");
    case ImpersonationType::dataTheft:
        return QStringLiteral("Data Theft");
    case ImpersonationType::w2Scam:
        return QStringLiteral("W-2/Tax Scam");
    case ImpersonationType::giftCardScam:
        return QStringLiteral("Gift Card Scam");
    case ImpersonationType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString description(ImpersonationType type)
{
    switch (type) {
    case ImpersonationType::ceoFraud:
        return QStringLiteral("Impersonating CEO to authorize payments");
    case ImpersonationType::vendorFraud:
        return QStringLiteral("Impersonating vendor to change payment details");
    case ImpersonationType::attorneyFraud:
        return QStringLiteral("Impersonating lawyer for urgent transfers");
    case ImpersonationType::dataTheft:
        return QStringLiteral("Impersonating executive to steal sensitive data");
    case ImpersonationType::w2Scam:
        return QStringLiteral("Requesting employee tax information");
    case ImpersonationType::giftCardScam:
        return QStringLiteral("Requesting gift card purchases");
    case ImpersonationType::unknown:
        break;
    }
    return QStringLiteral("Unclassified impersonation attempt");
}

// ---- ExecutiveProfile

QStringList ExecutiveProfile::allNameVariations() const
{
    QStringList out;
    auto add = [&out](const QString &text) {
        if (!text.isEmpty())
            out.append(text.toLower());
    };
    add(name);
    for (const QString &alternate : alternateNames)
        add(alternate);
    const QStringList parts = name.split(u' ');
    if (parts.size() >= 2) {
        const QString &first = parts.first();
        const QString &last = parts.last();
        if (!first.isEmpty() && !last.isEmpty()) {
            add(first.left(1) + QStringLiteral(". ") + last);
            add(first + u' ' + last.left(1) + u'.');
        }
        if (!first.isEmpty() || !last.isEmpty())
            add(last + QStringLiteral(", ") + first);
    }
    return out;
}

QJsonObject ExecutiveProfile::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("email"), email);
    json.insert(QStringLiteral("title"), optionalText(title));
    json.insert(QStringLiteral("department"), optionalText(department));
    json.insert(QStringLiteral("phone_number"), optionalText(phoneNumber));
    json.insert(QStringLiteral("known_email_domains"), QJsonArray::fromStringList(knownEmailDomains));
    json.insert(QStringLiteral("alternate_names"), QJsonArray::fromStringList(alternateNames));
    json.insert(QStringLiteral("is_high_value"), isHighValue);
    json.insert(QStringLiteral("added_at"), addedAt.toLocalTime().toString(Qt::ISODateWithMs).left(23));
    return json;
}

ExecutiveProfile ExecutiveProfile::fromJson(const QJsonObject &json)
{
    ExecutiveProfile profile;
    profile.id = json::requiredString(json, QStringLiteral("id"));
    profile.name = json::requiredString(json, QStringLiteral("name"));
    profile.email = json::requiredString(json, QStringLiteral("email"));
    profile.title = json::optString(json, QStringLiteral("title"));
    profile.department = json::optString(json, QStringLiteral("department"));
    profile.phoneNumber = json::optString(json, QStringLiteral("phone_number"));
    profile.knownEmailDomains = textList(json, QStringLiteral("known_email_domains"));
    profile.alternateNames = textList(json, QStringLiteral("alternate_names"));
    profile.isHighValue = json::optBool(json, QStringLiteral("is_high_value")).value_or(false);
    profile.addedAt =
        json::optDateTime(json, QStringLiteral("added_at")).value_or(QDateTime::currentDateTime());
    return profile;
}

// ---- the engine

ExecutiveProtectionService::ExecutiveProtectionService(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ImpersonationResult>();
}

ExecutiveProtectionService::~ExecutiveProtectionService() = default;

QCoro::Task<> ExecutiveProtectionService::initialize()
{
    if (m_initialized)
        throw std::logic_error("ExecutiveProtectionService is already initialised");
    m_initialized = true;
    auto compile = [](std::initializer_list<const char *> patterns) {
        std::vector<EcmaRegex> out;
        for (const char *pattern : patterns)
            out.emplace_back(QString::fromUtf8(pattern));
        return out;
    };
    m_families.push_back(
        {QStringLiteral("urgency_language"), QStringLiteral("Message contains urgency/pressure language"),
         QStringLiteral("Found %1 urgency indicators"), 0.05, 0.2,
         compile({R"(\b(urgent|immediately|asap|right away|time sensitive)\b)",
                  R"(\b(before (the )?end of (the )?(day|business))\b)",
                  R"(\b(need(s|ed)? (this|it) (done|completed|now))\b)",
                  R"(\b(critical|emergency|top priority)\b)", R"(\b(don'?t delay|act (now|fast|quickly))\b)",
                  R"(\b(deadline|time is running out)\b)"})});
    m_families.push_back(
        {QStringLiteral("payment_request"), QStringLiteral("Message discusses financial transactions"),
         QStringLiteral("Found %1 payment-related terms"), 0.08, 0.3,
         compile({R"(\b(wire transfer|bank transfer|ach|swift)\b)",
                  R"(\b(payment|invoice|purchase order|po)\b)",
                  R"(\b(account (number|details|information))\b)", R"(\b(routing number|iban|bic)\b)",
                  R"(\b(authorize|approval|sign off)\b)", R"(\b(vendor|supplier|contractor) payment\b)",
                  R"(\$[\d,]+(\.\d{2})?)", R"(\b\d{1,3}(,\d{3})*(\.\d{2})?\s*(usd|dollars|euros|gbp)\b)"})});
    m_families.push_back(
        {QStringLiteral("secrecy_request"), QStringLiteral("Message requests confidentiality/secrecy"),
         QStringLiteral("Found %1 secrecy indicators"), 0.1, 0.25,
         compile({R"(\b(confidential|private|sensitive)\b)", R"(\b(don'?t (tell|share|mention|discuss))\b)",
                  R"(\b(between (us|you and me))\b)", R"(\b(keep (this|it) (quiet|private|between))\b)",
                  R"(\b(discretion|discreet(ly)?)\b)", R"(\b(off the record)\b)"})});
    m_families.push_back(
        {QStringLiteral("data_request"), QStringLiteral("Message requests sensitive information"),
         QStringLiteral("Found %1 data request indicators"), 0.1, 0.25,
         compile({R"(\b(employee (list|records|data|information))\b)",
                  R"(\b(w-?2|tax (forms?|documents?|records?))\b)", R"(\b(ssn|social security|ein)\b)",
                  R"(\b(password|credentials|login)\b)", R"(\b(customer (list|data|records))\b)",
                  R"(\b(financial (statements?|records?|data))\b)",
                  R"(\b(send (me|over) (the|all|a list))\b)"})});
    m_giftCard.emplace(QStringLiteral(R"(\b(gift card|itunes|google play|amazon card)\b)"));
    m_w2Body.emplace(QStringLiteral(R"(\b(w-?2|tax|ssn|social security)\b)"));
    m_vendorBody.emplace(QStringLiteral(R"(\b(vendor|supplier|invoice)\b)"));
    m_attorneyBody.emplace(QStringLiteral(R"(\b(attorney|lawyer|legal)\b)"));

    m_homoglyphs = {
        {u'a', chars({0x0430, 0x0251, 0x03B1, u'@', u'4'})},
        {u'b', chars({0x042C, 0x0185, u'6'})},
        {u'c', chars({0x0441, 0x03F2, u'('})},
        {u'd', chars({0x0501, 0x0257})},
        {u'e', chars({0x0435, 0x0451, u'3', 0x0454})},
        {u'g', chars({0x0261, u'9', 0x0581})},
        {u'h', chars({0x04BB, 0x210E})},
        {u'i', chars({0x0456, 0x0457, u'1', u'l', u'|'})},
        {u'j', chars({0x0458, 0x029D})},
        {u'k', chars({0x03BA, 0x1D0B})},
        {u'l', chars({0x217C, u'1', u'I', u'|'})},
        {u'm', chars({0x043C, 0x217F}) << QStringLiteral("rn")},
        {u'n', chars({0x043F, 0x0578, 0x0274})},
        {u'o', chars({0x043E, u'0', 0x03BF, 0x04E9})},
        {u'p', chars({0x0440, 0x03C1})},
        {u'q', chars({0x051B, 0x0563})},
        {u'r', chars({0x0433, 0x027E})},
        {u's', chars({0x0455, 0xA731, u'5', u'$'})},
        {u't', chars({0x0442, 0x2170, u'+'})},
        {u'u', chars({0x03C5, 0x057D, 0x0446})},
        {u'v', chars({0x03BD, 0x2174})},
        {u'w', chars({0x0461, 0x0561}) << QStringLiteral("vv")},
        {u'x', chars({0x0445, 0x00D7})},
        {u'y', chars({0x0443, 0x04AF, 0x0263})},
        {u'z', chars({0x1D22, u'2'})},
    };
    loadExecutives();
    co_return;
}

QList<ExecutiveProfile> ExecutiveProtectionService::executives() const
{
    return m_executives;
}

void ExecutiveProtectionService::indexExecutive(const ExecutiveProfile &profile)
{
    auto existing = std::find_if(m_executives.begin(), m_executives.end(),
                                 [&](const ExecutiveProfile &vip) { return vip.id == profile.id; });
    if (existing != m_executives.end()) {
        *existing = profile;
        m_nameVariations[existing - m_executives.begin()] = profile.allNameVariations();
    } else {
        m_executives.append(profile);
        m_nameVariations.append(profile.allNameVariations());
    }
    auto addDomain = [this](const QString &domain) {
        const QString lower = domain.toLower();
        if (!m_corporateDomains.contains(lower))
            m_corporateDomains.append(lower);
    };
    const QStringList parts = profile.email.split(u'@');
    if (parts.size() == 2)
        addDomain(parts.at(1));
    for (const QString &domain : profile.knownEmailDomains)
        addDomain(domain);
}

void ExecutiveProtectionService::loadExecutives()
{
    try {
        const std::optional<QString> text = PreferenceStore::instance().getString(StoreKey);
        if (!text || text->isEmpty())
            return;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw JsonFormatError(parseError.errorString());
        if (!document.isArray())
            return;
        for (const QJsonValue &item : document.array()) {
            if (item.isObject())
                indexExecutive(ExecutiveProfile::fromJson(item.toObject()));
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("ExecutiveProtection: failed to load VIPs: ") +
                                  QString::fromUtf8(error.what());
    }
}

void ExecutiveProtectionService::persist()
{
    QJsonArray array;
    for (const ExecutiveProfile &vip : m_executives)
        array.append(vip.toJson());
    try {
        const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
        if (!PreferenceStore::instance().setString(StoreKey, text))
            throw std::runtime_error("the preference store could not be written");
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("ExecutiveProtection: failed to persist VIPs: ") +
                                  QString::fromUtf8(error.what());
    }
}

QCoro::Task<> ExecutiveProtectionService::addExecutive(ExecutiveProfile profile)
{
    indexExecutive(profile);
    persist();
    co_return;
}

QCoro::Task<> ExecutiveProtectionService::removeExecutive(QString id)
{
    for (qsizetype i = m_executives.size() - 1; i >= 0; --i) {
        if (m_executives.at(i).id == id) {
            m_executives.removeAt(i);
            m_nameVariations.removeAt(i);
        }
    }
    persist();
    co_return;
}

QVariantMap ExecutiveProtectionService::getStatistics() const
{
    const auto highValue = std::count_if(m_executives.begin(), m_executives.end(),
                                         [](const auto &vip) { return vip.isHighValue; });
    return {{QStringLiteral("executives_monitored"), int(m_executives.size())},
            {QStringLiteral("corporate_domains"), int(m_corporateDomains.size())},
            {QStringLiteral("high_value_executives"), int(highValue)}};
}

QString ExecutiveProtectionService::extractDomain(const QString &email)
{
    const QStringList parts = email.toLower().split(u'@');
    return parts.size() == 2 ? parts.at(1) : QString();
}

const ExecutiveProfile *ExecutiveProtectionService::findExecutiveByName(const QString &senderName) const
{
    const QString name = senderName.toLower().trimmed();
    if (name.isEmpty())
        return nullptr;
    for (qsizetype i = 0; i < m_executives.size(); ++i) {
        for (const QString &variation : m_nameVariations.at(i)) {
            if (name.contains(variation) || variation.contains(name))
                return &m_executives.at(i);
        }
    }
    return nullptr;
}

int ExecutiveProtectionService::levenshteinDistance(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    std::vector<int> previous(size_t(b.size()) + 1);
    std::vector<int> current(size_t(b.size()) + 1);
    for (size_t j = 0; j < previous.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int cost = a.at(i) == b.at(j) ? 0 : 1;
            current[size_t(j) + 1] =
                std::min({current[size_t(j)] + 1, previous[size_t(j) + 1] + 1, previous[size_t(j)] + cost});
        }
        std::swap(previous, current);
    }
    return previous.back();
}

bool ExecutiveProtectionService::isLookalikeDomain(const QString &domain, const QString &corporate)
{
    // An empty piece would "contain" or be contained by anything: it resembles nothing.
    if (domain.isEmpty() || corporate.isEmpty() || domain == corporate)
        return false;
    const int distance = levenshteinDistance(domain, corporate);
    if (distance == 1 || distance == 2)
        return true;
    if (domain.contains(corporate) || corporate.contains(domain))
        return true;
    const qsizetype dot = corporate.indexOf(u'.');
    const QString prefix = dot < 0 ? corporate : corporate.left(dot);
    return domain.startsWith(prefix + u'-') || domain.startsWith(prefix + u'.');
}

std::optional<QString> ExecutiveProtectionService::detectLookalikeDomain(const QString &email) const
{
    const QString domain = extractDomain(email);
    for (const QString &corporate : m_corporateDomains) {
        if (isLookalikeDomain(domain, corporate))
            return corporate;
    }
    return std::nullopt;
}

std::optional<QString> ExecutiveProtectionService::detectHomoglyphAttack(const QString &email) const
{
    const QString domain = extractDomain(email);
    for (const QChar c : domain) {
        const ushort code = c.unicode();
        // Plain letters are themselves, and a digit the organisation's own domains use is theirs.
        if (code < 128 && c.isLetter())
            continue;
        if (code < 128 && c.isDigit() &&
            std::any_of(m_corporateDomains.begin(), m_corporateDomains.end(),
                        [c](const QString &corporate) { return corporate.contains(c); }))
            continue;
        const QString character(c);
        for (const auto &[letter, lookalikes] : m_homoglyphs) {
            if (lookalikes.contains(character))
                return QStringLiteral("Character \"%1\" may be impersonating \"%2\"")
                    .arg(character, QString(letter));
        }
        if (code > 127)
            return QStringLiteral("Domain contains non-ASCII character: ") + character;
    }
    return std::nullopt;
}

ExecutiveProtectionService::ContentAnalysis
ExecutiveProtectionService::analyzeContent(const QString &subject, const QString &body) const
{
    ContentAnalysis analysis;
    const QString text = EcmaRegex::prepare(subject + u' ' + body);
    for (const Family &family : m_families) {
        const auto count =
            std::count_if(family.patterns.begin(), family.patterns.end(),
                          [&](const EcmaRegex &pattern) { return pattern.matchesPrepared(text); });
        if (count < 1)
            continue;
        analysis.indicators.append({family.type, family.description, family.evidenceFormat.arg(count)});
        analysis.score += std::min(double(count) * family.weight, family.cap);
    }
    if (m_giftCard->matchesPrepared(text)) {
        analysis.indicators.append({QStringLiteral("gift_card_request"),
                                    QStringLiteral("Message mentions gift cards (common BEC indicator)"),
                                    std::nullopt});
        analysis.score += 0.35;
    }
    return analysis;
}

ImpersonationType
ExecutiveProtectionService::determineAttackType(const QList<ImpersonationIndicator> &indicators,
                                                const QString &body) const
{
    auto has = [&](const QString &type) {
        return std::any_of(indicators.begin(), indicators.end(),
                           [&](const auto &i) { return i.type == type; });
    };
    if (has(QStringLiteral("gift_card_request")))
        return ImpersonationType::giftCardScam;
    if (has(QStringLiteral("data_request")))
        return m_w2Body->matches(body) ? ImpersonationType::w2Scam : ImpersonationType::dataTheft;
    if (has(QStringLiteral("payment_request"))) {
        if (m_vendorBody->matches(body))
            return ImpersonationType::vendorFraud;
        if (m_attorneyBody->matches(body))
            return ImpersonationType::attorneyFraud;
        return ImpersonationType::ceoFraud;
    }
    return ImpersonationType::unknown;
}

ImpersonationResult ExecutiveProtectionService::analyzeMessage(const MessageAnalysisRequest &request)
{
    if (m_families.empty())
        throw std::logic_error("ExecutiveProtectionService is not initialised");
    QList<ImpersonationIndicator> indicators;
    double score = 0.0;
    const ExecutiveProfile *vip = findExecutiveByName(request.senderName);
    const QString senderDomain = extractDomain(request.senderEmail);
    if (vip) {
        QStringList expected;
        for (const QString &domain : vip->knownEmailDomains) {
            if (!expected.contains(domain.toLower()))
                expected.append(domain.toLower());
        }
        const QString own = extractDomain(vip->email);
        if (!expected.contains(own))
            expected.append(own);
        if (!expected.contains(senderDomain)) {
            indicators.append(
                {QStringLiteral("domain_mismatch"),
                 QStringLiteral("Sender claims to be %1 but email domain doesn't match").arg(vip->name),
                 QStringLiteral("Expected: %1, Got: %2")
                     .arg(expected.join(QStringLiteral(", ")), senderDomain)});
            score = 0.4;
        }
    }
    if (const auto corporate = detectLookalikeDomain(request.senderEmail)) {
        indicators.append(
            {QStringLiteral("lookalike_domain"),
             QStringLiteral("Email domain looks similar to corporate domain"),
             QStringLiteral("Suspicious domain: %1 similar to %2").arg(senderDomain, *corporate)});
        score += 0.35;
    }
    if (const auto finding = detectHomoglyphAttack(request.senderEmail)) {
        indicators.append({QStringLiteral("homoglyph_attack"),
                           QStringLiteral("Email contains lookalike characters"), *finding});
        score += 0.4;
    }
    const ContentAnalysis content = analyzeContent(request.subject, request.body);
    indicators.append(content.indicators);
    const ImpersonationType attackType = determineAttackType(indicators, request.body);
    score += content.score;
    if (vip && vip->isHighValue) {
        indicators.append({QStringLiteral("high_value_target"),
                           QStringLiteral("Impersonating high-value executive (%1)")
                               .arg(vip->title.value_or(QStringLiteral("C-level"))),
                           std::nullopt});
        score += 0.1;
    }
    ImpersonationResult result;
    result.confidence = std::clamp(score, 0.0, 1.0);
    result.riskLevel = riskLevelFor(result.confidence);
    result.isImpersonation = result.confidence >= 0.5;
    if (vip)
        result.executive = *vip;
    result.indicators = indicators;
    result.recommendation = recommendationFor(vip, result.confidence);
    result.attackType = attackType;
    if (result.isImpersonation) {
        QTimer::singleShot(0, this, [this, result] { Q_EMIT alert(result); });
    }
    return result;
}

} // namespace kav::app
