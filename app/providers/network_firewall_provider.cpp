#include "providers/network_firewall_provider.h"

#include "core/error_text.h"
#include "platform/firewall_channel.h"
#include "platform/missing_channel.h"

#include <QDebug>
#include <QPointer>

namespace kav::app {

NetworkFirewallProvider::NetworkFirewallProvider(QObject *parent)
    : QObject(parent), m_service(new NetworkFirewallService(this))
{
}

NetworkFirewallProvider::~NetworkFirewallProvider()
{
    disconnect(m_connectionSubscription);
    disconnect(m_alertSubscription);
    m_service->dispose();
}

quint32 NetworkFirewallProvider::getStatusColor(ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::allowed:
        return 0xFFC6FF3Du;
    case ConnectionStatus::blocked:
        return 0xFFFF5C6Cu;
    case ConnectionStatus::pending:
        return 0xFFFFB800u;
    }
    return 0xFFFFB800u;
}

void NetworkFirewallProvider::updateStats()
{
    m_stats = m_service->getStats();
    m_unenforcedRules = 0;
    if (!enforcesRules()) {
        // Kept rules are not active rules while nothing enforces them.
        m_unenforcedRules = m_stats.activeRules;
        m_stats.activeRules = 0;
    }
    m_profiles = m_service->getAppProfiles();
}

void NetworkFirewallProvider::readEngineState()
{
    m_engine.status = m_service->engineStatus();
    m_engine.reason.clear();
    if (m_engine.isUnavailable())
        m_engine.reason = m_service->engineReason().value_or(missingChannelReason(FirewallChannel::kName));
    updateStats();
}

void NetworkFirewallProvider::loadRules()
{
    m_rules = m_service->getRules();
}

QCoro::Task<> NetworkFirewallProvider::initialize()
{
    QPointer<NetworkFirewallProvider> self(this);
    m_loading = true;
    Q_EMIT changed();
    try {
        co_await m_service->initialize();
        if (!self)
            co_return;
        disconnect(m_connectionSubscription);
        disconnect(m_alertSubscription);
        m_connectionSubscription = connect(m_service, &NetworkFirewallService::connectionRecorded, this,
                                           [this](const NetworkConnection &connection) {
                                               m_recent.prepend(connection);
                                               if (m_recent.size() > kMaxRecent)
                                                   m_recent.removeLast();
                                               updateStats();
                                               Q_EMIT changed();
                                           });
        m_alertSubscription = connect(m_service, &NetworkFirewallService::connectionBlocked, this,
                                      [this](const NetworkConnection &connection) {
                                          m_alerts.prepend(connection);
                                          if (m_alerts.size() > kMaxAlerts)
                                              m_alerts.removeLast();
                                          Q_EMIT changed();
                                      });
        loadRules();
        Q_EMIT changed();
        updateStats();
    } catch (...) {
        if (!self)
            co_return;
        qDebug().noquote() << "Error: " + errorText(std::current_exception());
    }
    m_enabled = m_service->isEnabled();
    readEngineState();
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> NetworkFirewallProvider::toggle()
{
    if (const std::optional<QString> failure = co_await switchEnforcement(!m_enabled))
        throw FirewallStateError(*failure);
}

QCoro::Task<bool> NetworkFirewallProvider::enable()
{
    const std::optional<QString> failure = co_await switchEnforcement(true);
    co_return !failure;
}

QCoro::Task<bool> NetworkFirewallProvider::disable()
{
    const std::optional<QString> failure = co_await switchEnforcement(false);
    co_return !failure;
}

QCoro::Task<std::optional<QString>> NetworkFirewallProvider::switchEnforcement(bool on)
{
    if (m_enabled == on)
        co_return std::nullopt;
    QPointer<NetworkFirewallProvider> self(this);
    std::optional<QString> failure;
    try {
        if (on)
            co_await m_service->enable();
        else
            co_await m_service->disable();
    } catch (const FirewallStateError &error) {
        failure = error.message();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return failure;
    m_enabled = m_service->isEnabled();
    readEngineState();
    // Without an engine the user reads why in plain words; the service's text is in the log.
    if (failure && m_engine.isUnavailable())
        failure = m_engine.reason;
    Q_EMIT changed();
    co_return failure;
}

FirewallRule NetworkFirewallProvider::addRule(const QString &name, const QString &pattern, RuleType type)
{
    const FirewallRule rule = m_service->addRule(name, pattern, type);
    loadRules();
    updateStats();
    Q_EMIT changed();
    return rule;
}

void NetworkFirewallProvider::removeRule(const QString &id)
{
    m_service->removeRule(id);
    loadRules();
    updateStats();
    Q_EMIT changed();
}

void NetworkFirewallProvider::toggleRule(const QString &id, bool enabled)
{
    m_service->setRuleEnabled(id, enabled);
    loadRules();
    updateStats();
    Q_EMIT changed();
}

void NetworkFirewallProvider::blockApp(const QString &appId)
{
    m_service->blockApp(appId);
    m_profiles = m_service->getAppProfiles();
    Q_EMIT changed();
}

void NetworkFirewallProvider::unblockApp(const QString &appId)
{
    m_service->unblockApp(appId);
    m_profiles = m_service->getAppProfiles();
    Q_EMIT changed();
}

void NetworkFirewallProvider::unblockIp(const QString &ip)
{
    m_service->unblockIp(ip);
    Q_EMIT changed();
}

void NetworkFirewallProvider::unblockDomain(const QString &domain)
{
    m_service->unblockDomain(domain);
    Q_EMIT changed();
}

void NetworkFirewallProvider::allowConnection(const NetworkConnection &connection)
{
    const FirewallRuleBook &book = m_service->ruleBook();
    if (connection.remoteDomain)
        unblockDomain(book.blockingDomainEntry(*connection.remoteDomain).value_or(*connection.remoteDomain));
    else
        unblockIp(book.blockingIpEntry(connection.remoteAddress).value_or(connection.remoteAddress));
}

} // namespace kav::app
