#include "services/api/endpoints/messages_endpoints.h"

#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &MessageEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

} // namespace kav::app
