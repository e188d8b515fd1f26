#pragma once
// The log category of the backend HTTP layer.
#include <QLoggingCategory>

namespace kav::app {

Q_DECLARE_LOGGING_CATEGORY(lcKavandorApi)

} // namespace kav::app
