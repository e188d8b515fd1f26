#pragma once
// Fetches the organisation's conditional-access policies from the backend and reads them into
// records. The client's ApiError and any reading failure pass through unchanged: one policy of the
// wrong shape fails the whole fetch.
#include "models/api/conditional_access_models.h"

#include <QCoro/QCoroTask>
#include <QList>

namespace kav::app {

class PolicyManagementService {
public:
    QCoro::Task<QList<ConditionalAccessPolicy>> fetchPolicies();
};

} // namespace kav::app
