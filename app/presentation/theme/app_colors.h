#pragma once
// Colour tokens: the fixed brand palette, the dark/light ink pairs and the global brightness switch
// that picks the member of every pair. Getters read the switch when called, so fetch colours while
// painting, never cache them across a brightness change.
#include <QColor>
#include <QList>
#include <QObject>

namespace kav::app {

enum class Brightness { Dark, Light };

// The fixed palette, the same in both interfaces.
namespace Palette {
inline constexpr QRgb transparent = 0x00000000;
inline constexpr QRgb white = 0xFFFFFFFF;
inline constexpr QRgb black = 0xFF000000;
inline constexpr QRgb lime = 0xFFC6FF3D;
inline constexpr QRgb nearBlack = 0xFF08080A;
inline constexpr QRgb pink = 0xFFFF3DA6;
inline constexpr QRgb coralRed = 0xFFFF5C6C;
inline constexpr QRgb deepRed = 0xFFE0354A;
inline constexpr QRgb amber = 0xFFFFB800;
inline constexpr QRgb grey = 0xFF9A9CA6;
inline constexpr QRgb mint = 0xFF7FE6A8;
inline constexpr QRgb teal = 0xFF53D2D8;
inline constexpr QRgb periwinkle = 0xFF9FB1E6;
inline constexpr QRgb lilac = 0xFFC79BD6;
inline constexpr QRgb nearWhite = 0xFFF5F6F8;
inline constexpr QRgb darkBackgroundTop = 0xFF111114;
inline constexpr QRgb darkSurface = 0xFF131316;
inline constexpr QRgb lightBackground1 = 0xFFFAFBF7;
inline constexpr QRgb lightBackground2 = 0xFFF4F5F1;
inline constexpr QRgb lightBackground3 = 0xFFECEDE7;
inline constexpr QRgb lightHairlineBase = 0xFF12121C;
} // namespace Palette

inline QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// Emits brightnessChanged() whenever AppColors::setUiBrightness() changes the switch.
class AppColorsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void brightnessChanged(kav::app::Brightness brightness);
};

class AppColors {
public:
    AppColors() = delete;

    // The global switch. Starts dark; only the root (through AppTheme::apply) writes it.
    static Brightness uiBrightness();
    static void setUiBrightness(Brightness brightness);
    static bool isDarkUi();
    static AppColorsNotifier *notifier();

    // Ink pairs.
    static QColor accentInk();
    static QColor amberInk();
    static QColor errorInk();
    static QColor secondaryInk();
    static QColor text2();
    static QColor accentPill();
    static QColor overlay();
    static QColor overlayLight();

    // lime, mint, teal, periwinkle, lilac.
    static QList<QColor> spectrum();

    // A coloured glyph made readable on glass: light colours are pulled 45 % toward opaque black in the
    // light interface; in the dark interface a colour reading below kMinTextContrast on the dark
    // surface is lifted toward opaque white in the fewest 5 % steps that reach it (others unchanged).
    static QColor glyphInk(const QColor &color);
    // Whether a mark in `color` sits on a light tile: in the dark interface, a colour reading below
    // kMinMarkContrast on the dark surface (a deep brand purple or navy), drawn as it is on the tile.
    static bool needsLightTile(const QColor &color);
    // Marks and other non-text shapes need at least this ratio against their background.
    static constexpr double kMinMarkContrast = 3.0;

    // WCAG 2.0 relative luminance, alpha ignored.
    static double relativeLuminance(const QColor &color);
    // The "estimated light" test used to pick an ink for a coloured background.
    static bool isEstimatedLight(const QColor &color);
    // WCAG 2.0 contrast ratio of two opaque colours (1 to 21), alpha ignored.
    static double contrastRatio(const QColor &a, const QColor &b);
    // Body text needs at least this ratio against its background.
    static constexpr double kMinTextContrast = 4.5;
    // Text colour of a result snack bar on `background`: near-black on light colours, white otherwise;
    // but when that ink would read below kMinTextContrast and the other reads better, the other (white
    // on the coral red would be 3.0:1).
    static QColor resultSnackBarTextColor(const QColor &background);

    // Colour helpers.
    // Alpha becomes round(opacity × 255) (halves away from zero) whatever alpha the colour had.
    static QColor withOpacity(const QColor &color, double opacity);
    static QColor withAlpha(const QColor &color, int alpha);
    // Source-over compositing of `top` over `bottom`.
    static QColor compositeOver(const QColor &top, const QColor &bottom);
    // Channel-by-channel interpolation, alpha included, rounded to the nearest integer.
    static QColor lerp(const QColor &from, const QColor &to, double t);
};

} // namespace kav::app
