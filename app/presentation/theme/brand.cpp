#include "presentation/theme/brand.h"

#include "presentation/theme/font_loader.h"
#include "presentation/theme/glass_theme.h"

namespace kav::app {
namespace {

QColor pick(QRgb dark, QRgb light)
{
    return argb(AppColors::isDarkUi() ? dark : light);
}

} // namespace

double pixelsToPoints(double pixels)
{
    return pixels * 0.75;
}

QFont TextStyle::font() const
{
    // A style that names no family (a default TextStyle, before the real style is set) is drawn in
    // the body family rather than reported as a missing font.
    QFont f(FontLoader::resolve(family.isEmpty() ? Brand::fontSans() : family));
    // The brand families have no symbols such as the check mark; name regular-weight fonts that do,
    // so the system's fallback does not pick a hairline face.
    f.setFamilies({f.family(), QStringLiteral("DejaVu Sans"), QStringLiteral("Segoe UI Symbol"),
                   QStringLiteral("Noto Sans Symbols2")});
    if (family == Brand::fontMono())
        f.setStyleHint(QFont::Monospace);
    f.setPointSizeF(pixelsToPoints(size));
    f.setWeight(static_cast<QFont::Weight>(weight));
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    // Plex Mono's figures are fixed-width already; Qt 6.4 has no API for the "tnum" feature.
    return f;
}

std::optional<double> TextStyle::lineBoxHeight() const
{
    if (!lineHeight)
        return std::nullopt;
    return *lineHeight * size;
}

TextStyle TextStyle::withColor(const QColor &c) const
{
    TextStyle s = *this;
    s.color = c;
    return s;
}

TextStyle TextStyle::withSize(double sz) const
{
    TextStyle s = *this;
    s.size = sz;
    return s;
}

TextStyle TextStyle::withWeight(int w) const
{
    TextStyle s = *this;
    s.weight = w;
    return s;
}

BrandScript Brand::script()
{
    return BrandScript::Latin;
}

QColor Brand::text()
{
    return pick(0xFFF5F6F8, 0xFF0B0B0E);
}
QColor Brand::text2()
{
    return pick(0xFF9A9CA6, 0xFF5A5C66);
}
QColor Brand::text3()
{
    return pick(0xFF6F717C, 0xFF8A8C96);
}
QColor Brand::surface2()
{
    return pick(0xFF1C1C21, 0xFFECEDE7);
}
QColor Brand::glassFill()
{
    return pick(0x14FFFFFF, 0x8CFFFFFF);
}
QColor Brand::glassHi()
{
    return pick(0x59FFFFFF, 0x73FFFFFF);
}
QColor Brand::glassBorder()
{
    return pick(0x2EFFFFFF, 0x1412121C);
}
QColor Brand::border()
{
    return pick(0x1AFFFFFF, 0x1A12121C);
}
QColor Brand::topEdge()
{
    return pick(0x59FFFFFF, 0xE6FFFFFF);
}
QColor Brand::bottomEdge()
{
    return pick(0x00000000, 0x8CFFFFFF);
}
QColor Brand::navActivePill()
{
    return pick(0x24C6FF3D, 0x3396C414);
}
QColor Brand::focus()
{
    // Light: the deep lime, which stands out from the light pages and surfaces (at least 3:1).
    return pick(0xFFC6FF3D, 0xFF5C8A00);
}
QColor Brand::limeHover()
{
    return pick(0xFFB2E82F, 0xFFABE52B);
}
QColor Brand::limePressed()
{
    return pick(0xFF9CCF26, 0xFF97CC22);
}
QColor Brand::danger()
{
    return pick(0xFFFF5C6C, 0xFFE0354A);
}
QColor Brand::onDanger()
{
    return pick(0xFFF5F6F8, 0xFFFFFFFF);
}
QColor Brand::onPink()
{
    return pick(0xFF08080A, 0xFFFFFFFF);
}

double Brand::glassBlur()
{
    return AppColors::isDarkUi() ? 24 : 22;
}

BackdropFilter Brand::blur()
{
    return {glassBlur(), AppColors::isDarkUi() ? 1.55 : 1.5};
}

BackdropFilter Brand::blurSm()
{
    return {12, AppColors::isDarkUi() ? 1.55 : 1.5};
}

BoxShadow Brand::shadow()
{
    return GlassTheme::shadow(AppColors::isDarkUi());
}

BoxDecoration Brand::glass()
{
    BoxDecoration d;
    const QColor fill = glassFill();
    d.gradient = LinearGradientLook{
        {0, -1}, {0, 1}, {AppColors::compositeOver(glassHi(), fill), fill, fill}, {0, 0.06, 1}};
    d.color = fill;
    d.borderColor = glassBorder();
    d.borderWidth = 1;
    d.radius = 999;
    return d;
}

QString Brand::fontDisplay()
{
    return QStringLiteral("Archivo");
}
QString Brand::fontSans()
{
    return QStringLiteral("IBM Plex Sans");
}
QString Brand::fontMono()
{
    return QStringLiteral("IBM Plex Mono");
}

std::optional<double> Brand::uiLineHeight()
{
    return rtlScript() ? std::optional<double>(1.35) : std::nullopt;
}
bool Brand::rtlScript()
{
    return false;
}
double Brand::track(double x)
{
    return x;
}
int Brand::weight(int w)
{
    return w;
}

TextStyle BrandText::display(const QColor &color, double size)
{
    return {Brand::fontDisplay(), size, Brand::weight(800), color, Brand::track(-0.03 * size),
            Brand::track(1.04)};
}

TextStyle BrandText::h2(const QColor &color, double size)
{
    return {Brand::fontDisplay(), size, Brand::weight(700), color, Brand::track(-0.02 * size),
            Brand::track(1.2)};
}

TextStyle BrandText::heading(double size, std::optional<QColor> color, int weight)
{
    return {Brand::fontDisplay(),       size,        Brand::weight(weight), color.value_or(Brand::text()),
            Brand::track(-0.02 * size), std::nullopt};
}

TextStyle BrandText::title()
{
    return title(TitleArgs{});
}

TextStyle BrandText::title(const TitleArgs &args)
{
    return {Brand::fontSans(),  args.size,   Brand::weight(args.weight), args.color.value_or(Brand::text()),
            Brand::track(-0.2), std::nullopt};
}

TextStyle BrandText::body(double size, std::optional<QColor> color, int weight)
{
    return {Brand::fontSans(), size, Brand::weight(weight), color.value_or(AppColors::text2()), std::nullopt,
            Brand::bodyHeight};
}

TextStyle BrandText::label(const QColor &color, double size, int weight)
{
    return {Brand::fontMono(), size, Brand::weight(weight), color, Brand::track(0.16 * size), std::nullopt};
}

TextStyle BrandText::mono(double size, std::optional<QColor> color, int weight)
{
    TextStyle s{Brand::fontMono(),     size,
                Brand::weight(weight), color.value_or(Brand::text2()),
                Brand::track(0.2),     Brand::uiLineHeight()};
    s.tabularFigures = true;
    return s;
}

TextTheme TextTheme::make(const QColor &ink, const QColor &muted)
{
    const QString display = Brand::fontDisplay();
    const QString sans = Brand::fontSans();
    auto style = [](const QString &family, double size, int weight, std::optional<double> spacing,
                    double height, const QColor &color) {
        return TextStyle{family,
                         size,
                         Brand::weight(weight),
                         color,
                         spacing ? std::optional<double>(Brand::track(*spacing)) : std::nullopt,
                         height};
    };
    const auto none = std::nullopt;
    return {
        style(display, 44, 800, -0.88, 1.05, ink), style(display, 36, 800, -0.72, 1.08, ink),
        style(display, 30, 700, -0.6, 1.1, ink),   style(display, 28, 700, -0.56, 1.15, ink),
        style(display, 24, 700, -0.48, 1.15, ink), style(display, 20, 700, -0.4, 1.2, ink),
        style(sans, 18, 600, -0.2, 1.25, ink),     style(sans, 16, 600, -0.2, 1.3, ink),
        style(sans, 14, 600, none, 1.3, ink),      style(sans, 16, 400, none, 1.5, ink),
        style(sans, 14, 400, none, 1.45, ink),     style(sans, 12.5, 400, none, 1.4, muted),
        style(sans, 14, 600, 0.1, 1.2, ink),       style(sans, 12, 600, 0.2, 1.2, muted),
        style(sans, 11, 600, 0.4, 1.2, muted),
    };
}

} // namespace kav::app
