#pragma once
// The per-application connection firewall. It keeps the user's rules and the block lists (malicious
// domains and addresses from the backend, the user's own domains and addresses, countries, apps),
// decides a verdict for every connection the native engine reports, aggregates connections per app,
// publishes every recorded connection and every blocked one, keeps the user's part in the preference
// store and hands the merged lists to the native engine and the content filter.
//
// Without a native engine (the desktop) the engine is reported unavailable and nothing is ever
// recorded, while rules and blocks can still be edited and are kept.
#include "models/network/firewall_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kav::engine {
class EventSubscription;
}

namespace kav::app {

// enable() or disable() could not change the enforcement; the message says why.
class FirewallStateError : public std::runtime_error {
public:
    explicit FirewallStateError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// A set of texts that remembers the order of insertion (the order the engine receives).
class OrderedTextSet {
public:
    bool contains(const QString &text) const { return m_index.contains(text); }
    bool insert(const QString &text);
    bool remove(const QString &text);
    void clear();
    qsizetype size() const { return m_order.size(); }
    const QStringList &values() const { return m_order; }

private:
    QStringList m_order;
    QSet<QString> m_index;
};

// The verdict for one connection: the status and, for a blocked one, the reason.
struct FirewallVerdict {
    ConnectionStatus status = ConnectionStatus::allowed;
    BlockReason reason = BlockReason::none;
    bool operator==(const FirewallVerdict &) const = default;
};

// The rules and block lists, and the verdict they give. Look-ups are hashed: the cost of a verdict
// grows with the domain's labels and the number of rules, never with the size of the block lists.
class FirewallRuleBook {
public:
    // The most entries a merged block list takes from the backend; further entries are dropped.
    static constexpr qsizetype kMaxBlockListSize = 100'000;

    QList<FirewallRule> rules;
    OrderedTextSet blockedCountries; // compared exactly
    OrderedTextSet blockedApps;

    FirewallVerdict verdict(const NetworkConnection &connection) const;
    bool isDomainBlocked(const QString &domain) const;
    bool isIpBlocked(const QString &address) const;
    // The listed entry that blocks a domain (itself, or the nearest listed parent) or an address
    // (itself, or a listed /24 network holding it); nothing when none does.
    std::optional<QString> blockingDomainEntry(const QString &domain) const;
    std::optional<QString> blockingIpEntry(const QString &address) const;
    static bool ruleMatches(const FirewallRule &rule, const NetworkConnection &connection);

    const OrderedTextSet &blockedDomains() const { return m_domains; }
    const OrderedTextSet &blockedIps() const { return m_ips; }
    // Adds an entry as given (domains in lower case); false when it was there already.
    bool addDomain(const QString &domain);
    bool addIp(const QString &ip);
    bool removeDomain(const QString &domain);
    bool removeIp(const QString &ip);

    // A backend indicator fit for a block list: a domain with at least two labels, or an address or
    // network; blank values and bare top-level names would block far too much. Normalised (trimmed,
    // lower case, no trailing dot) or nothing.
    static std::optional<QString> validBlockedDomain(const QString &value);
    static std::optional<QString> validBlockedIp(const QString &value);

private:
    OrderedTextSet m_domains;
    OrderedTextSet m_ips;
    // First three parts of the "/24" entries -> those entries, in list order.
    QHash<QString, QStringList> m_slash24;
};

class NetworkFirewallService : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxConnections = 10'000;
    static constexpr qsizetype kTrimBlock = 1'000;

    explicit NetworkFirewallService(QObject *parent = nullptr);
    ~NetworkFirewallService() override;

    // Loads the kept state, probes the engine and starts the backend fetch. Safe to call again.
    QCoro::Task<> initialize();
    // Turns enforcement on; FirewallStateError when the engine is absent or refuses.
    QCoro::Task<> enable();
    // Turns enforcement off; FirewallStateError only when the engine reports an error.
    QCoro::Task<> disable();
    // Turns enforcement off without waiting and closes both streams.
    void dispose();

    QList<FirewallRule> getRules() const { return m_book.rules; }
    FirewallRule addRule(const QString &name, const QString &pattern, RuleType type);
    void removeRule(const QString &id);
    void setRuleEnabled(const QString &id, bool enabled);
    void blockApp(const QString &appId);
    void unblockApp(const QString &appId);
    void unblockIp(const QString &ip);
    void unblockDomain(const QString &domain);
    QList<AppNetworkProfile> getAppProfiles() const;
    FirewallStats getStats() const;

    bool isEnabled() const { return m_enabled; }
    FirewallEngineStatus engineStatus() const { return m_engineStatus; }
    // The developer's account of why the engine is unavailable (also in the debug log).
    const std::optional<QString> &engineError() const { return m_engineError; }
    // The same in the user's words: no channel names; empty while the engine is not unavailable.
    const std::optional<QString> &engineReason() const { return m_engineReason; }
    const FirewallRuleBook &ruleBook() const { return m_book; }
    const QList<NetworkConnection> &connections() const { return m_connections; }
    // The text used when the engine's channel has no handler.
    static QString notRegisteredText();

Q_SIGNALS:
    // Every recorded connection, after it was recorded and profiled.
    void connectionRecorded(const kav::app::NetworkConnection &connection);
    // Every recorded connection whose verdict is blocked.
    void connectionBlocked(const kav::app::NetworkConnection &connection);

private:
    void loadPersistedState();
    void persistState();
    QCoro::Task<> loadMaliciousIndicators();
    QCoro::Task<> pushBlockListsToNative();
    QCoro::Task<> syncContentFilterBlocklist();
    void pushDetached();
    void onConnectionEvent(const QVariant &event);
    void updateAppProfile(const NetworkConnection &connection);
    void setProfileAllowed(const QString &appId);
    void markUnavailable(const QString &error, const QString &reason);
    void markEngineMissing();

    FirewallRuleBook m_book;
    OrderedTextSet m_userDomains;
    OrderedTextSet m_userIps;
    QList<NetworkConnection> m_connections;
    QList<QString> m_profileOrder;
    QHash<QString, AppNetworkProfile> m_profiles;
    std::unique_ptr<engine::EventSubscription> m_subscription;
    bool m_storeOpen = false;
    bool m_enabled = false;
    bool m_closed = false;
    FirewallEngineStatus m_engineStatus = FirewallEngineStatus::unknown;
    std::optional<QString> m_engineError;
    std::optional<QString> m_engineReason;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::NetworkConnection)
