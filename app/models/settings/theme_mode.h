#pragma once
// The user's choice of brightness: always light, always dark, or following the system.
#include <QMetaType>
#include <QString>

#include <optional>

namespace kav::app {

enum class ThemeMode { light, dark, system };

// The stored name: "light", "dark" or "system".
QString themeModeName(ThemeMode mode);
// `light` for exactly "light", `dark` for exactly "dark", `system` for anything else or no value.
ThemeMode parseThemeMode(const std::optional<QString> &name);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ThemeMode)
