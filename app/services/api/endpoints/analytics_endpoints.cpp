#include "services/api/endpoints/analytics_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &AnalyticsEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

} // namespace kav::app
