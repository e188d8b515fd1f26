#pragma once
// The backend's wire severity, shared by every model that carries one.
#include <QColor>
#include <QMetaType>
#include <QRgb>
#include <QString>
#include <QStringView>

namespace kav::app {

enum class SeverityLevel { critical, high, medium, low, info, unknown };

// The member whose wire string equals `text` exactly (case matters); `unknown` when none does.
SeverityLevel severityLevelFromString(QStringView text);
// "critical", "high", "medium", "low", "info" or "unknown".
QString wireString(SeverityLevel level);
// 10, 8, 5, 3, 1 and 0 from critical down to unknown.
int score(SeverityLevel level);
// The display colour as a 32-bit ARGB value, and as a QColor.
QRgb colorArgb(SeverityLevel level);
QColor color(SeverityLevel level);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::SeverityLevel)
