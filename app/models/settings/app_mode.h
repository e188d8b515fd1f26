#pragma once
// The two experiences of the application: the consumer one and the expert console.
#include <QMetaType>
#include <QString>

#include <optional>

namespace kav::app {

enum class AppMode {
    guard, // the consumer experience (the default)
    pro,   // the expert console
};

// The stored name: "guard" or "pro".
QString appModeName(AppMode mode);
// `pro` for exactly "pro", `guard` for anything else, including no value.
AppMode appModeFromName(const std::optional<QString> &name);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::AppMode)
