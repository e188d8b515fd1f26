#pragma once
// The state holder of this computer's firewall as the Firewall tab shows it: the Windows Defender
// Firewall state with its switches and local rules, and the malicious-address block rule set with
// its busy flag. Every change ends with one changed().
#include "services/desktop/desktop_firewall_enforcer.h"
#include "services/desktop/firewall_rule.h"
#include "services/desktop/host_firewall.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kav::app {

class HostFirewallProvider : public QObject {
    Q_OBJECT
public:
    // The addresses of the threat feed's critical IPv4 indicators (one page of at most 500).
    using AddressFetch = std::function<QCoro::Task<QStringList>()>;

    // The backend calls of the server rules (tests replace them; the defaults ask the backend client).
    struct ServerRuleApi {
        std::function<QCoro::Task<QJsonArray>()> list;
        std::function<QCoro::Task<>(QJsonObject)> add;
        std::function<QCoro::Task<>(QString)> remove;
        static ServerRuleApi backend();
    };
    // The server rules, or why they could not be read (the list is then empty).
    struct ServerRuleList {
        QList<ServerFirewallRule> rules;
        std::optional<QString> failure;
    };

    explicit HostFirewallProvider(QObject *parent = nullptr);
    // Replaces the backend fetch (tests); the default asks the backend client.
    void setAddressFetch(AddressFetch fetch) { m_fetch = std::move(fetch); }
    void setServerRuleApi(ServerRuleApi api) { m_ruleApi = std::move(api); }

    // Reads the server rules; never fails (a failure is an empty list with its reason, logged).
    QCoro::Task<ServerRuleList> fetchServerRules();
    // Adds the rule on the server, then reads the list again; throws the client's failure.
    QCoro::Task<QList<ServerFirewallRule>> addServerRule(ServerFirewallRuleDraft draft);
    // Deletes the rule on the server; throws the client's failure.
    QCoro::Task<> deleteServerRule(QString id);

    const std::optional<HostFirewallStatus> &hostFirewallStatus() const { return m_hostStatus; }
    const std::optional<FirewallEnforcementStatus> &firewallEnforcementStatus() const
    {
        return m_enforcement;
    }
    bool isFirewallEnforcementBusy() const { return m_enforcementBusy; }

    QCoro::Task<HostFirewallStatus> refreshHostFirewallStatus();
    // Both re-read the state after the change, whatever its result.
    QCoro::Task<FirewallActionResult> setHostFirewallEnabled(bool enabled);
    QCoro::Task<FirewallActionResult> setBlockAllIncoming(bool enabled);
    QCoro::Task<FirewallActionResult> setStealthMode(bool enabled);
    QCoro::Task<FirewallActionResult> addLocalFirewallRule(LocalFirewallRule rule);
    QCoro::Task<FirewallActionResult> openSystemFirewallSettings();

    // Whether the block rule set can exist on this system (DesktopFirewallEnforcer::unavailableHere);
    // where it cannot, the state becomes unavailable with the reason (one changed()).
    bool firewallEnforcementAvailable();
    // Both end in the unavailable state, fetching and running nothing, where the rule set cannot
    // exist.
    QCoro::Task<FirewallEnforcementStatus> enableFirewallEnforcement();
    QCoro::Task<FirewallEnforcementStatus> disableFirewallEnforcement();
    QCoro::Task<FirewallEnforcementStatus> refreshFirewallEnforcementStatus();

signals:
    void changed();

private:
    QCoro::Task<FirewallEnforcementStatus> busyWhile(bool enable);

    AddressFetch m_fetch;
    ServerRuleApi m_ruleApi;
    std::optional<HostFirewallStatus> m_hostStatus;
    std::optional<FirewallEnforcementStatus> m_enforcement;
    bool m_enforcementBusy = false;
};

} // namespace kav::app
