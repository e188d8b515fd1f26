#include "services/api/endpoints/links_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &LinkEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

} // namespace kav::app
