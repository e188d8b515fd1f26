#include "services/enterprise/policy_management_service.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

QCoro::Task<QList<ConditionalAccessPolicy>> PolicyManagementService::fetchPolicies()
{
    const QList<QJsonObject> answer = co_await KavandorApiClient::instance().getEnterprisePolicies();
    QList<ConditionalAccessPolicy> policies;
    policies.reserve(answer.size());
    for (const QJsonObject &json : answer)
        policies.append(ConditionalAccessPolicy::fromJson(json));
    co_return policies;
}

} // namespace kav::app
