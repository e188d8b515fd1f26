#include "services/security/threat_hunting_service.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/api/indicator_type.h"
#include "platform/browser_channel.h"
#include "platform/system_channel.h"
#include "platform/wifi_channel.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>

namespace kav::app {

namespace {

const QString kInventoryUnavailable = QStringLiteral("Installed-app inventory is only available on Android");
constexpr int kIndicatorBatch = 100;
constexpr int kUrlBatch = 50;

// The installed-app inventory is missing on this computer.
class CapabilityUnavailable : public std::runtime_error {
public:
    explicit CapabilityUnavailable(const QString &message) : std::runtime_error(message.toStdString()) {}
};

QDateTime now()
{
    return Clock::instance().now();
}

void debugLog(const QString &line)
{
    qDebug().noquote() << line;
}

// The inventory through the device-inspection channel. Nothing serving it (always so on the
// desktop) or a device that cannot list apps is a missing capability; any other failure is passed on.
QCoro::Task<QList<QVariantMap>> installedApps()
{
    try {
        co_return co_await SystemChannel::getInstalledApps();
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::failed)
            throw;
    }
    throw CapabilityUnavailable(kInventoryUnavailable);
}

bool isSystemApp(const QVariantMap &app)
{
    return app.value(QStringLiteral("isSystemApp")).toBool();
}

QString packageOf(const QVariantMap &app)
{
    const QString name = app.value(QStringLiteral("packageName")).toString();
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

QString appNameOr(const QVariantMap &app, const QString &fallback)
{
    const QVariant name = app.value(QStringLiteral("appName"));
    return name.isValid() && !name.isNull() ? name.toString() : fallback;
}

QStringList permissionsOf(const QVariantMap &app)
{
    QStringList permissions;
    for (const QVariant &permission : app.value(QStringLiteral("permissions")).toList())
        permissions << permission.toString();
    return permissions;
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// A backend threat level on the 0..1 scale; `fallback` (the rule's confidence) for `unknown`.
double severityToDouble(std::optional<SeverityLevel> level, double fallback)
{
    if (!level || *level == SeverityLevel::unknown)
        return fallback;
    return std::clamp(score(*level) / 10.0, 0.0, 1.0);
}

// The category as its member is named ("commandAndControl" for "command_and_control").
QString categoryMemberName(UrlCategory category)
{
    const QString wire = wireString(category);
    QString name;
    bool upper = false;
    for (const QChar c : wire) {
        if (c == u'_') {
            upper = true;
            continue;
        }
        name += upper ? c.toUpper() : c;
        upper = false;
    }
    return name;
}

QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

constexpr std::array kPermissionTokens{"READ_CONTACTS",        "READ_SMS",           "READ_EXTERNAL_STORAGE",
                                       "SCHEDULE_EXACT_ALARM", "FOREGROUND_SERVICE", "INTERNET"};
constexpr std::array kRuntimeTokens{"NO_LAUNCHER_ICON",    "BACKGROUND_SERVICE", "HIGH_NETWORK_TX",
                                    "NO_USER_INTERACTION", "SU_BINARY_ACCESS",   "ROOT_CHECK",
                                    "NATIVE_CODE",         "SYSTEM_CALL_ANOMALY"};

template<std::size_t N> QStringList tokensIn(const QString &query, const std::array<const char *, N> &tokens)
{
    QStringList found;
    for (const char *token : tokens)
        if (query.contains(QLatin1String(token)))
            found << QString::fromLatin1(token);
    return found;
}

struct WifiIssue {
    QString text;
    double severity;
};

std::optional<WifiIssue> classifySecurity(const QString &security)
{
    if (security.isEmpty() || security == QLatin1String("unknown"))
        return std::nullopt;
    if (security.contains(QLatin1String("open")) || security == QLatin1String("none"))
        return WifiIssue{QStringLiteral("unencrypted (open) network"), 0.8};
    if (security.contains(QLatin1String("wep")))
        return WifiIssue{QStringLiteral("WEP encryption (broken, trivially crackable)"), 0.9};
    if (security.contains(QLatin1String("wpa")) && !security.contains(QLatin1String("wpa2")) &&
        !security.contains(QLatin1String("wpa3")))
        return WifiIssue{QStringLiteral("legacy WPA(1) encryption"), 0.6};
    return std::nullopt;
}

HuntFinding baseFinding(const HuntRule &rule, const ThreatHunt &hunt)
{
    HuntFinding finding;
    finding.ruleId = rule.id;
    finding.ruleName = rule.name;
    finding.mitreAttackIds = hunt.mitreTechniques;
    finding.timestamp = now();
    return finding;
}

} // namespace

HuntNotFoundError::HuntNotFoundError(const QString &huntId)
    : std::invalid_argument(("Hunt not found: " + huntId).toStdString())
{
}

HuntAlreadyRunningError::HuntAlreadyRunningError(const QString &huntId)
    : std::logic_error(("Hunt already running: " + huntId).toStdString())
{
}

ThreatHuntingService::ThreatHuntingService(QObject *parent) : QObject(parent) {}

QCoro::Task<> ThreatHuntingService::initialize()
{
    m_hunts = builtInHunts();
    loadPersistedCases();
    co_return;
}

void ThreatHuntingService::loadPersistedCases()
{
    try {
        const auto text = PreferenceStore::instance().getString(CasesKey);
        if (!text || text->isEmpty())
            return;
        const StoredCases stored = readStoredCases(text->toUtf8(), now());
        if (stored.damaged) {
            // Left as it is in the store, and the cases already read stay.
            debugLog(QStringLiteral("ThreatHunting: failed to load persisted cases: ") + *stored.damaged);
            return;
        }
        for (const QString &skipped : stored.skipped)
            debugLog(QStringLiteral("ThreatHunting: skipping corrupt persisted case: ") + skipped);
        m_cases = stored.cases;
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("ThreatHunting: failed to load persisted cases: ") + errorText(error));
    }
}

QList<InvestigationCase> ThreatHuntingService::getCases() const
{
    QList<InvestigationCase> cases = m_cases;
    std::stable_sort(cases.begin(), cases.end(), [](const InvestigationCase &a, const InvestigationCase &b) {
        return a.createdAt > b.createdAt;
    });
    return cases;
}

std::optional<HuntResult> ThreatHuntingService::latestResult(const QString &huntId) const
{
    for (const HuntResult &result : m_results)
        if (result.huntId == huntId)
            return result;
    return std::nullopt;
}

void ThreatHuntingService::publish(const HuntProgress &progress)
{
    if (!m_disposed)
        Q_EMIT huntProgress(progress);
}

void ThreatHuntingService::dispose()
{
    m_disposed = true;
}

QCoro::Task<HuntResult> ThreatHuntingService::executeHunt(QString huntId)
{
    const auto found = std::find_if(m_hunts.cbegin(), m_hunts.cend(),
                                    [&huntId](const ThreatHunt &hunt) { return hunt.id == huntId; });
    if (found == m_hunts.cend())
        throw HuntNotFoundError(huntId);
    if (m_running.contains(huntId))
        throw HuntAlreadyRunningError(huntId);
    m_running.insert(huntId);
    const ThreatHunt hunt = *found;

    HuntResult result;
    result.huntId = huntId;
    result.startTime = now();
    RunState run;
    try {
        publish({huntId, QStringLiteral("Initializing"), 0.0});
        const auto count = hunt.rules.size();
        for (qsizetype i = 0; i < count; ++i) {
            const HuntRule &rule = hunt.rules.at(i);
            publish({huntId, QStringLiteral("Executing: ") + rule.name, double(i + 1) / double(count)});
            const RuleOutcome outcome = co_await executeRule(rule, hunt, &run);
            result.findings << outcome.findings;
            result.itemsScanned += outcome.evaluated;
            if (outcome.unavailableReason) {
                result.unavailableRules.append({rule.id, *outcome.unavailableReason});
                debugLog(QStringLiteral("ThreatHunting: rule ") + rule.id + QStringLiteral(" unavailable: ") +
                         *outcome.unavailableReason);
            }
            if (!outcome.findings.isEmpty()) {
                ++result.rulesMatched;
                for (const HuntFinding &finding : outcome.findings)
                    if (!m_disposed)
                        Q_EMIT findingRaised(finding);
            }
        }
        result.status = HuntStatus::completed;
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("ThreatHunting: hunt ") + huntId + QStringLiteral(" failed: ") +
                 errorText(error));
        result.status = HuntStatus::failed;
    }
    result.endTime = now();
    const auto stored =
        std::find_if(m_results.begin(), m_results.end(),
                     [&huntId](const HuntResult &earlier) { return earlier.huntId == huntId; });
    if (stored != m_results.end())
        *stored = result;
    else
        m_results.append(result);
    if (result.status == HuntStatus::completed)
        publish({huntId, QStringLiteral("Completed"), 1.0});
    m_running.remove(huntId);
    co_return result;
}

QCoro::Task<QList<HuntResult>> ThreatHuntingService::executeAllCriticalHunts()
{
    QList<HuntResult> results;
    const QList<ThreatHunt> hunts = m_hunts;
    for (const ThreatHunt &hunt : hunts)
        if (hunt.priority == HuntPriority::critical || hunt.priority == HuntPriority::high)
            results << co_await executeHunt(hunt.id);
    co_return results;
}

QCoro::Task<ThreatHuntingService::RuleOutcome>
ThreatHuntingService::executeRule(HuntRule rule, ThreatHunt hunt, RunState *run)
{
    switch (rule.type) {
    case HuntRuleType::hash:
        co_return co_await checkHashes(rule, hunt);
    case HuntRuleType::domain:
        co_return co_await checkDomains(rule, hunt);
    case HuntRuleType::path:
        co_return co_await checkPaths(rule, hunt);
    case HuntRuleType::permission:
        co_return co_await checkPermissions(rule);
    case HuntRuleType::behavior:
        co_return co_await checkBehaviors(rule);
    case HuntRuleType::network:
        co_return co_await checkNetwork(rule, hunt, run);
    case HuntRuleType::signature:
    case HuntRuleType::ip:
        break;
    }
    co_return RuleOutcome{
        {}, 0, QStringLiteral("No rule engine implemented for type ") + quoted(ruleTypeName(rule.type))};
}

QCoro::Task<ThreatHuntingService::RuleOutcome> ThreatHuntingService::checkHashes(HuntRule rule,
                                                                                 ThreatHunt hunt)
{
    QList<QVariantMap> apps;
    try {
        apps = co_await installedApps();
    } catch (const CapabilityUnavailable &) {
        co_return RuleOutcome{{}, 0, kInventoryUnavailable};
    }
    QList<QVariantMap> userApps;
    std::copy_if(apps.cbegin(), apps.cend(), std::back_inserter(userApps),
                 [](const QVariantMap &app) { return !isSystemApp(app); });
    if (userApps.isEmpty())
        co_return RuleOutcome{};

    QStringList packages;
    QHash<QString, QVariantMap> byPackage;
    for (const QVariantMap &app : userApps) {
        const QVariant name = app.value(QStringLiteral("packageName"));
        if (!name.isValid() || name.isNull())
            continue;
        const QString package = name.toString();
        if (!byPackage.contains(package))
            packages << package;
        byPackage.insert(package, app);
    }

    RuleOutcome outcome;
    outcome.evaluated = int(userApps.size());
    try {
        for (qsizetype start = 0; start < packages.size(); start += kIndicatorBatch) {
            QList<IndicatorCheckRequest> requests;
            for (const QString &package : packages.mid(start, kIndicatorBatch))
                requests << IndicatorCheckRequest{package};
            const QList<IndicatorCheckResult> results =
                co_await KavandorApiClient::instance().checkIndicators(requests);
            for (const IndicatorCheckResult &result : results) {
                if (!result.isThreat)
                    continue;
                const QString package = result.value;
                const auto app = byPackage.constFind(package);
                HuntFinding finding = baseFinding(rule, hunt);
                finding.id = QStringLiteral("finding_ioc_") + package + u'_' + rule.id;
                finding.type = FindingType::malwareIndicator;
                finding.description = QStringLiteral("Installed app ") +
                                      quoted(app != byPackage.cend() ? appNameOr(*app, package) : package) +
                                      QStringLiteral(" matches a known threat indicator");
                finding.severity = severityToDouble(result.severity, rule.confidence);
                const QString confidence =
                    result.confidence ? twoDecimals(*result.confidence) : QStringLiteral("n/a");
                const QString campaign =
                    result.campaignName ? QStringLiteral(", campaign: ") + *result.campaignName : QString();
                finding.evidence =
                    QStringLiteral("Package: ") + package +
                    QStringLiteral(" flagged by threat intelligence (confidence: ") + confidence + campaign +
                    QStringLiteral("). Note: matched on package identity; APK hash computation is "
                                   "not available from the device agent.");
                if (app != byPackage.cend())
                    finding.context = *app;
                finding.context.insert(QStringLiteral("indicator_type"),
                                       result.type ? QVariant(wireString(*result.type)) : QVariant());
                finding.context.insert(QStringLiteral("tags"),
                                       result.tags ? QVariant(*result.tags) : QVariant());
                finding.context.insert(QStringLiteral("intel_description"), textOrNull(result.description));
                if (result.mitreTechniques && !result.mitreTechniques->isEmpty())
                    finding.mitreAttackIds = *result.mitreTechniques;
                finding.recommendations = {QStringLiteral("Uninstall this app immediately"),
                                           QStringLiteral("Run a full device scan"),
                                           QStringLiteral("Change credentials used on this device")};
                outcome.findings << finding;
            }
        }
    } catch (const std::exception &error) {
        // A partial sweep is not reported as findings of the whole inventory.
        outcome.findings.clear();
        outcome.unavailableReason =
            QStringLiteral("Threat-intelligence indicator check (/indicators/check) failed: ") +
            errorText(error);
    }
    co_return outcome;
}

QCoro::Task<ThreatHuntingService::RuleOutcome> ThreatHuntingService::checkDomains(HuntRule rule,
                                                                                  ThreatHunt hunt)
{
    QVariantList entries;
    try {
        entries = co_await BrowserChannel::getAnalyzedUrls();
    } catch (const BrowserChannelError &error) {
        if (error.failure() == BrowserFailure::missingHandler)
            co_return RuleOutcome{{},
                                  0,
                                  QStringLiteral("Browser URL-history channel (com.kav.andor/browser) is not "
                                                 "implemented on this platform")};
        if (error.failure() == BrowserFailure::platformError)
            co_return RuleOutcome{{}, 0, QStringLiteral("getAnalyzedUrls failed: ") + error.message()};
        throw;
    }

    QStringList urls;
    QHash<QString, QString> domains;
    for (const QVariant &entry : entries) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap record = entry.toMap();
        const QString url = record.value(QStringLiteral("url")).toString();
        if (url.isEmpty() || urls.contains(url))
            continue;
        urls << url;
        QString domain = record.value(QStringLiteral("domain")).toString();
        if (domain.isEmpty()) {
            const QUrl parsed(url);
            if (parsed.isValid())
                domain = parsed.host();
        }
        if (!domain.isEmpty())
            domains.insert(url, domain);
    }
    if (urls.isEmpty())
        co_return RuleOutcome{};

    RuleOutcome outcome;
    outcome.evaluated = int(urls.size());
    const QRegularExpression pattern(rule.query, QRegularExpression::CaseInsensitiveOption);
    if (pattern.isValid()) {
        for (const QString &url : urls) {
            const auto domain = domains.constFind(url);
            if (domain == domains.cend() || !pattern.match(*domain).hasMatch())
                continue;
            HuntFinding finding = baseFinding(rule, hunt);
            finding.id = QStringLiteral("finding_domain_rx_") + *domain + u'_' + rule.id;
            finding.type = FindingType::malwareIndicator;
            finding.description =
                QStringLiteral("Visited domain ") + quoted(*domain) + QStringLiteral(" matches hunt pattern");
            finding.severity = rule.confidence;
            finding.evidence = QStringLiteral("URL: ") + url + QStringLiteral(" matched pattern ") +
                               rule.query + QStringLiteral(" (observed by browser protection agent)");
            finding.context = {{QStringLiteral("url"), url}, {QStringLiteral("domain"), *domain}};
            finding.recommendations = {
                QStringLiteral("Do not revisit this site"),
                QStringLiteral("Clear browser data and saved credentials for this site")};
            outcome.findings << finding;
        }
    }

    try {
        for (qsizetype start = 0; start < urls.size(); start += kUrlBatch) {
            const QStringList batch = urls.mid(start, kUrlBatch);
            QList<UrlReputationResult> verdicts;
            if (batch.size() == 1)
                verdicts << co_await KavandorApiClient::instance().checkUrl(batch.first());
            else
                verdicts = co_await KavandorApiClient::instance().checkUrlsBatch(batch);
            for (const UrlReputationResult &verdict : verdicts) {
                if (verdict.isSafe && !verdict.shouldBlock)
                    continue;
                const QString category = categoryMemberName(verdict.category);
                HuntFinding finding = baseFinding(rule, hunt);
                finding.id = QStringLiteral("finding_domain_intel_") + verdict.domain + u'_' + rule.id;
                finding.type = FindingType::malwareIndicator;
                finding.description = QStringLiteral("Visited domain ") + quoted(verdict.domain) +
                                      QStringLiteral(" is flagged as ") + category +
                                      QStringLiteral(" by threat intelligence");
                finding.severity = severityToDouble(verdict.threatLevel, rule.confidence);
                finding.evidence =
                    QStringLiteral("URL: ") + verdict.url + QStringLiteral(", category: ") + category +
                    QStringLiteral(", threat level: ") + wireString(verdict.threatLevel) +
                    QStringLiteral(", confidence: ") + twoDecimals(verdict.confidence) +
                    (verdict.campaignName ? QStringLiteral(", campaign: ") + *verdict.campaignName
                                          : QString());
                finding.context = {{QStringLiteral("url"), verdict.url},
                                   {QStringLiteral("domain"), verdict.domain},
                                   {QStringLiteral("category"), category},
                                   {QStringLiteral("warnings"), verdict.warnings},
                                   {QStringLiteral("block_reason"), textOrNull(verdict.blockReason)}};
                if (verdict.recommendation)
                    finding.recommendations << *verdict.recommendation;
                finding.recommendations << QStringLiteral("Avoid this site and check for credential reuse");
                outcome.findings << finding;
            }
        }
    } catch (const std::exception &error) {
        outcome.unavailableReason = QStringLiteral("URL reputation check (/url/check) failed: ") +
                                    errorText(error) +
                                    QStringLiteral(" — only the local pattern match was evaluated");
    }
    co_return outcome;
}

QCoro::Task<ThreatHuntingService::RuleOutcome> ThreatHuntingService::checkPaths(HuntRule rule,
                                                                                ThreatHunt hunt)
{
    if (rule.query != QLatin1String("KNOWN_MALWARE_PACKAGES"))
        co_return RuleOutcome{
            {},
            0,
            QStringLiteral("File-system path scanning for ") + quoted(rule.query) +
                QStringLiteral(" requires native file access the device agent does not expose")};
    const bool hasHashRule = std::any_of(hunt.rules.cbegin(), hunt.rules.cend(), [](const HuntRule &other) {
        return other.type == HuntRuleType::hash;
    });
    if (hasHashRule)
        co_return RuleOutcome{
            {},
            0,
            QStringLiteral("Package-identity sweep is covered by the IOC hash rule in this hunt; "
                           "raw file-system path scanning is not exposed by the device agent")};
    co_return co_await checkHashes(rule, hunt);
}

QCoro::Task<ThreatHuntingService::RuleOutcome> ThreatHuntingService::checkPermissions(HuntRule rule)
{
    QList<QVariantMap> apps;
    try {
        apps = co_await installedApps();
    } catch (const CapabilityUnavailable &) {
        co_return RuleOutcome{{}, 0, kInventoryUnavailable};
    }
    const QString wanted = rule.query.toLower();
    RuleOutcome outcome;
    outcome.evaluated = int(apps.size());
    for (const QVariantMap &app : apps) {
        if (isSystemApp(app))
            continue;
        const QStringList permissions = permissionsOf(app);
        if (std::none_of(permissions.cbegin(), permissions.cend(), [&wanted](const QString &permission) {
                return permission.toLower().contains(wanted);
            }))
            continue;
        const QString package = packageOf(app);
        HuntFinding finding;
        finding.id = QStringLiteral("finding_perm_") + package + u'_' + rule.id;
        finding.ruleId = rule.id;
        finding.ruleName = rule.name;
        finding.type = FindingType::suspiciousApp;
        finding.description = QStringLiteral("App ") + quoted(appNameOr(app, package)) +
                              QStringLiteral(" requests ") + rule.query;
        finding.severity = rule.confidence;
        const QString installer = app.value(QStringLiteral("installerPackage")).toString();
        finding.evidence = QStringLiteral("Package: ") + package + QStringLiteral(", Permission: ") +
                           rule.query + QStringLiteral(", Installer: ") +
                           (installer.isEmpty() ? QStringLiteral("unknown") : installer);
        finding.context = app;
        finding.timestamp = now();
        finding.recommendations = {QStringLiteral("Review app permissions"),
                                   QStringLiteral("Consider uninstalling if unnecessary")};
        outcome.findings << finding;
    }
    co_return outcome;
}

QCoro::Task<ThreatHuntingService::RuleOutcome> ThreatHuntingService::checkBehaviors(HuntRule rule)
{
    const QStringList permissionTokens = tokensIn(rule.query, kPermissionTokens);
    const QStringList runtimeTokens = tokensIn(rule.query, kRuntimeTokens);
    if (permissionTokens.isEmpty())
        co_return RuleOutcome{{},
                              0,
                              QStringLiteral("Behavior query ") + quoted(rule.query) +
                                  QStringLiteral(" requires runtime telemetry (") +
                                  runtimeTokens.join(QStringLiteral(", ")) +
                                  QStringLiteral(") that the device agent does not expose yet")};
    QList<QVariantMap> apps;
    try {
        apps = co_await installedApps();
    } catch (const CapabilityUnavailable &) {
        co_return RuleOutcome{{}, 0, kInventoryUnavailable};
    }
    RuleOutcome outcome;
    outcome.evaluated = int(apps.size());
    for (const QVariantMap &app : apps) {
        if (isSystemApp(app))
            continue;
        const QStringList permissions = permissionsOf(app);
        const bool holdsAll =
            std::all_of(permissionTokens.cbegin(), permissionTokens.cend(), [&](const QString &token) {
                return std::any_of(
                    permissions.cbegin(), permissions.cend(),
                    [&token](const QString &permission) { return permission.contains(token); });
            });
        if (!holdsAll)
            continue;
        const QString package = packageOf(app);
        HuntFinding finding;
        finding.id = QStringLiteral("finding_behavior_") + package + u'_' + rule.id;
        finding.ruleId = rule.id;
        finding.ruleName = rule.name;
        finding.type = FindingType::suspiciousApp;
        finding.description = QStringLiteral("App ") + quoted(appNameOr(app, package)) +
                              QStringLiteral(" holds the permission combination ") +
                              permissionTokens.join(QStringLiteral(" + "));
        finding.severity = runtimeTokens.isEmpty() ? rule.confidence : rule.confidence * 0.8;
        finding.evidence = QStringLiteral("Package: ") + package + QStringLiteral(", Permissions: ") +
                           permissionTokens.join(QStringLiteral(", "));
        if (!runtimeTokens.isEmpty())
            finding.evidence += QStringLiteral(" (runtime signals ") +
                                runtimeTokens.join(QStringLiteral(", ")) +
                                QStringLiteral(" not evaluated — no runtime telemetry available)");
        finding.context = app;
        finding.timestamp = now();
        finding.recommendations = {QStringLiteral("Review whether this app needs these permissions"),
                                   QStringLiteral("Revoke permissions or uninstall if unexpected")};
        outcome.findings << finding;
    }
    co_return outcome;
}

QCoro::Task<ThreatHuntingService::RuleOutcome>
ThreatHuntingService::checkNetwork(HuntRule rule, ThreatHunt hunt, RunState *run)
{
    std::optional<QVariantMap> reply;
    try {
        reply = co_await WifiChannel::getCurrentNetwork();
    } catch (const WifiChannelError &error) {
        if (error.failure() == WifiFailure::missingHandler)
            co_return RuleOutcome{
                {},
                0,
                QStringLiteral(
                    "Wi-Fi telemetry channel (com.kav.andor/wifi) is not implemented on this platform")};
        if (error.failure() == WifiFailure::platformError)
            co_return RuleOutcome{{}, 0, QStringLiteral("getCurrentNetwork failed: ") + error.message()};
        throw;
    }
    RuleOutcome outcome;
    if (!run->wifiEvaluated && reply) {
        run->wifiEvaluated = true;
        outcome.evaluated = 1;
        const auto textOf = [&reply](const char *key) {
            return reply->value(QString::fromLatin1(key)).toString();
        };
        const QVariant ssidValue = reply->value(QStringLiteral("ssid"));
        const QString ssid =
            ssidValue.isValid() && !ssidValue.isNull() ? ssidValue.toString() : QStringLiteral("Unknown");
        const QString bssid = textOf("bssid");
        const QString security = textOf("security").toLower();
        if (const auto issue = classifySecurity(security)) {
            HuntFinding finding = baseFinding(rule, hunt);
            finding.id = QStringLiteral("finding_wifi_") + (bssid.isEmpty() ? ssid : bssid) + u'_' + hunt.id;
            finding.type = FindingType::networkAnomaly;
            finding.description = QStringLiteral("Connected Wi-Fi network ") + quoted(ssid) +
                                  QStringLiteral(" uses ") + issue->text;
            finding.severity = issue->severity;
            finding.evidence = QStringLiteral("SSID: ") + ssid + QStringLiteral(", BSSID: ") + bssid +
                               QStringLiteral(", Security: ") + security +
                               QStringLiteral(" (reported by device Wi-Fi agent)");
            finding.context = *reply;
            finding.recommendations = {QStringLiteral("Avoid sensitive activity on this network"),
                                       QStringLiteral("Use a VPN while connected"),
                                       QStringLiteral("Switch to a WPA2/WPA3 protected network")};
            outcome.findings << finding;
        }
    }
    if (outcome.findings.isEmpty())
        outcome.unavailableReason =
            QStringLiteral("Rule query ") + quoted(rule.query) +
            QStringLiteral(
                " requires on-device traffic capture which is not available; current Wi-Fi posture was "
                "evaluated via getCurrentNetwork and raised no findings");
    co_return outcome;
}

} // namespace kav::app
