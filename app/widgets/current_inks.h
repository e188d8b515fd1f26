#pragma once
// The theme inks for the brightness in force (AppColors::uiBrightness), for widgets that restyle
// themselves when the brightness changes.
#include "presentation/theme/app_theme.h"

namespace kav::app {

// The colour scheme's on-surface colour.
inline QColor currentInk()
{
    return AppTheme::of(AppColors::uiBrightness()).scheme.onSurface;
}

// The on-surface variant, or the on-surface colour when the scheme has none.
inline QColor currentMutedInk()
{
    const ColorScheme &scheme = AppTheme::of(AppColors::uiBrightness()).scheme;
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

} // namespace kav::app
