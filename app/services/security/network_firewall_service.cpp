#include "services/security/network_firewall_service.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "platform/firewall_channel.h"
#include "platform/missing_channel.h"
#include "services/api/kavandor_api_client.h"

#include <kavengine/channels.h>

#include <QDebug>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace kav::app {
namespace {

const QString kRulesKey = QStringLiteral("firewall_rules");
const QString kUserDomainsKey = QStringLiteral("firewall_user_blocked_domains");
const QString kUserIpsKey = QStringLiteral("firewall_user_blocked_ips");
const QString kCountriesKey = QStringLiteral("firewall_blocked_countries");
const QString kAppsKey = QStringLiteral("firewall_blocked_apps");

// The first three dot-separated parts of an address, when it has at least three.
std::optional<QStringView> firstThreeParts(QStringView address)
{
    qsizetype dots = 0;
    for (qsizetype i = 0; i < address.size(); ++i) {
        if (address[i] == u'.' && ++dots == 3)
            return address.first(i);
    }
    if (dots == 2)
        return address;
    return std::nullopt;
}

QStringView beforeSlash(QStringView text)
{
    const qsizetype slash = text.indexOf(u'/');
    return slash < 0 ? text : text.first(slash);
}

// The first three parts of a "/24" entry, which name its network; nothing for any other entry.
std::optional<QStringView> networkKey(QStringView entry)
{
    if (!entry.endsWith(QLatin1String("/24")))
        return std::nullopt;
    return firstThreeParts(beforeSlash(entry));
}

} // namespace

bool OrderedTextSet::insert(const QString &text)
{
    if (m_index.contains(text))
        return false;
    m_index.insert(text);
    m_order.append(text);
    return true;
}

bool OrderedTextSet::remove(const QString &text)
{
    if (!m_index.remove(text))
        return false;
    m_order.removeOne(text);
    return true;
}

void OrderedTextSet::clear()
{
    m_order.clear();
    m_index.clear();
}

// --- rule book ---

bool FirewallRuleBook::addDomain(const QString &domain)
{
    return m_domains.insert(domain.toLower());
}

bool FirewallRuleBook::addIp(const QString &ip)
{
    if (!m_ips.insert(ip))
        return false;
    if (const auto key = networkKey(ip))
        m_slash24[key->toString()].append(ip);
    return true;
}

bool FirewallRuleBook::removeDomain(const QString &domain)
{
    return m_domains.remove(domain);
}

bool FirewallRuleBook::removeIp(const QString &ip)
{
    if (!m_ips.remove(ip))
        return false;
    if (const auto key = networkKey(ip)) {
        const auto entries = m_slash24.find(key->toString());
        if (entries != m_slash24.end()) {
            entries->removeOne(ip);
            if (entries->isEmpty())
                m_slash24.erase(entries);
        }
    }
    return true;
}

bool FirewallRuleBook::isDomainBlocked(const QString &domain) const
{
    const QString lower = domain.toLower();
    if (m_domains.contains(lower))
        return true;
    // Every suffix after a dot: a subdomain of a listed domain is blocked too.
    for (qsizetype dot = lower.indexOf(u'.'); dot >= 0; dot = lower.indexOf(u'.', dot + 1)) {
        if (m_domains.contains(lower.sliced(dot + 1)))
            return true;
    }
    return false;
}

std::optional<QString> FirewallRuleBook::blockingDomainEntry(const QString &domain) const
{
    const QString lower = domain.toLower();
    if (m_domains.contains(lower))
        return lower;
    for (qsizetype dot = lower.indexOf(u'.'); dot >= 0; dot = lower.indexOf(u'.', dot + 1)) {
        const QString parent = lower.sliced(dot + 1);
        if (m_domains.contains(parent))
            return parent;
    }
    return std::nullopt;
}

std::optional<QString> FirewallRuleBook::blockingIpEntry(const QString &address) const
{
    if (m_ips.contains(address))
        return address;
    const auto key = firstThreeParts(address);
    if (!key)
        return std::nullopt;
    const auto entries = m_slash24.constFind(key->toString());
    if (entries == m_slash24.constEnd() || entries->isEmpty())
        return std::nullopt;
    return entries->first();
}

bool FirewallRuleBook::isIpBlocked(const QString &address) const
{
    if (m_ips.contains(address))
        return true;
    if (m_slash24.isEmpty())
        return false;
    const auto key = firstThreeParts(address);
    return key && m_slash24.contains(key->toString());
}

namespace {

// What every rule compares, worked out once per connection.
struct MatchContext {
    const NetworkConnection &connection;
    std::optional<QString> domain; // lower case
    QString port;
    std::optional<QStringView> network; // first three parts of the address

    explicit MatchContext(const NetworkConnection &c)
        : connection(c), port(QString::number(c.remotePort)), network(firstThreeParts(c.remoteAddress))
    {
        if (c.remoteDomain)
            domain = c.remoteDomain->toLower();
    }
};

bool matches(const FirewallRule &rule, const MatchContext &context)
{
    const NetworkConnection &connection = context.connection;
    switch (rule.type) {
    case RuleType::domain:
        return context.domain && context.domain->contains(rule.pattern, Qt::CaseInsensitive);
    case RuleType::ip:
        return connection.remoteAddress == rule.pattern;
    case RuleType::ipRange: {
        if (!context.network)
            return false;
        const auto pattern = firstThreeParts(beforeSlash(rule.pattern));
        return pattern && *pattern == *context.network;
    }
    case RuleType::app:
        return connection.appId == rule.pattern ||
               (connection.appName && connection.appName->compare(rule.pattern, Qt::CaseInsensitive) == 0);
    case RuleType::port:
        return context.port == rule.pattern;
    case RuleType::country:
        return connection.country && connection.country->compare(rule.pattern, Qt::CaseInsensitive) == 0;
    }
    return false;
}

} // namespace

bool FirewallRuleBook::ruleMatches(const FirewallRule &rule, const NetworkConnection &connection)
{
    return matches(rule, MatchContext(connection));
}

FirewallVerdict FirewallRuleBook::verdict(const NetworkConnection &connection) const
{
    if (blockedApps.contains(connection.appId))
        return {ConnectionStatus::blocked, BlockReason::appBlocked};
    if (connection.remoteDomain && isDomainBlocked(*connection.remoteDomain))
        return {ConnectionStatus::blocked, BlockReason::maliciousDomain};
    if (isIpBlocked(connection.remoteAddress))
        return {ConnectionStatus::blocked, BlockReason::maliciousIp};
    if (connection.country && blockedCountries.contains(*connection.country))
        return {ConnectionStatus::blocked, BlockReason::countryBlocked};
    const MatchContext context(connection);
    for (const FirewallRule &rule : rules) {
        if (!rule.isEnabled || rule.action == RuleAction::alert || !matches(rule, context))
            continue;
        if (rule.action == RuleAction::block)
            return {ConnectionStatus::blocked, BlockReason::userRule};
        return {ConnectionStatus::allowed, BlockReason::none};
    }
    return {ConnectionStatus::allowed, BlockReason::none};
}

std::optional<QString> FirewallRuleBook::validBlockedDomain(const QString &value)
{
    QString domain = value.trimmed().toLower();
    if (domain.endsWith(u'.'))
        domain.chop(1);
    if (domain.isEmpty() || domain.size() > 253)
        return std::nullopt;
    const QStringList labels = domain.split(u'.');
    if (labels.size() < 2)
        return std::nullopt;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63)
            return std::nullopt;
        for (QChar c : label) {
            if (c.isSpace() || c == u'/' || c == u':' || c == u'@' || c == u'*')
                return std::nullopt;
        }
    }
    return domain;
}

std::optional<QString> FirewallRuleBook::validBlockedIp(const QString &value)
{
    const QString ip = value.trimmed().toLower();
    if (ip.isEmpty())
        return std::nullopt;
    if (ip.contains(u'/')) {
        const auto [network, prefix] = QHostAddress::parseSubnet(ip);
        if (network.isNull() || prefix <= 0)
            return std::nullopt;
        return ip;
    }
    return QHostAddress(ip).isNull() ? std::nullopt : std::optional<QString>(ip);
}

// --- service ---

NetworkFirewallService::NetworkFirewallService(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<NetworkConnection>();
}

NetworkFirewallService::~NetworkFirewallService() = default;

QString NetworkFirewallService::notRegisteredText()
{
    return QStringLiteral("Firewall engine is not available on this build: the native channel \"%1\" is not "
                          "registered.")
        .arg(QString::fromLatin1(FirewallChannel::kName));
}

void NetworkFirewallService::markUnavailable(const QString &error, const QString &reason)
{
    m_engineStatus = FirewallEngineStatus::unavailable;
    m_engineError = error;
    m_engineReason = reason;
    qDebug().noquote() << "NetworkFirewallService: " + error;
}

void NetworkFirewallService::markEngineMissing()
{
    markUnavailable(notRegisteredText(), missingChannelReason(FirewallChannel::kName));
}

QCoro::Task<> NetworkFirewallService::initialize()
{
    QPointer<NetworkFirewallService> self(this);
    loadPersistedState();
    try {
        co_await FirewallChannel::initialize();
        if (!self)
            co_return;
        m_engineStatus = FirewallEngineStatus::available;
        m_engineError.reset();
        m_engineReason.reset();
    } catch (const FirewallChannelError &error) {
        if (!self)
            co_return;
        if (error.failure() == FirewallChannelFailure::missingHandler) {
            markEngineMissing();
        } else {
            const QString text =
                QStringLiteral("Firewall engine failed to initialize: ") + error.messageOrCode();
            markUnavailable(text, text);
        }
    }
    startDetached(loadMaliciousIndicators(), "NetworkFirewallService.loadMaliciousIndicators");
}

void NetworkFirewallService::loadPersistedState()
{
    PreferenceStore &store = PreferenceStore::instance();
    m_storeOpen = true;
    try {
        const QString text = store.stringOr(kRulesKey, {});
        if (!text.isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError || !document.isArray())
                throw FirewallRecordError("the stored rules are not a JSON array");
            // An unreadable rule is skipped on its own; the others load.
            QList<FirewallRule> rules;
            for (const QJsonValue &element : document.array()) {
                try {
                    if (!element.isObject())
                        throw FirewallRecordError("a stored rule is not an object");
                    rules.append(FirewallRule::fromJson(element.toObject()));
                } catch (const FirewallRecordError &error) {
                    qDebug().noquote() << "NetworkFirewallService: failed to restore rules:" << error.what();
                }
            }
            m_book.rules = rules;
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "NetworkFirewallService: failed to restore rules: " + errorText(error);
    }
    const auto list = [&store](const QString &key) {
        try {
            return store.getStringList(key).value_or(QStringList());
        } catch (const std::exception &error) {
            qDebug().noquote() << "NetworkFirewallService: failed to restore " + key + ": " +
                                      errorText(error);
            return QStringList();
        }
    };
    m_userDomains.clear();
    for (const QString &domain : list(kUserDomainsKey))
        m_userDomains.insert(domain.toLower());
    m_userIps.clear();
    for (const QString &ip : list(kUserIpsKey))
        m_userIps.insert(ip);
    m_book.blockedCountries.clear();
    for (const QString &country : list(kCountriesKey))
        m_book.blockedCountries.insert(country);
    m_book.blockedApps.clear();
    for (const QString &app : list(kAppsKey))
        m_book.blockedApps.insert(app);
    for (const QString &domain : m_userDomains.values())
        m_book.addDomain(domain);
    for (const QString &ip : m_userIps.values())
        m_book.addIp(ip);
}

void NetworkFirewallService::persistState()
{
    if (!m_storeOpen)
        return;
    PreferenceStore &store = PreferenceStore::instance();
    auto batch = store.batch();
    store.setString(kRulesKey, QString::fromUtf8(rulesToJsonText(m_book.rules)));
    store.setStringList(kUserDomainsKey, m_userDomains.values());
    store.setStringList(kUserIpsKey, m_userIps.values());
    store.setStringList(kCountriesKey, m_book.blockedCountries.values());
    store.setStringList(kAppsKey, m_book.blockedApps.values());
    if (!batch.commit())
        qDebug().noquote() << "NetworkFirewallService: failed to persist state: the preference file "
                              "could not be written";
}

QCoro::Task<> NetworkFirewallService::loadMaliciousIndicators()
{
    QPointer<NetworkFirewallService> self(this);
    qsizetype dropped = 0;
    const auto addDomain = [&](const QString &value) {
        const std::optional<QString> domain = FirewallRuleBook::validBlockedDomain(value);
        if (!domain || m_book.blockedDomains().size() >= FirewallRuleBook::kMaxBlockListSize)
            ++dropped;
        else
            m_book.addDomain(*domain);
    };
    const auto addIp = [&](const QString &value) {
        const std::optional<QString> ip = FirewallRuleBook::validBlockedIp(value);
        if (!ip || m_book.blockedIps().size() >= FirewallRuleBook::kMaxBlockListSize)
            ++dropped;
        else
            m_book.addIp(*ip);
    };
    try {
        KavandorApiClient &api = KavandorApiClient::instance();
        try {
            const QJsonArray rules = co_await api.getVpnBlockedDomains();
            if (!self)
                co_return;
            for (const QJsonValue &rule : rules) {
                const QJsonValue domain = rule.toObject().value(QLatin1String("domain"));
                if (!domain.isUndefined() && !domain.isNull())
                    addDomain(domain.isString() ? domain.toString() : domain.toVariant().toString());
            }
        } catch (...) {
            logFailure("Failed to fetch blocked domains: ", std::current_exception());
        }
        if (!self)
            co_return;
        for (const IndicatorType type : {IndicatorType::domain, IndicatorType::ipv4}) {
            const IndicatorQuery query{.limit = 500, .type = type, .severity = SeverityLevel::critical};
            try {
                const auto page = co_await api.listIndicators(query);
                if (!self)
                    co_return;
                for (const ThreatIndicator &indicator : page.data)
                    type == IndicatorType::domain ? addDomain(indicator.value) : addIp(indicator.value);
            } catch (...) {
                logFailure(type == IndicatorType::domain ? "Failed to fetch domain indicators: "
                                                         : "Failed to fetch IP indicators: ",
                           std::current_exception());
            }
            if (!self)
                co_return;
        }
        if (dropped > 0)
            qDebug().noquote() << "NetworkFirewallService: dropped" << dropped
                               << "backend indicators that are not usable block-list entries";
        co_await pushBlockListsToNative();
        if (!self)
            co_return;
        co_await syncContentFilterBlocklist();
    } catch (...) {
        logFailure("Failed to load malicious indicators: ", std::current_exception());
    }
}

QCoro::Task<> NetworkFirewallService::pushBlockListsToNative()
{
    if (m_engineStatus == FirewallEngineStatus::unavailable)
        co_return;
    try {
        co_await FirewallChannel::updateBlockLists(m_book.blockedDomains().values(),
                                                   m_book.blockedIps().values());
    } catch (const FirewallChannelError &error) {
        if (error.failure() == FirewallChannelFailure::platformError)
            qDebug().noquote() << "NetworkFirewallService: updateBlockLists failed: " + error.message();
    }
}

QCoro::Task<> NetworkFirewallService::syncContentFilterBlocklist()
{
    try {
        co_await FirewallChannel::syncContentFilter(m_book.blockedDomains().values(),
                                                    m_book.blockedIps().values());
    } catch (const FirewallChannelError &error) {
        if (error.failure() == FirewallChannelFailure::platformError)
            qDebug().noquote() << "NetworkFirewallService: content-filter blocklist sync failed: " +
                                      error.message();
    }
}

void NetworkFirewallService::pushDetached()
{
    startDetached(pushBlockListsToNative(), "NetworkFirewallService.pushBlockListsToNative");
}

QCoro::Task<> NetworkFirewallService::enable()
{
    if (m_enabled)
        co_return;
    if (m_engineStatus == FirewallEngineStatus::unavailable)
        throw FirewallStateError(
            m_engineError.value_or(QStringLiteral("Firewall engine is not available on this build.")));
    QPointer<NetworkFirewallService> self(this);
    co_await pushBlockListsToNative();
    if (!self)
        co_return;
    try {
        co_await FirewallChannel::enable();
    } catch (const FirewallChannelError &error) {
        if (!self)
            throw;
        if (error.failure() == FirewallChannelFailure::missingHandler) {
            markEngineMissing();
            throw FirewallStateError(notRegisteredText());
        }
        const QString text = QStringLiteral("Failed to enable firewall: ") + error.messageOrCode();
        qDebug().noquote() << "NetworkFirewallService: " + text;
        throw FirewallStateError(text);
    }
    if (!self)
        co_return;
    m_engineStatus = FirewallEngineStatus::available;
    m_subscription = FirewallChannel::listenToConnections(this);
    connect(m_subscription.get(), &engine::EventSubscription::event, this,
            &NetworkFirewallService::onConnectionEvent);
    m_enabled = true;
}

QCoro::Task<> NetworkFirewallService::disable()
{
    if (!m_enabled)
        co_return;
    QPointer<NetworkFirewallService> self(this);
    try {
        co_await FirewallChannel::disable();
    } catch (const FirewallChannelError &error) {
        if (!self)
            throw;
        if (error.failure() == FirewallChannelFailure::platformError) {
            const QString text = QStringLiteral("Failed to disable firewall: ") + error.messageOrCode();
            qDebug().noquote() << "NetworkFirewallService: " + text;
            throw FirewallStateError(text);
        }
        markEngineMissing();
    }
    if (!self)
        co_return;
    if (m_subscription)
        m_subscription->cancel();
    m_subscription.reset();
    m_enabled = false;
}

void NetworkFirewallService::dispose()
{
    m_closed = true;
    if (m_subscription)
        m_subscription->cancel();
    startDetached(
        [](QPointer<NetworkFirewallService> self) -> QCoro::Task<> {
            try {
                if (self)
                    co_await self->disable();
            } catch (...) {
                logFailure("NetworkFirewallService: disable during dispose failed: ",
                           std::current_exception());
            }
        }(QPointer<NetworkFirewallService>(this)),
        "NetworkFirewallService.dispose");
}

void NetworkFirewallService::onConnectionEvent(const QVariant &event)
{
    if (event.typeId() != QMetaType::QVariantMap && event.typeId() != QMetaType::QVariantHash)
        return;
    NetworkConnection connection;
    try {
        connection = NetworkConnection::fromEvent(event.toMap());
    } catch (const FirewallRecordError &) {
        return;
    }
    const FirewallVerdict verdict = m_book.verdict(connection);
    connection.status = verdict.status;
    if (verdict.status == ConnectionStatus::blocked)
        connection.blockReason = verdict.reason;
    else
        connection.blockReason = BlockReason::none;
    m_connections.append(connection);
    updateAppProfile(connection);
    if (m_connections.size() > kMaxConnections)
        m_connections.remove(0, kTrimBlock);
    if (m_closed)
        return;
    Q_EMIT connectionRecorded(connection);
    if (connection.status == ConnectionStatus::blocked)
        Q_EMIT connectionBlocked(connection);
}

void NetworkFirewallService::updateAppProfile(const NetworkConnection &connection)
{
    auto it = m_profiles.find(connection.appId);
    if (it == m_profiles.end()) {
        m_profileOrder.append(connection.appId);
        it = m_profiles.insert(connection.appId, AppNetworkProfile{.appId = connection.appId});
    }
    AppNetworkProfile profile = *it;
    if (connection.appName)
        profile.appName = *connection.appName;
    profile.isAllowed = !m_book.blockedApps.contains(connection.appId);
    ++profile.totalConnections;
    if (connection.status == ConnectionStatus::blocked)
        ++profile.blockedConnections;
    profile.bytesIn += connection.bytesIn;
    profile.bytesOut += connection.bytesOut;
    if (connection.remoteDomain && !profile.domains.contains(*connection.remoteDomain))
        profile.domains.append(*connection.remoteDomain);
    if (!profile.ipAddresses.contains(connection.remoteAddress))
        profile.ipAddresses.append(connection.remoteAddress);
    profile.lastActivity = connection.timestamp;
    *it = profile;
}

QList<AppNetworkProfile> NetworkFirewallService::getAppProfiles() const
{
    QList<AppNetworkProfile> profiles;
    profiles.reserve(m_profileOrder.size());
    for (const QString &id : m_profileOrder)
        profiles.append(m_profiles.value(id));
    return profiles;
}

FirewallStats NetworkFirewallService::getStats() const
{
    FirewallStats stats;
    for (const NetworkConnection &connection : m_connections) {
        if (connection.status == ConnectionStatus::blocked)
            ++stats.totalBlocked;
        else
            ++stats.totalAllowed;
    }
    for (const FirewallRule &rule : m_book.rules)
        stats.activeRules += rule.isEnabled ? 1 : 0;
    return stats;
}

FirewallRule NetworkFirewallService::addRule(const QString &name, const QString &pattern, RuleType type)
{
    const QDateTime now = Clock::instance().now();
    const QString base = QStringLiteral("rule_") + QString::number(now.toMSecsSinceEpoch());
    const auto taken = [this](const QString &id) {
        return std::any_of(m_book.rules.cbegin(), m_book.rules.cend(),
                           [&id](const FirewallRule &rule) { return rule.id == id; });
    };
    // Two rules made in the same millisecond still get distinct ids.
    QString id = base;
    for (int n = 2; taken(id); ++n)
        id = base + u'_' + QString::number(n);
    FirewallRule rule{.id = id,
                      .name = name,
                      .type = type,
                      .pattern = pattern,
                      .action = RuleAction::block,
                      .isEnabled = true,
                      .createdAt = now.toLocalTime(),
                      .matchCount = 0};
    m_book.rules.append(rule);
    persistState();
    return rule;
}

void NetworkFirewallService::removeRule(const QString &id)
{
    m_book.rules.removeIf([&id](const FirewallRule &rule) { return rule.id == id; });
    persistState();
}

void NetworkFirewallService::setRuleEnabled(const QString &id, bool enabled)
{
    for (FirewallRule &rule : m_book.rules) {
        if (rule.id == id) {
            rule.isEnabled = enabled;
            persistState();
            return;
        }
    }
}

void NetworkFirewallService::setProfileAllowed(const QString &appId)
{
    if (auto it = m_profiles.find(appId); it != m_profiles.end())
        it->isAllowed = !m_book.blockedApps.contains(appId);
}

void NetworkFirewallService::blockApp(const QString &appId)
{
    m_book.blockedApps.insert(appId);
    setProfileAllowed(appId);
    persistState();
}

void NetworkFirewallService::unblockApp(const QString &appId)
{
    m_book.blockedApps.remove(appId);
    setProfileAllowed(appId);
    persistState();
}

void NetworkFirewallService::unblockIp(const QString &ip)
{
    m_book.removeIp(ip);
    m_userIps.remove(ip);
    persistState();
    // The engine hears of it at once, as for domains.
    pushDetached();
}

void NetworkFirewallService::unblockDomain(const QString &domain)
{
    const QString lower = domain.toLower();
    m_book.removeDomain(lower);
    m_userDomains.remove(lower);
    persistState();
    pushDetached();
}

} // namespace kav::app
