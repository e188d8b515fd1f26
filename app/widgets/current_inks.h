#pragma once
// The theme inks for the brightness in force (AppColors::uiBrightness), for widgets that restyle
// themselves when the brightness changes.
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/kit.h"

namespace kav::app {

// The colour scheme's on-surface colour.
inline QColor currentInk()
{
    return AppTheme::of(AppColors::uiBrightness()).scheme.onSurface;
}

} // namespace kav::app
