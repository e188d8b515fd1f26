#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/icon_boxes.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::app;

namespace {

// Two tones as the icon set draws them: a full-strength disc and a half-opacity bar, both in the
// fill colour black (anti-aliased edges give partial coverage).
const char *kTwoTone =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
    R"(<circle cx="8" cy="12" r="6.3" fill="#000000"/>)"
    R"(<path fill="#000000" d="M16 2h5v20h-5z" opacity=".5"/></svg>)";
// Something that must never be reachable through an icon name.
const char *kSecret = R"(<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">)"
                      R"(<rect width="24" height="24" fill="#000000"/></svg>)";

void writeFile(const QString &path, const char *content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The drawing itself, untinted, as straight ARGB.
QImage reference(const QString &path, int pixels)
{
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The widget drawn alone on a transparent image (no window background).
QImage snapshot(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

int countAlpha(const QImage &image, int lo, int hi)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            n += a >= lo && a <= hi;
        }
    return n;
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

    QTemporaryDir m_assets;

    QString iconPath(const QString &name) const
    {
        return m_assets.filePath(QStringLiteral("icons/%1.svg").arg(name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_assets.isValid());
        QVERIFY(QDir(m_assets.path()).mkpath(QStringLiteral("icons")));
        writeFile(iconPath(QStringLiteral("two_tone")), kTwoTone);
        writeFile(m_assets.filePath(QStringLiteral("secret.svg")), kSecret);
        writeFile(m_assets.filePath(QStringLiteral("icons/Upper.svg")), kSecret);
    }
    void init()
    {
        IconSet::setAssetsPath(m_assets.path());
        IconSet::clearCache();
        AppColors::setUiBrightness(Brightness::Dark);
    }

    void tintKeepsCoverageAndTakesTheColour_data()
    {
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<qreal>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("lime, 22 px") << QColor::fromRgba(0xFFC6FF3D) << qreal(22) << qreal(1);
        QTest::newRow("red, 24 px, ratio 2") << QColor(Qt::red) << qreal(24) << qreal(2);
        QTest::newRow("white, 15 px, ratio 1.5") << QColor(Qt::white) << qreal(15) << qreal(1.5);
        QTest::newRow("near black, 48 px") << QColor::fromRgba(0xFF08080A) << qreal(48) << qreal(1);
    }
    void tintKeepsCoverageAndTakesTheColour()
    {
        QFETCH(QColor, tint);
        QFETCH(qreal, size);
        QFETCH(qreal, ratio);
        const QImage tinted = IconSet::image(QStringLiteral("two_tone"), size, tint, ratio);
        const int pixels = qCeil(size * ratio);
        QCOMPARE(tinted.size(), QSize(pixels, pixels));
        QCOMPARE(tinted.devicePixelRatio(), ratio);

        const QImage original = reference(iconPath(QStringLiteral("two_tone")), pixels);
        // The test means something only with partial coverage in the drawing.
        QVERIFY(countAlpha(original, 1, 254) > 0);
        QVERIFY(countAlpha(original, 255, 255) > 0);
        const QImage straight = tinted.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < pixels; ++y) {
            for (int x = 0; x < pixels; ++x) {
                const QRgb got = straight.pixel(x, y);
                QCOMPARE(qAlpha(got), qAlpha(original.pixel(x, y)));
                if (qAlpha(got) > 0)
                    QCOMPARE(got & 0x00FFFFFFu, tint.rgb() & 0x00FFFFFFu);
            }
        }
    }

    void secondToneKeepsItsOpacity()
    {
        const QColor tint = QColor::fromRgba(0xFF53D2D8);
        const QImage image = IconSet::image(QStringLiteral("two_tone"), 24, tint);
        // Inside the disc: full strength; inside the bar: half.
        QCOMPARE(qAlpha(image.pixel(8, 12)), 255);
        QVERIFY(qAbs(qAlpha(image.pixel(18, 12)) - 128) <= 1);
        QCOMPARE(QColor(image.pixel(18, 12)).rgb() & 0xFFFFFF, tint.rgb() & 0xFFFFFF);
        QCOMPARE(qAlpha(image.pixel(12, 2)), 0);

        // A translucent tint scales both tones.
        QColor faint = tint;
        faint.setAlpha(128);
        const QImage halved = IconSet::image(QStringLiteral("two_tone"), 24, faint);
        QCOMPARE(qAlpha(halved.pixel(8, 12)), 128);
        QVERIFY(qAbs(qAlpha(halved.pixel(18, 12)) - 64) <= 1);
    }

    void missingDrawingFallsBackWithOneWarning()
    {
        const QRegularExpression warning(QStringLiteral("icon \"not_drawn\" has no drawing"));
        QTest::ignoreMessage(QtWarningMsg, warning);
        const QColor tint(Qt::green);
        const QImage standIn = IconSet::image(QStringLiteral("not_drawn"), 24, tint);
        QCOMPARE(standIn.size(), QSize(24, 24));
        QVERIFY(countAlpha(standIn, 1, 255) > 0);
        QCOMPARE(qAlpha(standIn.pixel(12, 12)), 0); // an outline, not a block
        QCOMPARE(QColor(standIn.pixel(5, 12)).rgb() & 0xFFFFFF, tint.rgb() & 0xFFFFFF);

        // The same name again, at another size and as a pixmap: no second warning.
        QTest::failOnWarning(warning);
        QVERIFY(!IconSet::image(QStringLiteral("not_drawn"), 40, tint).isNull());
        QVERIFY(!IconSet::pixmap(QStringLiteral("not_drawn"), 16, Qt::red).isNull());
    }

    void namesOutsideTheSetAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent folder") << "../secret";
        QTest::newRow("folder") << "icons/two_tone";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("capitals") << "Upper";
        QTest::newRow("dot") << "two_tone.svg";
        QTest::newRow("dash") << "alt-arrow-left";
        QTest::newRow("space") << "two tone";
        QTest::newRow("non-ASCII letter") << QStringLiteral("caf\u00e9");
        QTest::newRow("empty") << "";
    }
    void namesOutsideTheSetAreRefused()
    {
        QFETCH(QString, name);
        QVERIFY(!IconSet::isValidName(name));
        QVERIFY(IconSet::filePath(name).isEmpty());
        QVERIFY(!IconSet::hasIcon(name));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not a valid icon name")));
        const QImage refused = IconSet::image(name, 24, Qt::black);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no drawing")));
        const QImage standIn = IconSet::image(QStringLiteral("absent_icon"), 24, Qt::black);
        QCOMPARE(refused, standIn);
    }

    void validNamesResolveInsideTheIconsFolder()
    {
        QVERIFY(IconSet::isValidName(QStringLiteral("shield_check")));
        QVERIFY(IconSet::isValidName(QStringLiteral("chat_square_2")));
        QCOMPARE(IconSet::filePath(QStringLiteral("shield_check")),
                 QDir(m_assets.path()).filePath(QStringLiteral("icons/shield_check.svg")));
        QVERIFY(IconSet::hasIcon(QStringLiteral("two_tone")));
    }

    void cacheReturnsTheSamePixmapPerKey()
    {
        const QColor lime = QColor::fromRgba(0xFFC6FF3D);
        const QPixmap first = IconSet::pixmap(QStringLiteral("two_tone"), 22, lime, 2);
        const QPixmap again = IconSet::pixmap(QStringLiteral("two_tone"), 22, lime, 2);
        QVERIFY(!first.isNull());
        QCOMPARE(again.cacheKey(), first.cacheKey());
        QCOMPARE(first.devicePixelRatio(), 2.0);
        QCOMPARE(first.deviceIndependentSize(), QSizeF(22, 22));

        // Any part of the key makes another rendering.
        QVERIFY(IconSet::pixmap(QStringLiteral("two_tone"), 22, Qt::red, 2).cacheKey() != first.cacheKey());
        QVERIFY(IconSet::pixmap(QStringLiteral("two_tone"), 20, lime, 2).cacheKey() != first.cacheKey());
        QVERIFY(IconSet::pixmap(QStringLiteral("two_tone"), 22, lime, 1).cacheKey() != first.cacheKey());

        // A new asset folder forgets everything.
        QTemporaryDir other;
        IconSet::setAssetsPath(other.path());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("two_tone.*no drawing")));
        QVERIFY(IconSet::pixmap(QStringLiteral("two_tone"), 22, lime, 2).cacheKey() != first.cacheKey());
    }

    void duotoneIconDrawsInItsColour()
    {
        const QColor pink = QColor::fromRgba(0xFFFF3DA6);
        DuotoneIcon icon(QStringLiteral("two_tone"), 24, pink);
        QCOMPARE(icon.size(), QSize(24, 24));
        QCOMPARE(icon.sizeHint(), QSize(24, 24));
        QCOMPARE(icon.effectiveColor(), pink);
        const QImage shot = snapshot(icon);
        QCOMPARE(QColor(shot.pixel(8, 12)).rgb(), pink.rgb());

        // Without a colour: the theme's icon colour, else its ink; never invalid.
        icon.setColor(std::nullopt);
        QVERIFY(icon.effectiveColor().isValid());
        QVERIFY(icon.effectiveColor() != pink);
    }

    // The drawings the build generates from the icon set (when it was fetched) keep both tones.
    void generatedDrawingsRenderInTwoTones()
    {
        const QString assets = qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/data/kavandor_assets");
        if (qEnvironmentVariableIsEmpty("KAV_BIN_DIR") ||
            !QFile::exists(assets + QStringLiteral("/icons/sun.svg")))
            QSKIP("no generated icon drawings in this build");
        IconSet::setAssetsPath(assets);
        for (const char *name : {"alt_arrow_left", "shield_keyhole", "magic_stick", "info_circle"}) {
            QVERIFY2(IconSet::hasIcon(QLatin1String(name)), name);
            const QImage image = IconSet::image(QLatin1String(name), 48, Qt::white);
            QVERIFY2(countAlpha(image, 250, 255) > 20, name); // the strong tone
            QVERIFY2(countAlpha(image, 120, 135) > 20, name); // the faint tone at half opacity
        }
    }

    void iconTilesUseTheGlyphInk_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::newRow("dark interface") << int(Brightness::Dark);
        QTest::newRow("light interface") << int(Brightness::Light);
    }
    void iconTilesUseTheGlyphInk()
    {
        QFETCH(int, brightness);
        AppColors::setUiBrightness(static_cast<Brightness>(brightness));
        const QColor lime = QColor::fromRgba(0xFFC6FF3D);
        const QColor ink = AppColors::glyphInk(lime);

        GlassSvgIconBox svgBox(QStringLiteral("two_tone"), lime, 40, 20);
        QCOMPARE(svgBox.size(), QSize(40, 40));
        QCOMPARE(svgBox.glyphColor(), ink);
        const QImage svgShot = snapshot(svgBox);
        // Glyph: the disc of the drawing (20 px glyph centred in 40: disc centre at 10 + 20 * 8 / 24).
        QCOMPARE(QColor(svgShot.pixel(17, 20)).rgb(), ink.rgb());
        // Tile: the colour at alpha 30 inside; on the edge the alpha-60 border lies over the fill.
        QCOMPARE(qAlpha(svgShot.pixel(3, 30)), 30);
        QVERIFY(qAbs(qAlpha(svgShot.pixel(0, 20)) - (60 + 30 * 195 / 255)) <= 1);

        GlassDuotoneIconBox duoBox(QStringLiteral("two_tone"), lime, 48, 24);
        QCOMPARE(duoBox.size(), QSize(48, 48));
        QVERIFY(duoBox.icon());
        QCOMPARE(duoBox.icon()->effectiveColor(), ink);
        QCOMPARE(duoBox.icon()->size(), QSize(24, 24));
        QCOMPARE(duoBox.icon()->geometry().center(), duoBox.rect().center());

        // The tile's fill is the colour at alpha 30 of 255.
        const QImage duoShot = snapshot(duoBox);
        QCOMPARE(qAlpha(duoShot.pixel(3, 24)), 30);
    }

    // A brand colour too dark for the dark interface (a deep aubergine) is drawn as it is on a light
    // tile there; in the light interface its tile is the usual tint. A bright colour never gets one.
    void darkBrandColoursGetALightTile_data() { iconTilesUseTheGlyphInk_data(); }
    void darkBrandColoursGetALightTile()
    {
        QFETCH(int, brightness);
        const bool dark = static_cast<Brightness>(brightness) == Brightness::Dark;
        AppColors::setUiBrightness(static_cast<Brightness>(brightness));
        const QColor aubergine = QColor::fromRgba(0xFF4A154B);
        GlassSvgIconBox box(QStringLiteral("two_tone"), aubergine, 40, 20);
        QCOMPARE(box.hasLightTile(), dark);
        const QImage shot = snapshot(box);
        if (dark) {
            QCOMPARE(box.glyphColor(), aubergine);
            QCOMPARE(QColor(shot.pixel(3, 30)).rgb(), QColor::fromRgba(Palette::nearWhite).rgb());
            QVERIFY(AppColors::contrastRatio(aubergine, QColor::fromRgba(Palette::nearWhite)) >=
                    AppColors::kMinMarkContrast);
            QCOMPARE(QColor(shot.pixel(17, 20)).rgb(), aubergine.rgb());
        } else {
            QCOMPARE(box.glyphColor(), AppColors::glyphInk(aubergine));
            QCOMPARE(qAlpha(shot.pixel(3, 30)), 30);
        }
        GlassSvgIconBox lime(QStringLiteral("two_tone"), QColor::fromRgba(0xFFC6FF3D), 40, 20);
        QVERIFY(!lime.hasLightTile());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
