#pragma once
// Log categories of the realtime threat stream.
#include <QLoggingCategory>

namespace kav::app {

Q_DECLARE_LOGGING_CATEGORY(lcWebSocket)    // "Kavandor.WS"
Q_DECLARE_LOGGING_CATEGORY(lcThreatStream) // "Kavandor.Stream"
Q_DECLARE_LOGGING_CATEGORY(lcConnection)   // "Kavandor.Conn"

} // namespace kav::app
