#include "models/api/severity_level.h"

#include <array>

namespace kav::app {

namespace {

struct SeverityInfo {
    SeverityLevel level;
    const char16_t *wire;
    int score;
    QRgb argb;
};

// In matching order.
constexpr std::array<SeverityInfo, 6> kSeverities{{
    {SeverityLevel::critical, u"critical", 10, 0xFFE0354A},
    {SeverityLevel::high, u"high", 8, 0xFFFF5C6C},
    {SeverityLevel::medium, u"medium", 5, 0xFFFF3DA6},
    {SeverityLevel::low, u"low", 3, 0xFFFFB800},
    {SeverityLevel::info, u"info", 1, 0xFF9A9CA6},
    {SeverityLevel::unknown, u"unknown", 0, 0xFF9A9CA6},
}};

const SeverityInfo &infoOf(SeverityLevel level)
{
    for (const auto &info : kSeverities) {
        if (info.level == level)
            return info;
    }
    return kSeverities.back();
}

} // namespace

SeverityLevel severityLevelFromString(QStringView text)
{
    for (const auto &info : kSeverities) {
        if (text == QStringView(info.wire))
            return info.level;
    }
    return SeverityLevel::unknown;
}

QString wireString(SeverityLevel level)
{
    return QString::fromUtf16(infoOf(level).wire);
}

int score(SeverityLevel level)
{
    return infoOf(level).score;
}

QRgb colorArgb(SeverityLevel level)
{
    return infoOf(level).argb;
}

QColor color(SeverityLevel level)
{
    return QColor::fromRgba(colorArgb(level));
}

} // namespace kav::app
