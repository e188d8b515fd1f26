// Drop shadows: a rounded rectangle's shadow drawn from its nine-patch matches the shadow of the
// whole shape, and what the shadow cache keeps does not grow with the size of the box.
#include "presentation/theme/decoration.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/theme/image_filters.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace kav::app;

namespace {

QImage canvas(const QSize &size, qreal dpr)
{
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    return image;
}

int largestDifference(const QImage &a, const QImage &b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst =
                std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
        }
    }
    return worst;
}

} // namespace

class TestShadows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { clearShadowCache(); }

    void ninePatchMatchesWholeShape_data()
    {
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<double>("radius");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("dpr");
        QTest::newRow("card, dark") << QSizeF(420, 260) << 24.0 << true << qreal(1);
        QTest::newRow("card, light") << QSizeF(420, 260) << 24.0 << false << qreal(1);
        QTest::newRow("pill, light, 2x") << QSizeF(600, 330) << 38.0 << false << qreal(2);
        QTest::newRow("square corners") << QSizeF(500, 400) << 0.0 << true << qreal(1);
        QTest::newRow("radius past half the side") << QSizeF(400, 300) << 400.0 << false << qreal(1);
        QTest::newRow("small: whole shape") << QSizeF(90, 60) << 16.0 << true << qreal(1);
        // One side too short for a middle: only the other is stretched.
        QTest::newRow("wide bar") << QSizeF(700, 44) << 22.0 << false << qreal(1);
        QTest::newRow("wide bar, 2x") << QSizeF(700, 44) << 22.0 << true << qreal(2);
        QTest::newRow("tall strip") << QSizeF(56, 500) << 16.0 << true << qreal(1);
        // Edges that end between pixels.
        QTest::newRow("fractional size") << QSizeF(421.5, 259.25) << 24.0 << false << qreal(1);
        QTest::newRow("fractional size, 1.5x") << QSizeF(421.5, 259.25) << 24.0 << true << qreal(1.5);
    }

    void ninePatchMatchesWholeShape()
    {
        QFETCH(QSizeF, box);
        QFETCH(double, radius);
        QFETCH(bool, dark);
        QFETCH(qreal, dpr);
        const BoxShadow shadow = GlassTheme::shadow(dark);
        const QRectF where(QPointF(140, 120), box);
        const QSize size = (box + QSizeF(280, 300)).toSize();

        QImage patched = canvas(size, dpr);
        {
            QPainter p(&patched);
            paintBoxShadow(p, where, BoxDecoration::Shape::Rectangle, radius, shadow);
        }
        QImage whole = canvas(size, dpr);
        {
            QPainter p(&whole);
            BoxDecoration d;
            d.radius = radius;
            paintShadow(p, decorationPath(where, d), shadow);
        }
        QVERIFY(patched != canvas(size, dpr)); // something was drawn
        QVERIFY2(largestDifference(patched, whole) <= 2,
                 qPrintable(QString::number(largestDifference(patched, whole))));
    }

    // Under a scaling painter (a pressed control shrinks while it paints) the patches still meet the
    // whole shape.
    void ninePatchUnderAScaledPainter()
    {
        const BoxShadow shadow = GlassTheme::shadow(false);
        const QRectF where(QPointF(140, 120), QSizeF(420, 260));
        const QSize size(700, 560);
        const auto paint = [&](bool patched) {
            QImage image = canvas(size, 1);
            QPainter p(&image);
            p.translate(350, 280);
            p.scale(0.9, 0.9);
            p.translate(-350, -280);
            if (patched) {
                paintBoxShadow(p, where, BoxDecoration::Shape::Rectangle, 24, shadow);
            } else {
                BoxDecoration d;
                d.radius = 24;
                paintShadow(p, decorationPath(where, d), shadow);
            }
            return image;
        };
        const QImage patched = paint(true);
        const QImage whole = paint(false);
        QVERIFY2(largestDifference(patched, whole) <= 2,
                 qPrintable(QString::number(largestDifference(patched, whole))));
    }

    // The mask of a wide blur is worked out at a reduced size; the result still matches a full-size
    // Gaussian of the shape in the shadow's colour.
    void matchesFullSizeBlur_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<QRgb>("color"); // 0: the theme's shadow colour
        QTest::newRow("dark") << true << qreal(1) << QRgb(0);
        QTest::newRow("light") << false << qreal(1) << QRgb(0);
        QTest::newRow("light 2x") << false << qreal(2) << QRgb(0);
        QTest::newRow("coloured glow") << false << qreal(1) << QRgb(0x46C6FF3D);
    }

    void matchesFullSizeBlur()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, dpr);
        QFETCH(QRgb, color);
        BoxShadow shadow = GlassTheme::shadow(dark);
        if (color)
            shadow.color = QColor::fromRgba(color);
        const QRectF where(100, 100, 200, 120);
        BoxDecoration d;
        d.radius = 24;
        const QPainterPath shape = decorationPath(where, d);

        QImage reference(QSize(400, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
        reference.fill(Qt::transparent);
        {
            QPainter p(&reference);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(dpr, dpr);
            p.translate(shadow.offset);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow.color);
            p.drawPath(shape);
        }
        gaussianBlur(reference, shadow.sigma() * dpr);

        QImage drawn(QSize(400, 420) * dpr, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(dpr);
        drawn.fill(Qt::transparent);
        {
            QPainter p(&drawn);
            paintShadow(p, shape, shadow);
        }
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = reference.pixel(x, y);
                worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        }
        QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    }

    // The one-channel blur gives exactly the alpha of the four-channel one, also where the window is
    // wider than the image and every read is clamped at its edges.
    void alphaBlurMatchesColourBlur_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("sigma");
        QTest::newRow("one pixel") << QSize(1, 1) << 3.0;
        QTest::newRow("one row") << QSize(57, 1) << 4.0;
        QTest::newRow("one column") << QSize(1, 57) << 4.0;
        QTest::newRow("narrower than the window") << QSize(5, 90) << 9.0;
        QTest::newRow("small sigma") << QSize(64, 48) << 0.8;
        QTest::newRow("odd size, wide blur") << QSize(151, 97) << 24.0;
    }
    void alphaBlurMatchesColourBlur()
    {
        QFETCH(QSize, size);
        QFETCH(double, sigma);
        QImage mask(size, QImage::Format_Alpha8);
        QImage colour(size, QImage::Format_ARGB32_Premultiplied);
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                // Flat runs and hard steps, as a drawn shape has.
                const int a = (seed >> 24) < 96 ? 0 : ((seed >> 24) < 192 ? 255 : int(seed >> 24));
                mask.scanLine(y)[x] = uchar(a);
                colour.setPixel(x, y, qRgba(0, 0, 0, a));
            }
        }
        gaussianBlurAlpha(mask, sigma);
        gaussianBlur(colour, sigma);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(int(mask.constScanLine(y)[x]), qAlpha(colour.pixel(x, y)));
        }
    }

    void cacheKeepsOneSmallMaskPerCornerAndBlur()
    {
        const BoxShadow shadow = GlassTheme::shadow(true);
        QImage target = canvas(QSize(2000, 1200), 1);
        QPainter p(&target);
        paintBoxShadow(p, QRectF(100, 100, 400, 300), BoxDecoration::Shape::Rectangle, 24, shadow);
        const qint64 one = shadowCacheBytes();
        QVERIFY(one > 0);
        // Larger boxes of the same corners and colours of any kind reuse it.
        paintBoxShadow(p, QRectF(100, 100, 1700, 900), BoxDecoration::Shape::Rectangle, 24, shadow);
        BoxShadow tinted = shadow;
        tinted.color = QColor::fromRgba(0x80C6FF3D);
        paintBoxShadow(p, QRectF(50, 50, 900, 500), BoxDecoration::Shape::Rectangle, 24, tinted);
        QCOMPARE(shadowCacheBytes(), one);
        // One byte a pixel, well under the full-size four-channel image of the large box.
        QVERIFY(one < (1700 + 200) * (900 + 200) * 4 / 20);

        // A bar too low for a middle row keeps one mask for any width.
        paintBoxShadow(p, QRectF(100, 100, 600, 44), BoxDecoration::Shape::Rectangle, 22, shadow);
        const qint64 bar = shadowCacheBytes() - one;
        QVERIFY(bar > 0);
        paintBoxShadow(p, QRectF(100, 300, 1800, 44), BoxDecoration::Shape::Rectangle, 22, shadow);
        QCOMPARE(shadowCacheBytes() - one, bar);

        // A wide blur is kept at a fraction of its size in each direction (this one, a third).
        clearShadowCache();
        QVERIFY(shadow.sigma() >= 18);
        BoxDecoration circle;
        circle.shape = BoxDecoration::Shape::Circle;
        paintShadow(p, decorationPath(QRectF(100, 100, 600, 600), circle), shadow);
        const qint64 side = 600 + 2 * qint64(std::ceil(3 * shadow.sigma()) + 1);
        QVERIFY2(shadowCacheBytes() * 8 < side * side, qPrintable(QString::number(shadowCacheBytes())));
    }
};

QTEST_MAIN(TestShadows)
#include "tst_shadows.moc"
