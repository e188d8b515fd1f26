#include "providers/host_firewall_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

#include <exception>

namespace kav::app {

namespace {

QCoro::Task<QStringList> criticalAddressesFromBackend()
{
    IndicatorQuery query;
    query.limit = 500;
    query.type = IndicatorType::ipv4;
    query.severity = SeverityLevel::critical;
    const auto page = co_await KavandorApiClient::instance().listIndicators(query);
    QStringList addresses;
    QSet<QString> seen;
    for (const ThreatIndicator &indicator : page.data) {
        const QString value = indicator.value.trimmed();
        if (value.isEmpty() || seen.contains(value))
            continue;
        seen.insert(value);
        addresses.append(value);
    }
    co_return addresses;
}

} // namespace

HostFirewallProvider::ServerRuleApi HostFirewallProvider::ServerRuleApi::backend()
{
    ServerRuleApi api;
    api.list = [] { return KavandorApiClient::instance().getDesktopFirewallRules(); };
    api.add = [](QJsonObject rule) { return KavandorApiClient::instance().addFirewallRule(std::move(rule)); };
    api.remove = [](QString id) { return KavandorApiClient::instance().deleteFirewallRule(std::move(id)); };
    return api;
}

HostFirewallProvider::HostFirewallProvider(QObject *parent)
    : QObject(parent), m_fetch(criticalAddressesFromBackend), m_ruleApi(ServerRuleApi::backend())
{
}

QCoro::Task<HostFirewallProvider::ServerRuleList> HostFirewallProvider::fetchServerRules()
{
    const auto list = m_ruleApi.list; // the provider may go while the request runs
    ServerRuleList result;
    try {
        result.rules = ServerFirewallRule::listFromJson(co_await list());
    } catch (const std::exception &error) {
        result.rules.clear();
        result.failure = QString::fromUtf8(error.what());
        qDebug().noquote() << "HostFirewallProvider: server rules unavailable: " + *result.failure;
    }
    co_return result;
}

QCoro::Task<QList<ServerFirewallRule>> HostFirewallProvider::addServerRule(ServerFirewallRuleDraft draft)
{
    const auto add = m_ruleApi.add;
    const auto list = m_ruleApi.list;
    co_await add(serverRuleBody(draft));
    co_return ServerFirewallRule::listFromJson(co_await list());
}

QCoro::Task<> HostFirewallProvider::deleteServerRule(QString id)
{
    const auto remove = m_ruleApi.remove;
    co_await remove(std::move(id));
}

QCoro::Task<HostFirewallStatus> HostFirewallProvider::refreshHostFirewallStatus()
{
    QPointer<HostFirewallProvider> self(this);
    const HostFirewallStatus status = co_await HostFirewallControl::readStatus();
    if (self) {
        m_hostStatus = status;
        emit changed();
    }
    co_return status;
}

QCoro::Task<FirewallActionResult> HostFirewallProvider::setHostFirewallEnabled(bool enabled)
{
    QPointer<HostFirewallProvider> self(this);
    const FirewallActionResult result = co_await HostFirewallControl::setEnabled(enabled);
    if (self)
        co_await refreshHostFirewallStatus();
    co_return result;
}

QCoro::Task<FirewallActionResult> HostFirewallProvider::setBlockAllIncoming(bool enabled)
{
    QPointer<HostFirewallProvider> self(this);
    const FirewallActionResult result = co_await HostFirewallControl::setBlockAllIncoming(enabled);
    if (self)
        co_await refreshHostFirewallStatus();
    co_return result;
}

QCoro::Task<FirewallActionResult> HostFirewallProvider::setStealthMode(bool enabled)
{
    Q_UNUSED(enabled)
    co_return HostFirewallControl::stealthMode();
}

QCoro::Task<FirewallActionResult> HostFirewallProvider::addLocalFirewallRule(LocalFirewallRule rule)
{
    co_return co_await HostFirewallControl::addLocalRule(std::move(rule));
}

QCoro::Task<FirewallActionResult> HostFirewallProvider::openSystemFirewallSettings()
{
    co_return co_await HostFirewallControl::openSystemSettings();
}

bool HostFirewallProvider::firewallEnforcementAvailable()
{
    std::optional<FirewallEnforcementStatus> unavailable = DesktopFirewallEnforcer::unavailableHere();
    if (!unavailable)
        return true;
    m_enforcement = std::move(unavailable);
    emit changed();
    return false;
}

QCoro::Task<FirewallEnforcementStatus> HostFirewallProvider::busyWhile(bool enable)
{
    // Where the rule set cannot exist, nothing is fetched or run: the state says why.
    if (!firewallEnforcementAvailable()) {
        // A copy: QCoro moves from a non-const lvalue that is co_returned.
        const FirewallEnforcementStatus unavailable = *m_enforcement;
        co_return unavailable;
    }
    QPointer<HostFirewallProvider> self(this);
    m_enforcementBusy = true;
    emit changed();
    std::exception_ptr failure;
    FirewallEnforcementStatus status;
    try {
        if (!enable) {
            status = co_await DesktopFirewallEnforcer().remove();
        } else {
            std::optional<QStringList> addresses;
            QString fetchError;
            try {
                const AddressFetch fetch = m_fetch;
                addresses = co_await fetch();
            } catch (...) {
                fetchError =
                    QStringLiteral("Failed to load threat-intel IPs: ") + errorText(std::current_exception());
                qDebug().noquote() << "HostFirewallProvider: " + fetchError;
            }
            if (addresses)
                status = co_await DesktopFirewallEnforcer().apply(*addresses);
            else
                status = FirewallEnforcementStatus{FirewallEnforcementState::notEnforcing, fetchError, 0,
                                                   QStringLiteral("threat-intel fetch"),   false,      true};
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        if (!failure)
            m_enforcement = status;
        m_enforcementBusy = false;
        emit changed();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return status;
}

QCoro::Task<FirewallEnforcementStatus> HostFirewallProvider::enableFirewallEnforcement()
{
    return busyWhile(true);
}

QCoro::Task<FirewallEnforcementStatus> HostFirewallProvider::disableFirewallEnforcement()
{
    return busyWhile(false);
}

QCoro::Task<FirewallEnforcementStatus> HostFirewallProvider::refreshFirewallEnforcementStatus()
{
    QPointer<HostFirewallProvider> self(this);
    const FirewallEnforcementStatus status = co_await DesktopFirewallEnforcer().queryStatus();
    if (self) {
        m_enforcement = status;
        emit changed();
    }
    co_return status;
}

} // namespace kav::app
