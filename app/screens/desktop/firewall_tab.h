#pragma once
// The Firewall tab of the desktop security screen: this computer's Windows Defender Firewall with its
// switch, the blocking of critical malicious addresses, three quick actions on the local firewall,
// and the rules the backend enforces on its own lab host with the add-rule dialog. A thin view over
// HostFirewallProvider, framed as the body of the desktop screen's tab; the server rule list is the
// tab's own.
#include "presentation/kit/feature_screen.h"
#include "providers/host_firewall_provider.h"
#include "services/desktop/firewall_rule.h"

#include <QColor>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace kav::app {

class FirewallTab : public FeatureScreen {
    Q_OBJECT
public:
    explicit FirewallTab(HostFirewallProvider &firewall, QWidget *parent = nullptr);

    // Reads the firewall state, the blocking state and the server rules; started on the first show.
    QCoro::Task<> loadData();
    // The same load; answers why the server rules could not be read (absent when they were), for the
    // screen's load error. The rule list is then empty.
    QCoro::Task<std::optional<QString>> loadDataReportingFailure();

    // The handlers behind the controls.
    QCoro::Task<> toggleHostFirewall(bool enabled);
    QCoro::Task<> toggleFirewallEnforcement(bool enabled);
    QCoro::Task<> runQuickFirewallAction(QString action); // "open_settings", "block_all", "stealth"
    QCoro::Task<> deleteServerFirewallRule(ServerFirewallRule rule);
    QCoro::Task<> submitFirewallRule(ServerFirewallRuleDraft draft);
    void showAddRuleDialog();

    const QList<ServerFirewallRule> &serverRules() const { return m_rules; }
    bool isLoading() const { return m_isLoading; }
    // The last snack bar's text and colour.
    const QString &lastMessage() const { return m_lastMessage; }
    const QColor &lastMessageColor() const { return m_lastColor; }

    // The snack bar colour after a blocking change.
    static QColor enforcementMessageColor(bool turningOn, const FirewallEnforcementStatus &status);
    // The snack bar colour of a firewall change's result (success, refusal or limit, error).
    static QColor actionMessageColor(const FirewallActionResult &result);

Q_SIGNALS:
    void messageShown(const QString &text, const QColor &background);

protected:
    void showEvent(QShowEvent *event) override;
    void render() override;

private:
    QWidget *hostCard();
    QWidget *enforcementSection();
    QWidget *ruleCard(const ServerFirewallRule &rule, int index);
    void showMessage(const QString &text, const QColor &background, int seconds = 4);

    HostFirewallProvider &m_firewall;
    // The tab's content; a render replaces it.
    QVBoxLayout *m_holder = nullptr;
    QWidget *m_content = nullptr;
    QList<ServerFirewallRule> m_rules;
    bool m_isLoading = true; // until the first load has ended
    bool m_started = false;
    QString m_lastMessage;
    QColor m_lastColor;
};

} // namespace kav::app
