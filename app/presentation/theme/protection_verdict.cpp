#include "presentation/theme/protection_verdict.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"

#include <cmath>

namespace kav::app {

ProtectionVerdict ProtectionVerdict::fromScore(double score)
{
    if (std::isnan(score) || score < 0)
        return ProtectionVerdict(ProtectionLevel::notAssessed);
    if (score >= 90)
        return ProtectionVerdict(ProtectionLevel::excellent);
    if (score >= 70)
        return ProtectionVerdict(ProtectionLevel::good);
    if (score >= 50)
        return ProtectionVerdict(ProtectionLevel::attention);
    return ProtectionVerdict(ProtectionLevel::atRisk);
}

QString ProtectionVerdict::label() const
{
    switch (m_level) {
    case ProtectionLevel::notAssessed:
        return QStringLiteral("Not assessed yet");
    case ProtectionLevel::excellent:
        return QStringLiteral("Excellent protection");
    case ProtectionLevel::good:
        return QStringLiteral("Good protection");
    case ProtectionLevel::attention:
        return QStringLiteral("Needs attention");
    case ProtectionLevel::atRisk:
        return QStringLiteral("At risk");
    }
    return {};
}

QColor ProtectionVerdict::color() const
{
    switch (m_level) {
    case ProtectionLevel::notAssessed:
        return argb(Palette::grey);
    case ProtectionLevel::excellent:
        return argb(Palette::lime);
    case ProtectionLevel::good:
        return argb(0xFFD6FF6E);
    case ProtectionLevel::attention:
        return argb(Palette::amber);
    case ProtectionLevel::atRisk:
        return argb(Palette::coralRed);
    }
    return {};
}

QColor ProtectionVerdict::ink() const
{
    switch (m_level) {
    case ProtectionLevel::notAssessed:
        // The muted text ink: the fixed grey reads at 2.35:1 on the light page.
        return Brand::text2();
    case ProtectionLevel::excellent:
    case ProtectionLevel::good:
        return AppColors::accentInk();
    case ProtectionLevel::attention:
        return AppColors::amberInk();
    case ProtectionLevel::atRisk:
        return AppColors::errorInk();
    }
    return {};
}

QString protectionLevelName(ProtectionLevel level)
{
    switch (level) {
    case ProtectionLevel::notAssessed:
        return QStringLiteral("notAssessed");
    case ProtectionLevel::excellent:
        return QStringLiteral("excellent");
    case ProtectionLevel::good:
        return QStringLiteral("good");
    case ProtectionLevel::attention:
        return QStringLiteral("attention");
    case ProtectionLevel::atRisk:
        return QStringLiteral("atRisk");
    }
    return {};
}

QString protectionLevelIcon(ProtectionLevel level)
{
    switch (level) {
    case ProtectionLevel::excellent:
    case ProtectionLevel::good:
        return QStringLiteral("shield_check");
    case ProtectionLevel::atRisk:
        return QStringLiteral("danger_triangle");
    case ProtectionLevel::attention:
    case ProtectionLevel::notAssessed:
        break;
    }
    return QStringLiteral("shield");
}

} // namespace kav::app
