#pragma once
// The state behind the network firewall screen: owns the firewall service, keeps its recorded and
// blocked connections as bounded newest-first lists, mirrors its rules, profiles, counters and
// enabled flag, and forwards the screen's commands. No failure reaches the screen.
#include "models/network/firewall_models.h"
#include "services/security/network_firewall_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>

namespace kav::app {

class NetworkFirewallProvider : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxRecent = 500;
    static constexpr qsizetype kMaxAlerts = 50;

    explicit NetworkFirewallProvider(QObject *parent = nullptr);
    ~NetworkFirewallProvider() override;

    // Loads everything and subscribes (again) to the service's two streams.
    QCoro::Task<> initialize();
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
    const FirewallStats &stats() const { return m_stats; }
    bool isLoading() const { return m_loading; }
    bool isEnabled() const { return m_enabled; }
    NetworkFirewallService &service() { return *m_service; }

Q_SIGNALS:
    void changed();

private:
    void updateStats();
    void loadRules();

    NetworkFirewallService *m_service;
    QList<NetworkConnection> m_recent;
    QList<NetworkConnection> m_alerts;
    QList<FirewallRule> m_rules;
    QList<AppNetworkProfile> m_profiles;
    FirewallStats m_stats;
    bool m_loading = false;
    bool m_enabled = false;
    QMetaObject::Connection m_connectionSubscription;
    QMetaObject::Connection m_alertSubscription;
};

} // namespace kav::app
