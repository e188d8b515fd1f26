#include "models/settings/app_mode.h"

namespace kav::app {

QString appModeName(AppMode mode)
{
    return mode == AppMode::pro ? QStringLiteral("pro") : QStringLiteral("guard");
}

AppMode appModeFromName(const std::optional<QString> &name)
{
    return name && *name == u"pro" ? AppMode::pro : AppMode::guard;
}

} // namespace kav::app
