#include "services/api/endpoints/desktop_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &DesktopEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

} // namespace kav::app
