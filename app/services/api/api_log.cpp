#include "services/api/api_log.h"

namespace kav::app {

Q_LOGGING_CATEGORY(lcKavandorApi, "Kavandor.API")

} // namespace kav::app
