#include "services/realtime/realtime_log.h"

namespace kav::app {

Q_LOGGING_CATEGORY(lcWebSocket, "Kavandor.WS")
Q_LOGGING_CATEGORY(lcThreatStream, "Kavandor.Stream")
Q_LOGGING_CATEGORY(lcConnection, "Kavandor.Conn")

} // namespace kav::app
