#include "providers/enterprise_policy_provider.h"

#include "core/error_text.h"
#include "providers/enterprise_loads.h"

#include <QPointer>

namespace kav::app {

EnterprisePolicyProvider::EnterprisePolicyProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> EnterprisePolicyProvider::loadPolicies()
{
    QPointer<EnterprisePolicyProvider> self(this);
    ++m_loading;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    QList<ConditionalAccessPolicy> fetched;
    try {
        fetched = co_await m_service.fetchPolicies();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logFailure("Failed to load conditional access policies: ", failure);
        if (enterprise::isFeatureAbsent(failure))
            m_policies = {};
        else
            m_error = errorText(failure);
    } else {
        conditional_access::sortByPriority(fetched);
        m_policies = std::move(fetched);
        m_error.reset();
    }
    --m_loading;
    m_hasLoaded = true;
    emit changed();
}

QList<ConditionalAccessPolicy> EnterprisePolicyProvider::enabledPolicies() const
{
    QList<ConditionalAccessPolicy> result;
    for (const ConditionalAccessPolicy &policy : m_policies)
        if (policy.enabled)
            result.append(policy);
    return result;
}

QList<ConditionalAccessPolicy> EnterprisePolicyProvider::disabledPolicies() const
{
    QList<ConditionalAccessPolicy> result;
    for (const ConditionalAccessPolicy &policy : m_policies)
        if (!policy.enabled)
            result.append(policy);
    return result;
}

} // namespace kav::app
