#include "presentation/theme/app_colors.h"

#include <algorithm>
#include <cmath>

namespace kav::app {
namespace {

Brightness g_brightness = Brightness::Dark;

QColor pick(QRgb dark, QRgb light)
{
    return argb(g_brightness == Brightness::Dark ? dark : light);
}

int clampChannel(double v)
{
    return std::clamp(static_cast<int>(std::lround(v)), 0, 255);
}

double linearise(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

Brightness AppColors::uiBrightness()
{
    return g_brightness;
}

void AppColors::setUiBrightness(Brightness brightness)
{
    if (g_brightness == brightness)
        return;
    g_brightness = brightness;
    Q_EMIT notifier()->brightnessChanged(brightness);
}

bool AppColors::isDarkUi()
{
    return g_brightness == Brightness::Dark;
}

AppColorsNotifier *AppColors::notifier()
{
    static AppColorsNotifier instance;
    return &instance;
}

QColor AppColors::accentInk()
{
    return pick(0xFFC6FF3D, 0xFF5C8A00);
}
QColor AppColors::amberInk()
{
    return pick(0xFFFFB800, 0xFF8A6500);
}
QColor AppColors::errorInk()
{
    return pick(0xFFFF5C6C, 0xFFE0354A);
}
QColor AppColors::secondaryInk()
{
    return pick(0xFFFF6CC0, 0xFFD81B86);
}
QColor AppColors::text2()
{
    return pick(0xFF9A9CA6, 0xFF5A5C66);
}
QColor AppColors::accentPill()
{
    return pick(0x24C6FF3D, 0x3396C414);
}
QColor AppColors::overlay()
{
    return argb(0x80000000);
}
QColor AppColors::overlayLight()
{
    return argb(0x33000000);
}

QList<QColor> AppColors::spectrum()
{
    return {argb(Palette::lime), argb(Palette::mint), argb(Palette::teal), argb(Palette::periwinkle),
            argb(Palette::lilac)};
}

QColor AppColors::glyphInk(const QColor &color)
{
    if (isDarkUi()) {
        // A dark brand colour (a deep purple or navy) would all but vanish on the dark surface: lift it
        // toward white in steps of 5 % until it reads like text there.
        const QColor surface = argb(Palette::darkSurface);
        for (int step = 0; step < 20; ++step) {
            const QColor lifted = lerp(color, argb(Palette::white), step * 0.05);
            if (contrastRatio(lifted, surface) >= kMinTextContrast)
                return lifted;
        }
        return argb(Palette::white);
    }
    if (relativeLuminance(color) > 0.5)
        return lerp(color, argb(Palette::black), 0.45);
    return color;
}

bool AppColors::needsLightTile(const QColor &color)
{
    return isDarkUi() && contrastRatio(color, argb(Palette::darkSurface)) < kMinMarkContrast;
}

double AppColors::relativeLuminance(const QColor &color)
{
    const QRgb rgb = color.rgba();
    return 0.2126 * linearise(qRed(rgb)) + 0.7152 * linearise(qGreen(rgb)) + 0.0722 * linearise(qBlue(rgb));
}

bool AppColors::isEstimatedLight(const QColor &color)
{
    const double l = relativeLuminance(color) + 0.05;
    return l * l > 0.15;
}

double AppColors::contrastRatio(const QColor &a, const QColor &b)
{
    const double la = relativeLuminance(a) + 0.05;
    const double lb = relativeLuminance(b) + 0.05;
    return la > lb ? la / lb : lb / la;
}

QColor AppColors::resultSnackBarTextColor(const QColor &background)
{
    const QColor dark = argb(Palette::nearBlack);
    const QColor light = argb(Palette::white);
    const QColor estimated = isEstimatedLight(background) ? dark : light;
    const QColor other = estimated == dark ? light : dark;
    if (contrastRatio(estimated, background) < kMinTextContrast &&
        contrastRatio(other, background) > contrastRatio(estimated, background))
        return other;
    return estimated;
}

QColor AppColors::withOpacity(const QColor &color, double opacity)
{
    // Snap away binary noise first (0.3 × 255 is 76.4999… in doubles) so halves round as decimals do.
    const double scaled = std::round(std::clamp(opacity, 0.0, 1.0) * 255.0 * 1e9) / 1e9;
    return withAlpha(color, static_cast<int>(std::lround(scaled)));
}

QColor AppColors::withAlpha(const QColor &color, int alpha)
{
    const QRgb rgb = color.rgba();
    return QColor::fromRgba(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), std::clamp(alpha, 0, 255)));
}

QColor AppColors::compositeOver(const QColor &top, const QColor &bottom)
{
    const QRgb t = top.rgba();
    const QRgb b = bottom.rgba();
    const double ta = qAlpha(t) / 255.0;
    const double ba = qAlpha(b) / 255.0;
    const double outA = ta + ba * (1.0 - ta);
    if (outA <= 0.0)
        return argb(Palette::transparent);
    auto channel = [&](int tc, int bc) { return clampChannel((tc * ta + bc * ba * (1.0 - ta)) / outA); };
    return QColor::fromRgba(qRgba(channel(qRed(t), qRed(b)), channel(qGreen(t), qGreen(b)),
                                  channel(qBlue(t), qBlue(b)), clampChannel(outA * 255.0)));
}

QColor AppColors::lerp(const QColor &from, const QColor &to, double t)
{
    const QRgb a = from.rgba();
    const QRgb b = to.rgba();
    auto mix = [t](int x, int y) { return clampChannel(x + (y - x) * t); };
    return QColor::fromRgba(qRgba(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)),
                                  mix(qAlpha(a), qAlpha(b))));
}

} // namespace kav::app
