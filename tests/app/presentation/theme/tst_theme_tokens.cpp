// Colour tokens, opacity rule, glyph ink, brand text styles, glass decorations, painters, the
// saturation matrix, the blur and the backdrop cache.
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/theme/image_filters.h"
#include "presentation/theme/protection_verdict.h"
#include "presentation/widgets/brand_text.h"

#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace kav::app;

Q_DECLARE_METATYPE(kav::app::TextStyle)
using ColorGetter = std::function<QColor()>;
Q_DECLARE_METATYPE(ColorGetter)

namespace {
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

QRgb rgba(const QColor &c)
{
    return c.rgba();
}

struct BrightnessScope {
    explicit BrightnessScope(Brightness b) : saved(AppColors::uiBrightness())
    {
        AppColors::setUiBrightness(b);
    }
    ~BrightnessScope() { AppColors::setUiBrightness(saved); }
    Brightness saved;
};
} // namespace

class TestThemeTokens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Nothing has written the switch yet: every ink is its dark-interface value.
        QCOMPARE(AppColors::uiBrightness(), Brightness::Dark);
        QCOMPARE(rgba(AppColors::accentInk()), 0xFFC6FF3Du);
        QCOMPARE(rgba(Brand::text()), 0xFFF5F6F8u);
    }

    void inkPairs_data()
    {
        QTest::addColumn<ColorGetter>("getter");
        QTest::addColumn<uint>("dark");
        QTest::addColumn<uint>("light");
        auto row = [](const char *name, ColorGetter g, uint d, uint l) {
            QTest::newRow(name) << g << d << l;
        };
        row("accentInk", &AppColors::accentInk, 0xFFC6FF3D, 0xFF5C8A00);
        row("amberInk", &AppColors::amberInk, 0xFFFFB800, 0xFF8A6500);
        row("errorInk", &AppColors::errorInk, 0xFFFF5C6C, 0xFFE0354A);
        row("secondaryInk", &AppColors::secondaryInk, 0xFFFF6CC0, 0xFFD81B86);
        row("AppColors.text2", &AppColors::text2, 0xFF9A9CA6, 0xFF5A5C66);
        row("accentPill", &AppColors::accentPill, 0x24C6FF3D, 0x3396C414);
        row("overlay", &AppColors::overlay, 0x80000000, 0x80000000);
        row("overlayLight", &AppColors::overlayLight, 0x33000000, 0x33000000);
        row("text", &Brand::text, 0xFFF5F6F8, 0xFF0B0B0E);
        row("Brand.text2", &Brand::text2, 0xFF9A9CA6, 0xFF5A5C66);
        row("text3", &Brand::text3, 0xFF6F717C, 0xFF8A8C96);
        row("surface2", &Brand::surface2, 0xFF1C1C21, 0xFFECEDE7);
        row("glassFill", &Brand::glassFill, 0x14FFFFFF, 0x8CFFFFFF);
        row("glassHi", &Brand::glassHi, 0x59FFFFFF, 0x73FFFFFF);
        row("glassBorder", &Brand::glassBorder, 0x2EFFFFFF, 0x1412121C);
        row("border", &Brand::border, 0x1AFFFFFF, 0x1A12121C);
        row("topEdge", &Brand::topEdge, 0x59FFFFFF, 0xE6FFFFFF);
        row("bottomEdge", &Brand::bottomEdge, 0x00000000, 0x8CFFFFFF);
        row("navActivePill", &Brand::navActivePill, 0x24C6FF3D, 0x3396C414);
        row("focus", &Brand::focus, 0xFFC6FF3D, 0xFF5C8A00);
        row("limeHover", &Brand::limeHover, 0xFFB2E82F, 0xFFABE52B);
        row("limePressed", &Brand::limePressed, 0xFF9CCF26, 0xFF97CC22);
        row("danger", &Brand::danger, 0xFFFF5C6C, 0xFFE0354A);
        row("onDanger", &Brand::onDanger, 0xFFF5F6F8, 0xFFFFFFFF);
        row("onPink", &Brand::onPink, 0xFF08080A, 0xFFFFFFFF);
        row(
            "glyphInk(lime)", [] { return AppColors::glyphInk(argb(Palette::lime)); }, 0xFFC6FF3D,
            0xFF6D8C22);
        row(
            "glyphInk(pink)", [] { return AppColors::glyphInk(argb(Palette::pink)); }, 0xFFFF3DA6,
            0xFFFF3DA6);
        row(
            "glyphInk(amber)", [] { return AppColors::glyphInk(argb(Palette::amber)); }, 0xFFFFB800,
            0xFF8C6500);
        // Alpha moves 45 % of the way toward opaque: 0x80 → 0xB9 (128 + 127 × 0.45 = 185.15).
        row(
            "glyphInk(lime at 50 %)", [] { return AppColors::glyphInk(argb(0x80C6FF3D)); }, 0x80C6FF3D,
            0xB96D8C22);
        row(
            "glassColor(flag)", [] { return GlassTheme::glassColor(AppColors::isDarkUi()); }, 0x14FFFFFF,
            0x8CFFFFFF);
        row(
            "glassBorderColor(flag)", [] { return GlassTheme::glassBorderColor(AppColors::isDarkUi()); },
            0x2EFFFFFF, 0x1412121C);
    }

    void inkPairs()
    {
        QFETCH(ColorGetter, getter);
        QFETCH(uint, dark);
        QFETCH(uint, light);
        {
            BrightnessScope scope(Brightness::Dark);
            QCOMPARE(rgba(getter()), QRgb(dark));
        }
        {
            BrightnessScope scope(Brightness::Light);
            QCOMPARE(rgba(getter()), QRgb(light));
        }
    }

    void glyphInkLuminanceIsStrict()
    {
        BrightnessScope scope(Brightness::Light);
        // Grey 187 lies just below luminance 0.5, grey 188 just above.
        QVERIFY(AppColors::relativeLuminance(QColor(187, 187, 187)) < 0.5);
        QVERIFY(AppColors::relativeLuminance(QColor(188, 188, 188)) > 0.5);
        QCOMPARE(AppColors::glyphInk(QColor(187, 187, 187)), QColor(187, 187, 187));
        QCOMPARE(AppColors::glyphInk(QColor(188, 188, 188)), QColor(103, 103, 103));
    }

    // Brand colours drawn as glyphs: in the dark interface every one reads like text on the dark
    // surface (the deep ones lifted toward white, the bright ones as they are); in the light interface
    // these darker colours stay as they are.
    void glyphInkOnTheDarkSurface_data()
    {
        QTest::addColumn<uint>("brand");
        QTest::addColumn<bool>("liftedInDark");
        QTest::newRow("Slack aubergine") << 0xFF4A154Bu << true;
        QTest::newRow("QRadar blue") << 0xFF054ADAu << true;
        QTest::newRow("Sentinel blue") << 0xFF0078D4u << true;
        QTest::newRow("Chronicle blue") << 0xFF4285F4u << false;
        QTest::newRow("Splunk green") << 0xFF65A637u << false;
        QTest::newRow("pink") << uint(Palette::pink) << false;
        QTest::newRow("black") << 0xFF000000u << true;
    }

    void glyphInkOnTheDarkSurface()
    {
        QFETCH(uint, brand);
        QFETCH(bool, liftedInDark);
        const QColor colour = argb(brand);
        {
            BrightnessScope scope(Brightness::Dark);
            const QColor ink = AppColors::glyphInk(colour);
            QVERIFY2(AppColors::contrastRatio(ink, argb(Palette::darkSurface)) >= AppColors::kMinTextContrast,
                     qPrintable(ink.name()));
            QCOMPARE(ink != colour, liftedInDark);
            if (liftedInDark) { // the fewest 5 % steps: one step less still reads too dark
                int step = 1;
                while (step <= 20 && AppColors::lerp(colour, argb(Palette::white), step * 0.05) != ink)
                    ++step;
                QVERIFY(step <= 20);
                const QColor less = AppColors::lerp(colour, argb(Palette::white), (step - 1) * 0.05);
                QVERIFY(AppColors::contrastRatio(less, argb(Palette::darkSurface)) <
                        AppColors::kMinTextContrast);
            }
        }
        BrightnessScope scope(Brightness::Light);
        QCOMPARE(AppColors::glyphInk(colour), colour);
    }

    void opacityRule_data()
    {
        QTest::addColumn<uint>("color");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<uint>("expected");
        QTest::newRow("half rounds up") << 0xFF000000u << 0.5 << 0x80000000u;
        QTest::newRow("10 % (25.5)") << 0xFFFFFFFFu << 0.1 << 0x1AFFFFFFu;
        QTest::newRow("30 % (76.5)") << 0xFFC6FF3Du << 0.3 << 0x4DC6FF3Du;
        QTest::newRow("14 %") << 0xFFC6FF3Du << 0.14 << 0x24C6FF3Du;
        QTest::newRow("90 % (229.5)") << 0xFFFFFFFFu << 0.9 << 0xE6FFFFFFu;
        QTest::newRow("own alpha ignored") << 0x10FF5C6Cu << 0.5 << 0x80FF5C6Cu;
        QTest::newRow("zero") << 0xFF123456u << 0.0 << 0x00123456u;
        QTest::newRow("one") << 0x00123456u << 1.0 << 0xFF123456u;
    }

    void opacityRule()
    {
        QFETCH(uint, color);
        QFETCH(double, opacity);
        QFETCH(uint, expected);
        QCOMPARE(rgba(AppColors::withOpacity(argb(color), opacity)), QRgb(expected));
    }

    void snackBarInk_data()
    {
        QTest::addColumn<uint>("background");
        QTest::addColumn<uint>("ink");
        QTest::newRow("lime") << uint(Palette::lime) << 0xFF08080Au;
        QTest::newRow("near-black") << uint(Palette::nearBlack) << 0xFFFFFFFFu;
        QTest::newRow("dark surface") << uint(Palette::darkSurface) << 0xFFFFFFFFu;
        // The estimate says white on these, which reads below 4.5:1; near-black reads better.
        QTest::newRow("coral") << uint(Palette::coralRed) << 0xFF08080Au;
        QTest::newRow("deep red") << uint(Palette::deepRed) << 0xFF08080Au;
        QTest::newRow("pink") << uint(Palette::pink) << 0xFF08080Au;
    }
    void snackBarInk()
    {
        QFETCH(uint, background);
        QFETCH(uint, ink);
        const QColor chosen = AppColors::resultSnackBarTextColor(argb(background));
        QCOMPARE(rgba(chosen), QRgb(ink));
        QVERIFY(AppColors::contrastRatio(chosen, argb(background)) >= AppColors::kMinTextContrast);
    }

    // Body text against the backgrounds it is set on, in both themes.
    void textContrast_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("ink");
        QTest::addColumn<QString>("background");
        for (const bool dark : {true, false}) {
            const QString theme = dark ? QStringLiteral("dark ") : QStringLiteral("light ");
            for (const char *ink : {"text", "muted", "not assessed"}) {
                for (const char *background : {"page", "surface", "raised", "light stop"}) {
                    if (dark && QLatin1String(background) == QLatin1String("light stop"))
                        continue;
                    QTest::newRow(qPrintable(theme + QLatin1String(ink) + QStringLiteral(" on ") +
                                             QLatin1String(background)))
                        << dark << QString::fromLatin1(ink) << QString::fromLatin1(background);
                }
            }
            QTest::newRow(qPrintable(theme + QStringLiteral("snack bar")))
                << dark << QStringLiteral("snack") << QStringLiteral("snack");
        }
    }
    void textContrast()
    {
        QFETCH(bool, dark);
        QFETCH(QString, ink);
        QFETCH(QString, background);
        AppColors::setUiBrightness(dark ? Brightness::Dark : Brightness::Light);
        const ThemeData &theme = dark ? AppTheme::dark() : AppTheme::light();
        const QMap<QString, QColor> inks{
            {QStringLiteral("text"), Brand::text()},
            {QStringLiteral("muted"), Brand::text2()},
            {QStringLiteral("not assessed"), ProtectionVerdict::fromScore(-1).ink()},
            {QStringLiteral("snack"), theme.snackBar.content.color},
        };
        const QMap<QString, QColor> backgrounds{
            {QStringLiteral("page"), theme.canvas},
            {QStringLiteral("surface"), theme.scheme.surface},
            {QStringLiteral("raised"), Brand::surface2()},
            {QStringLiteral("light stop"), argb(Palette::lightBackground3)},
            {QStringLiteral("snack"), theme.snackBar.background},
        };
        const double ratio = AppColors::contrastRatio(inks.value(ink), backgrounds.value(background));
        AppColors::setUiBrightness(Brightness::Dark);
        QVERIFY2(ratio >= AppColors::kMinTextContrast, qPrintable(QString::number(ratio, 'f', 2)));
    }

    void brandTextStyles_data()
    {
        QTest::addColumn<TextStyle>("style");
        QTest::addColumn<QString>("family");
        QTest::addColumn<double>("size");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<double>("height");
        QTest::addColumn<uint>("color");
        QTest::addColumn<bool>("tabular");

        const QColor c = argb(0xFF123456);
        AppColors::setUiBrightness(Brightness::Dark);
        QTest::newRow("display 32") << BrandText::display(c, 32) << "Archivo" << 32.0 << 800 << -0.96 << 1.04
                                    << 0xFF123456u << false;
        QTest::newRow("h2 default") << BrandText::h2(c) << "Archivo" << 30.0 << 700 << -0.6 << 1.2
                                    << 0xFF123456u << false;
        QTest::newRow("h2 21") << BrandText::h2(c, 21) << "Archivo" << 21.0 << 700 << -0.42 << 1.2
                               << 0xFF123456u << false;
        QTest::newRow("heading dark default ink")
            << BrandText::heading(20) << "Archivo" << 20.0 << 700 << -0.4 << kNone << 0xFFF5F6F8u << false;
        QTest::newRow("label default")
            << BrandText::label(c) << "IBM Plex Mono" << 13.0 << 500 << 2.08 << kNone << 0xFF123456u << false;
        QTest::newRow("label 11.5") << BrandText::label(c, 11.5) << "IBM Plex Mono" << 11.5 << 500 << 1.84
                                    << kNone << 0xFF123456u << false;
        QTest::newRow("body 14 dark")
            << BrandText::body(14) << "IBM Plex Sans" << 14.0 << 400 << kNone << 1.5 << 0xFF9A9CA6u << false;
        QTest::newRow("mono 12 dark")
            << BrandText::mono(12) << "IBM Plex Mono" << 12.0 << 500 << 0.2 << kNone << 0xFF9A9CA6u << true;
        AppColors::setUiBrightness(Brightness::Light);
        QTest::newRow("title light") << BrandText::title() << "IBM Plex Sans" << 16.0 << 600 << -0.2 << kNone
                                     << 0xFF0B0B0Eu << false;
        QTest::newRow("title named") << BrandText::title({.color = c, .size = 15, .weight = 700})
                                     << "IBM Plex Sans" << 15.0 << 700 << -0.2 << kNone << 0xFF123456u
                                     << false;
        QTest::newRow("body 14 light")
            << BrandText::body(14) << "IBM Plex Sans" << 14.0 << 400 << kNone << 1.5 << 0xFF5A5C66u << false;
        QTest::newRow("mono light") << BrandText::mono(12) << "IBM Plex Mono" << 12.0 << 500 << 0.2 << kNone
                                    << 0xFF5A5C66u << true;
        AppColors::setUiBrightness(Brightness::Dark);
    }

    void brandTextStyles()
    {
        QFETCH(TextStyle, style);
        QFETCH(QString, family);
        QFETCH(double, size);
        QFETCH(int, weight);
        QFETCH(double, spacing);
        QFETCH(double, height);
        QFETCH(uint, color);
        QFETCH(bool, tabular);

        QCOMPARE(style.family, family);
        QCOMPARE(style.size, size);
        QCOMPARE(style.weight, weight);
        QCOMPARE(style.letterSpacing.has_value(), !std::isnan(spacing));
        if (style.letterSpacing)
            QVERIFY(qAbs(*style.letterSpacing - spacing) < 1e-9);
        QCOMPARE(style.lineHeight.has_value(), !std::isnan(height));
        if (style.lineHeight)
            QCOMPARE(*style.lineHeight, height);
        QCOMPARE(rgba(style.color), QRgb(color));
        QCOMPARE(style.tabularFigures, tabular);

        // The QFont carries the same metrics whatever family is installed.
        const QFont f = style.font();
        QCOMPARE(f.pointSizeF(), size * 0.75);
        QCOMPARE(f.weight(), weight);
        if (style.letterSpacing) {
            QCOMPARE(f.letterSpacingType(), QFont::AbsoluteSpacing);
            QVERIFY(qAbs(f.letterSpacing() - spacing) <= 1.0 / 64); // Qt keeps 1/64 px precision
        }
    }

    // A style that names no family (a label before its style is set) is drawn in the body family.
    void styleWithoutFamilyUsesTheBodyFamily()
    {
        QCOMPARE(TextStyle{}.font().family(), BrandText::body(14).font().family());
        QCOMPARE(BrandTextLabel().font().family(), BrandText::body(14).font().family());
    }

    void textThemeScale()
    {
        const TextTheme t = TextTheme::make(argb(0xFF000001), argb(0xFF000002));
        // Display and headline spacings are −0.02 × size.
        for (const TextStyle *s : {&t.displayLarge, &t.displayMedium, &t.displaySmall, &t.headlineLarge,
                                   &t.headlineMedium, &t.headlineSmall})
            QVERIFY(qAbs(*s->letterSpacing + 0.02 * s->size) < 1e-9);
        QCOMPARE(t.bodySmall.size, 12.5);
        QCOMPARE(rgba(t.bodySmall.color), 0xFF000002u);
        QCOMPARE(rgba(t.labelMedium.color), 0xFF000002u);
        QCOMPARE(rgba(t.labelLarge.color), 0xFF000001u);
        QVERIFY(!t.bodyLarge.letterSpacing);
        QCOMPARE(*t.labelSmall.letterSpacing, 0.4);
        QCOMPARE(*t.bodyMedium.lineHeight, 1.45);
    }

    void saturationMatrix_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<uint>("in");
        QTest::addColumn<uint>("out");
        QTest::newRow("identity at 1") << 1.0 << 0xFFC86432u << 0xFFC86432u;
        QTest::newRow("grey stays grey") << 1.55 << 0xFF808080u << 0xFF808080u;
        QTest::newRow("1.5 on (200,100,50)") << 1.5 << 0xFFC86432u << 0xFFF15B10u;
        QTest::newRow("0 gives luminance grey") << 0.0 << 0xFFFF0000u << 0xFF363636u;
        QTest::newRow("clamped, alpha kept") << 1.55 << 0x80C6FF3Du << 0x80B5FF00u;
    }

    void saturationMatrix()
    {
        QFETCH(double, factor);
        QFETCH(uint, in);
        QFETCH(uint, out);
        const ColorMatrix m = GlassTheme::saturate(factor);
        QCOMPARE(applyColorMatrix(QRgb(in), m), QRgb(out));

        // On an image the matrix works on un-premultiplied colour.
        QImage image(2, 1, QImage::Format_ARGB32);
        image.fill(QColor::fromRgba(in));
        applyColorMatrix(image, m);
        const QRgb got = image.convertToFormat(QImage::Format_ARGB32).pixel(1, 0);
        QCOMPARE(qAlpha(got), qAlpha(out));
        QVERIFY(qAbs(qRed(got) - qRed(out)) <= 1 && qAbs(qGreen(got) - qGreen(out)) <= 1 &&
                qAbs(qBlue(got) - qBlue(out)) <= 1);
    }

    void saturationMatrixRows()
    {
        const ColorMatrix m = GlassTheme::saturate(1.55);
        const double k = 1 - 1.55;
        QCOMPARE(m[0], 0.213 * k + 1.55);
        QCOMPARE(m[6], 0.715 * k + 1.55);
        QCOMPARE(m[12], 0.072 * k + 1.55);
        QCOMPARE(m[18], 1.0);
        for (int i : {3, 4, 8, 9, 13, 14, 15, 16, 17, 19})
            QCOMPARE(m[i], 0.0);
    }

    void gaussianBlurSpreadsSymmetrically()
    {
        QImage flat(40, 30, QImage::Format_ARGB32_Premultiplied);
        flat.fill(QColor(10, 200, 30));
        QImage blurred = flat;
        gaussianBlur(blurred, 6);
        QCOMPARE(blurred.pixel(20, 15), flat.pixel(20, 15)); // a flat image stays flat
        QCOMPARE(blurred.pixel(0, 0), flat.pixel(0, 0));

        QImage dot(61, 61, QImage::Format_ARGB32_Premultiplied);
        dot.fill(Qt::transparent);
        QPainter(&dot).fillRect(28, 28, 5, 5, Qt::white);
        gaussianBlur(dot, 4);
        const int centre = qAlpha(dot.pixel(30, 30));
        QVERIFY(centre > 0 && centre < 255);
        QCOMPARE(qAlpha(dot.pixel(20, 30)), qAlpha(dot.pixel(40, 30)));
        QCOMPARE(qAlpha(dot.pixel(30, 20)), qAlpha(dot.pixel(30, 40)));
        QVERIFY(qAlpha(dot.pixel(24, 30)) > qAlpha(dot.pixel(18, 30)));
        QCOMPARE(qAlpha(dot.pixel(0, 0)), 0);
    }

    void backdropCacheReusesBlur()
    {
        BackdropCache &cache = BackdropCache::instance();
        cache.clear();
        const BackdropFilter filter = GlassTheme::blurFilter();
        const int before = cache.blurCount();

        QImage target(300, 200, QImage::Format_ARGB32_Premultiplied);
        auto paintOnce = [&](bool isDark) {
            QPainter p(&target);
            cache.paintBackdrop(p, QRectF(10, 10, 120, 60), QRectF(40, 80, 120, 60), 16, QSize(300, 200),
                                isDark, filter);
        };
        paintOnce(true);
        QCOMPARE(cache.blurCount(), before + 1);
        paintOnce(true);
        paintOnce(true);
        QCOMPARE(cache.blurCount(), before + 1); // same page, same brightness: no new blur
        const qint64 key = cache.backdrop(QSize(300, 200), 1.0, true, filter).cacheKey();
        QCOMPARE(cache.backdrop(QSize(300, 200), 1.0, true, filter).cacheKey(), key);

        paintOnce(false);
        QCOMPARE(cache.blurCount(), before + 2); // the other brightness is a new backdrop
        cache.backdrop(QSize(301, 200), 1.0, true, filter);
        QCOMPARE(cache.blurCount(), before + 3); // so is a resized page

        // Bounded: old pages drop out and would blur again.
        for (int i = 0; i < BackdropCache::capacity; ++i)
            cache.backdrop(QSize(50 + i, 50), 1.0, true, filter);
        QCOMPARE(cache.size(), BackdropCache::capacity);
        const int afterFill = cache.blurCount();
        paintOnce(true);
        QCOMPARE(cache.blurCount(), afterFill + 1);
    }

    // A wide blur's backdrop is kept at half size in each direction and scaled up as it is painted:
    // what shows matches the backdrop scaled up ahead to full size.
    void backdropKeptSmallPaintsAsScaledAhead()
    {
        BackdropCache &cache = BackdropCache::instance();
        cache.clear();
        const BackdropFilter filter = GlassTheme::blurFilter();
        QVERIFY(filter.sigma >= 8);
        const QSize page(300, 200);
        const QPixmap kept = cache.backdrop(page, 1.0, false, filter);
        QCOMPARE(kept.size(), page / 2);

        QImage half(page / 2, QImage::Format_ARGB32_Premultiplied);
        half.fill(Qt::transparent);
        {
            QPainter p(&half);
            p.scale(0.5, 0.5);
            paintPageBackground(p, QRectF(QPointF(0, 0), QSizeF(page)), false);
        }
        const QImage reference = applyBackdropFilter(half, {filter.sigma * 0.5, filter.saturation})
                                     .scaled(page, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        const QRectF inPage(40, 80, 120, 60);
        QImage drawn(inPage.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            cache.paintBackdrop(p, QRectF(QPointF(0, 0), inPage.size()), inPage, 0, page, false, filter);
        }
        int worst = 0;
        for (int y = 2; y < drawn.height() - 2; ++y) {
            for (int x = 2; x < drawn.width() - 2; ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = reference.pixel(x + int(inPage.x()), y + int(inPage.y()));
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    }

    void backdropIsClippedToCorners()
    {
        QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        {
            QPainter p(&target);
            BackdropCache::instance().paintBackdrop(p, QRectF(0, 0, 100, 100), QRectF(0, 0, 100, 100), 30,
                                                    QSize(100, 100), true, GlassTheme::blurFilter());
        }
        QCOMPARE(qAlpha(target.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(target.pixel(50, 50)), 255);
    }

    void glassDecorations()
    {
        // Lime tint in the dark interface: lime at alpha 30 over white at 8 %.
        const BoxDecoration tinted = GlassTheme::glassDecoration(true, false, 20, argb(Palette::lime));
        QCOMPARE(rgba(tinted.color), 0x30DBFF85u);
        QVERIFY(tinted.shadows.isEmpty());
        QVERIFY(tinted.gradient);
        QCOMPARE(tinted.gradient->stops, (QList<double>{0, 0.06, 1}));
        QCOMPARE(tinted.gradient->colors.size(), 3);
        QCOMPARE(tinted.gradient->colors[1], tinted.color);
        QCOMPARE(tinted.gradient->colors[2], tinted.color);
        QCOMPARE(tinted.gradient->colors[0],
                 AppColors::compositeOver(argb(0x59FFFFFF), tinted.color)); // white at 35 % over base
        QCOMPARE(rgba(tinted.borderColor), 0x2EFFFFFFu);
        QCOMPARE(tinted.borderWidth, 1.0);
        QCOMPARE(tinted.radius, 20.0);

        const BoxDecoration plainLight = GlassTheme::glassDecoration(false, true, 24);
        QCOMPARE(rgba(plainLight.color), 0x8CFFFFFFu);
        QCOMPARE(plainLight.shadows, QList<BoxShadow>{GlassTheme::shadow(false)});

        for (bool dark : {true, false}) {
            const BoxDecoration pill = GlassTheme::pillGlassDecoration(dark);
            QCOMPARE(pill.radius, 38.0);
            QCOMPARE(pill.shadows, QList<BoxShadow>{GlassTheme::shadow(dark)});
            QVERIFY(GlassTheme::circularGlassDecoration(dark, true) ==
                    GlassTheme::circularGlassDecoration(dark));
            QCOMPARE(GlassTheme::circularGlassDecoration(dark).shape, BoxDecoration::Shape::Circle);
        }

        const BoxDecoration t = GlassTheme::tintedGlassDecoration(argb(Palette::pink), 12);
        QCOMPARE(t.color.alpha(), 38);
        QCOMPARE(t.borderColor.alpha(), 77);
        QVERIFY(t.shadows.isEmpty());
        const BoxDecoration b = GlassTheme::badgeGlassDecoration(argb(Palette::amber));
        QCOMPARE(rgba(b.color), 0x28FFB800u);
        QCOMPARE(rgba(b.borderColor), 0x50FFB800u);
        QCOMPARE(b.radius, 8.0);

        QCOMPARE(GlassTheme::shadow(true), (BoxShadow{argb(0x73000000), {0, 24}, 50, 0}));
        QCOMPARE(GlassTheme::shadow(false), (BoxShadow{argb(0x1F14142D), {0, 18}, 40, 0}));
        QCOMPARE(Brand::shadow(), GlassTheme::shadow(AppColors::isDarkUi()));
    }

    void filters()
    {
        BrightnessScope dark(Brightness::Dark);
        QCOMPARE(GlassTheme::blurFilter(), (BackdropFilter{20, 1.55}));
        QCOMPARE(Brand::blur(), (BackdropFilter{24, 1.55}));
        QCOMPARE(Brand::blurSm(), (BackdropFilter{12, 1.55}));
        AppColors::setUiBrightness(Brightness::Light);
        QCOMPARE(GlassTheme::blurFilter(), (BackdropFilter{20, 1.5}));
        QCOMPARE(Brand::blur(), (BackdropFilter{22, 1.5}));
        QCOMPARE(Brand::blurSm(), (BackdropFilter{12, 1.5}));
        QCOMPARE(Brand::glass().radius, 999.0);
        QCOMPARE(Brand::glass().gradient->colors[1], argb(0x8CFFFFFF));
    }

    void topEdgePainter()
    {
        QCOMPARE(GlassTopEdgePainter::effectiveRadius(24, QSizeF(80, 20)), 9.0);
        QCOMPARE(GlassTopEdgePainter::effectiveRadius(0, QSizeF(80, 20)), 0.0);
        QCOMPARE(GlassTopEdgePainter::effectiveRadius(12, QSizeF(80, 60)), 11.0);

        const QColor clear = argb(Palette::transparent);
        const QColor white = argb(Palette::white);
        QVERIFY(GlassTopEdgePainter({10, clear, white, true}).path({80, 40}).isEmpty());
        QVERIFY(!GlassTopEdgePainter({10, clear, white, false}).path({80, 40}).isEmpty());
        QVERIFY(GlassTopEdgePainter({10, clear, clear, false}).path({80, 40}).isEmpty());
        QVERIFY(GlassTopEdgePainter({10, white, clear, false}).shouldRepaint({10, white, clear, true}));
        QVERIFY(!GlassTopEdgePainter({10, white, clear, false}).shouldRepaint({10, white, clear, false}));

        auto render = [](const GlassTopEdgePainter &painter) {
            QImage img(80, 40, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
            QPainter p(&img);
            painter.paint(p, img.size());
            return img;
        };
        const QImage topOnly = render({10, white, white, true});
        QVERIFY(qAlpha(topOnly.pixel(40, 1)) > 100); // along the top
        QCOMPARE(qAlpha(topOnly.pixel(40, 38)), 0);  // nothing at the bottom
        QCOMPARE(qAlpha(topOnly.pixel(1, 25)), 0);   // stops where the corner meets the side
        const QImage outline = render({10, white, argb(0xFF0000FF), false});
        QVERIFY(qAlpha(outline.pixel(40, 38)) > 100);
        QVERIFY(qBlue(outline.pixel(40, 38)) > qRed(outline.pixel(40, 38)));
        QVERIFY(qAlpha(outline.pixel(1, 20)) > 50);
    }

    void spectrumBorder()
    {
        QImage img(100, 60, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            SpectrumBorderPainter{}.paint(p, img.size());
        }
        const QRgb nearLime = img.pixel(30, 1);
        const QRgb nearLilac = img.pixel(70, 58);
        QVERIFY(qAlpha(nearLime) > 100 && qGreen(nearLime) > qBlue(nearLime));
        QVERIFY(qAlpha(nearLilac) > 100 && qBlue(nearLilac) > qGreen(nearLilac));
        QCOMPARE(qAlpha(img.pixel(50, 30)), 0); // only the outline
    }

    void brandBedGlows()
    {
        QCOMPARE(rgba(BrandBed::limeGlow(false).colors[0]), 0x4DC6FF3Du);
        QCOMPARE(rgba(BrandBed::pinkGlow(false).colors[0]), 0x42FF3DA6u);
        QCOMPARE(rgba(BrandBed::limeGlow(true).colors[0]), 0x26C6FF3Du);
        QCOMPARE(rgba(BrandBed::pinkGlow(true).colors[0]), 0x29FF3DA6u);
        QCOMPARE(BrandBed::limeGlow(true).center, QPointF(-0.7, -0.95));
        QCOMPARE(BrandBed::pinkGlow(true).center, QPointF(0.9, 0.95));

        QImage page(200, 400, QImage::Format_ARGB32);
        QPainter p(&page);
        paintPageBackground(p, QRectF(page.rect()), true);
        p.end();
        const QRgb topLeft = page.pixel(5, 5);
        const QRgb bottomRight = page.pixel(195, 395);
        QVERIFY(qGreen(topLeft) > qRed(topLeft));         // lime glow top-left
        QVERIFY(qRed(bottomRight) > qGreen(bottomRight)); // pink glow bottom-right
    }

    // The glows are filled only where they show, with the pixels of filling the whole page: on
    // a tall page (a long list) and on a wide one, in both brightnesses.
    void brandBedOnlyWhereItShows_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("isDark");
        QTest::newRow("tall, dark") << QSize(300, 2400) << true;
        QTest::newRow("tall, light") << QSize(300, 2400) << false;
        QTest::newRow("wide, dark") << QSize(1600, 240) << true;
    }
    void brandBedOnlyWhereItShows()
    {
        QFETCH(QSize, size);
        QFETCH(bool, isDark);
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        QImage everywhere = drawn;
        const QRectF box(QPointF(0, 0), QSizeF(size));
        {
            QPainter p(&drawn);
            BrandBed::paint(p, box, isDark);
        }
        {
            QPainter p(&everywhere);
            p.fillRect(box, BrandBed::limeGlow(isDark).toGradient(box));
            p.fillRect(box, BrandBed::pinkGlow(isDark).toGradient(box));
        }
        // A gradient is worked out along each line from where its fill starts: a fill starting
        // further along may round a level differently.
        int worst = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = everywhere.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 1, qPrintable(QString::number(worst)));
    }

    void gradients()
    {
        QCOMPARE(GlassTheme::topGradient().colors.size(), 6);
        QCOMPARE(GlassTheme::topGradient().colors[0].alpha(), 35);
        QCOMPARE(GlassTheme::bottomGradient().colors[0].alpha(), 38);
        QCOMPARE(GlassTheme::bottomGradient().begin, QPointF(0, 1));
        QCOMPARE(GlassTheme::topGradient().stops, (QList<double>{0, 0.15, 0.35, 0.55, 0.75, 1}));
        QCOMPARE(rgba(GlassTheme::backgroundGradient(true).colors[0]), 0xFF111114u);
        QCOMPARE(rgba(GlassTheme::backgroundGradient(false).colors[2]), 0xFFECEDE7u);

        // Light pages are shaded at the top and bottom bands only; dark pages not at all.
        auto render = [](bool isDark, bool full) {
            QImage img(100, 800, QImage::Format_ARGB32);
            QPainter p(&img);
            if (full) {
                paintPageBackground(p, QRectF(img.rect()), isDark);
            } else {
                p.fillRect(img.rect(), pageBaseColor(isDark));
                BrandBed::paint(p, QRectF(img.rect()), isDark);
            }
            return img;
        };
        const QImage lightPage = render(false, true), lightBed = render(false, false);
        QVERIFY(qGreen(lightPage.pixel(50, 0)) < qGreen(lightBed.pixel(50, 0)));
        QVERIFY(qGreen(lightPage.pixel(50, 799)) < qGreen(lightBed.pixel(50, 799)));
        QCOMPARE(lightPage.pixel(50, 400), lightBed.pixel(50, 400));
        QCOMPARE(lightPage.pixel(50, 400), argb(Palette::lightBackground2).rgba());
        QCOMPARE(render(true, true), render(true, false));
    }
};

QTEST_MAIN(TestThemeTokens)
#include "tst_theme_tokens.moc"
