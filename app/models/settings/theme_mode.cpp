#include "models/settings/theme_mode.h"

namespace kav::app {

QString themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeMode parseThemeMode(const std::optional<QString> &name)
{
    if (name && *name == u"light")
        return ThemeMode::light;
    if (name && *name == u"dark")
        return ThemeMode::dark;
    return ThemeMode::system;
}

} // namespace kav::app
