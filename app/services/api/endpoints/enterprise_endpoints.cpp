#include "services/api/endpoints/enterprise_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &EnterpriseEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

} // namespace kav::app
