#pragma once
// The state behind the network firewall screen: owns the firewall service, keeps its recorded and
// blocked connections as bounded newest-first lists, mirrors its rules, profiles, counters and
// enabled flag, and forwards the screen's commands. It also says whether this system has the firewall
// engine at all: without one the rules are kept and can be edited, but nothing enforces them, so none
// of them counts as active. Only a switch that could not be turned reaches the screen as a failure.
#include "models/network/firewall_models.h"
#include "services/security/network_firewall_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

// Whether this system has the firewall engine: unknown until the first opening probed it, and when it
// is unavailable the reason why, in the user's words (the developer's account stays in the log).
struct FirewallEngineState {
    FirewallEngineStatus status = FirewallEngineStatus::unknown;
    QString reason;

    bool isUnavailable() const { return status == FirewallEngineStatus::unavailable; }
    bool operator==(const FirewallEngineState &) const = default;
};

class NetworkFirewallProvider : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRecent = 500;
    static constexpr qsizetype kMaxAlerts = 50;

    explicit NetworkFirewallProvider(QObject *parent = nullptr);
    ~NetworkFirewallProvider() override;

    // Loads everything and subscribes (again) to the service's two streams.
    QCoro::Task<> initialize();
    // Turns enforcement on or off; FirewallStateError with the reason when it could not (no engine on
    // this system, or the engine refused).
    QCoro::Task<> toggle();
    // Whether enforcement is on afterwards.
    QCoro::Task<bool> enable();
    // Whether enforcement is off afterwards.
    QCoro::Task<bool> disable();
    FirewallRule addRule(const QString &name, const QString &pattern, RuleType type);
    void removeRule(const QString &id);
    void toggleRule(const QString &id, bool enabled);
    void blockApp(const QString &appId);
    void unblockApp(const QString &appId);
    void unblockIp(const QString &ip);
    void unblockDomain(const QString &domain);
    // "Allow" on a blocked connection: unblocks the list entry that blocked it (for a subdomain, the
    // listed parent domain; for an address, its listed /24 network), else its domain or address.
    void allowConnection(const NetworkConnection &connection);
    // The fixed colour of a status (the same in both themes), as 0xAARRGGBB.
    static quint32 getStatusColor(ConnectionStatus status);

    const QList<NetworkConnection> &recentConnections() const { return m_recent; }
    const QList<NetworkConnection> &alerts() const { return m_alerts; }
    const QList<FirewallRule> &rules() const { return m_rules; }
    const QList<AppNetworkProfile> &appProfiles() const { return m_profiles; }
    // The counters; `activeRules` counts only rules an engine enforces (none without an engine).
    const FirewallStats &stats() const { return m_stats; }
    const FirewallEngineState &engineState() const { return m_engine; }
    // Whether the enabled rules are enforced; false without an engine, where they are only kept.
    bool enforcesRules() const { return !m_engine.isUnavailable(); }
    // The enabled rules nothing enforces (all of them without an engine, else 0).
    qint64 unenforcedRules() const { return m_unenforcedRules; }
    bool isLoading() const { return m_loading; }
    bool isEnabled() const { return m_enabled; }
    NetworkFirewallService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

private:
    void updateStats();
    void loadRules();
    void readEngineState();
    // Turns enforcement on or off; the failure's text when it stayed as it was.
    QCoro::Task<std::optional<QString>> switchEnforcement(bool on);

    NetworkFirewallService *m_service;
    QList<NetworkConnection> m_recent;
    QList<NetworkConnection> m_alerts;
    QList<FirewallRule> m_rules;
    QList<AppNetworkProfile> m_profiles;
    FirewallStats m_stats;
    FirewallEngineState m_engine;
    qint64 m_unenforcedRules = 0;
    bool m_loading = false;
    bool m_enabled = false;
    QMetaObject::Connection m_connectionSubscription;
    QMetaObject::Connection m_alertSubscription;
};

} // namespace kav::app
