#pragma once
// Brand tokens (text, surface, glass and button inks; glass filters, shadow and pill; font families;
// type metrics) and the ready-made text styles of BrandText. Colour getters read
// AppColors::uiBrightness() when called; styles are cheap values made on demand, never cached.
#include "presentation/theme/app_colors.h"
#include "presentation/theme/decoration.h"

#include <QFont>
#include <QString>

#include <optional>

namespace kav::app {

enum class BrandScript { Latin };

// A text style: family, size in logical pixels, weight (100..900), colour, letter spacing in logical
// pixels and line height as a multiple of the size. An absent letter spacing or line height means the
// font's own.
struct TextStyle {
    QString family;
    double size = 14;
    int weight = 400;
    QColor color;
    std::optional<double> letterSpacing;
    std::optional<double> lineHeight;
    bool tabularFigures = false;

    // The QFont for this style, on the family actually available (see FontLoader).
    QFont font() const;
    // Line box height in logical pixels, when the style sets one.
    std::optional<double> lineBoxHeight() const;

    TextStyle withColor(const QColor &c) const;
    TextStyle withSize(double s) const;
    TextStyle withWeight(int w) const;
    bool operator==(const TextStyle &) const = default;
};

// Logical pixels to the point size Qt expects (Qt's logical DPI is 96: 1 px = 0.75 pt).
double pixelsToPoints(double pixels);

// The spacing scale, in logical pixels: gaps between and padding around parts of a screen.
namespace Space {
inline constexpr int xxs = 2;
inline constexpr int xs = 4;
inline constexpr int sm = 8;
inline constexpr int md = 12;
inline constexpr int lg = 16;
inline constexpr int xl = 20;
inline constexpr int xxl = 24;
inline constexpr int xxxl = 32;
} // namespace Space

// The type sizes, in logical pixels, from the smallest caption up to the page title.
namespace TypeSize {
inline constexpr double micro = 9;
inline constexpr double caption = 11;
inline constexpr double label = 12;
inline constexpr double small = 13;
inline constexpr double body = 14;
inline constexpr double bodyLarge = 16;
inline constexpr double pageTitle = 17;
inline constexpr double heading = 20;
inline constexpr double display = 28;
inline constexpr double hero = 44; // a screen's one big figure (a score, a percentage)
} // namespace TypeSize

class Brand {
public:
    Brand() = delete;

    static BrandScript script();

    // Colour getters (ink pairs).
    static QColor text();
    static QColor text2();
    static QColor text3();
    static QColor surface2();
    static QColor glassFill();
    static QColor glassHi();
    static QColor glassBorder();
    static QColor border();
    static QColor topEdge();
    static QColor bottomEdge();
    static QColor navActivePill();
    static QColor focus();
    static QColor limeHover();
    static QColor limePressed();
    static QColor danger();
    static QColor onDanger();
    static QColor onPink();

    // Glass members.
    static double glassBlur();
    static BackdropFilter blur();
    static BackdropFilter blurSm();
    static BoxShadow shadow();
    static BoxDecoration glass();

    // Font families.
    static QString fontDisplay();
    static QString fontSans();
    static QString fontMono();

    // Type metrics.
    static constexpr double bodyHeight = 1.5;
    static std::optional<double> uiLineHeight();
    static bool rtlScript();
    static double track(double x);
    static int weight(int w);
};

class BrandText {
public:
    BrandText() = delete;

    struct TitleArgs {
        std::optional<QColor> color;
        double size = 16;
        int weight = 600;
    };

    static TextStyle display(const QColor &color, double size);
    static TextStyle h2(const QColor &color, double size = 30);
    static TextStyle heading(double size, std::optional<QColor> color = {}, int weight = 700);
    static TextStyle title();
    static TextStyle title(const TitleArgs &args);
    static TextStyle body(double size, std::optional<QColor> color = {}, int weight = 400);
    static TextStyle label(const QColor &color, double size = 13, int weight = 500);
    static TextStyle mono(double size, std::optional<QColor> color = {}, int weight = 500);
};

// The fifteen-slot type scale both themes install.
struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    static TextTheme make(const QColor &ink, const QColor &muted);
    bool operator==(const TextTheme &) const = default;
};

} // namespace kav::app
