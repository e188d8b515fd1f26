#pragma once
// The platform an indicator or a threat event targets.
#include <QMetaType>
#include <QString>
#include <QStringView>

namespace kav::app {

enum class ThreatPlatform { android, ios, both, unknown };

// The member whose wire text equals `text` exactly (case matters); `unknown` when none does.
ThreatPlatform threatPlatformFromString(QStringView text);
// "android", "ios", "both" or "unknown".
QString wireString(ThreatPlatform platform);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ThreatPlatform)
