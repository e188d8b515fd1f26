#include "presentation/theme/decoration.h"

#include "presentation/theme/image_filters.h"

#include <QCache>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kav::app {
namespace {

void setStops(QGradient &gradient, const QList<QColor> &colors, const QList<double> &stops)
{
    const qsizetype n = colors.size();
    for (qsizetype i = 0; i < n; ++i) {
        const double at = stops.size() == n ? stops[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), colors[i]);
    }
    gradient.setSpread(QGradient::PadSpread);
}

bool visible(const QColor &c)
{
    return c.isValid() && c.alpha() > 0;
}

double clampedRadius(const QRectF &box, double radius)
{
    return std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2.0);
}

} // namespace

QPointF alignmentPoint(const QRectF &box, const QPointF &a)
{
    return {box.center().x() + a.x() * box.width() / 2.0, box.center().y() + a.y() * box.height() / 2.0};
}

QLinearGradient LinearGradientLook::toGradient(const QRectF &box) const
{
    QLinearGradient g(alignmentPoint(box, begin), alignmentPoint(box, end));
    setStops(g, colors, stops);
    return g;
}

QRadialGradient RadialGradientLook::toGradient(const QRectF &box) const
{
    QRadialGradient g(alignmentPoint(box, center), radius * std::min(box.width(), box.height()));
    setStops(g, colors, stops);
    return g;
}

QPainterPath decorationPath(const QRectF &box, const BoxDecoration &d)
{
    QPainterPath path;
    if (d.shape == BoxDecoration::Shape::Circle) {
        const double r = std::min(box.width(), box.height()) / 2.0;
        path.addEllipse(box.center(), r, r);
    } else {
        const double r = clampedRadius(box, d.radius);
        path.addRoundedRect(box, r, r);
    }
    return path;
}

namespace {

// Every blurred shape, alpha only, by key; the cost is the bytes of the mask.
QCache<QString, QImage> &shadowMasks()
{
    static QCache<QString, QImage> masks(2 * 1024 * 1024);
    return masks;
}

double shadowMargin(const BoxShadow &shadow)
{
    return std::ceil(shadow.sigma() * 3.0 + std::max(0.0, shadow.spreadRadius)) + 1.0;
}

// The mask of `shape` (logical coordinates, drawn `margin` in from the image's top-left corner of
// `logical` size), blurred for `shadow`. Coverage 255 is the shadow's full colour. A wide blur leaves
// no detail finer than a few pixels, so its mask is drawn, blurred and kept at up to a quarter of the
// size in each direction (a sixteenth of the work and the memory): its pixel ratio is then `dpr`
// over that factor, and painting scales it up smoothly.
QImage shadowMask(const QString &key, const QPainterPath &shape, const QSize &logical, double margin,
                  const BoxShadow &shadow, qreal dpr)
{
    if (const QImage *cached = shadowMasks().object(key))
        return *cached;
    const double sigma = shadow.sigma() * dpr;
    const int reduce = std::clamp(int(sigma / 6.0), 1, 4);
    const QSize full = logical * dpr;
    const QSize small((full.width() + reduce - 1) / reduce, (full.height() + reduce - 1) / reduce);
    QImage mask(small, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(dpr / reduce, dpr / reduce);
        p.translate(margin, margin);
        p.setPen(shadow.spreadRadius > 0 ? QPen(Qt::black, 2 * shadow.spreadRadius) : Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPath(shape);
    }
    gaussianBlurAlpha(mask, sigma / reduce);
    mask.setDevicePixelRatio(dpr / reduce);
    shadowMasks().insert(key, new QImage(mask), int(std::min<qsizetype>(mask.sizeInBytes(), INT_MAX)));
    return mask;
}

// The mask in `color`, ready to draw. Read through a colour table once and kept in a second, small
// cache: drawing the one-byte mask directly would convert all of it at every paint.
QCache<QString, QImage> &tintedImages()
{
    static QCache<QString, QImage> images(4 * 1024 * 1024);
    return images;
}

QImage tinted(const QString &key, const QImage &mask, const QColor &color)
{
    QCache<QString, QImage> &images = tintedImages();
    const QString tintKey = key + QStringLiteral("@%1").arg(color.rgba(), 8, 16, QLatin1Char('0'));
    if (const QImage *cached = images.object(tintKey))
        return *cached;
    QImage view(mask.constBits(), mask.width(), mask.height(), mask.bytesPerLine(), QImage::Format_Indexed8);
    QList<QRgb> table(256);
    const QRgb rgb = color.rgb();
    for (int i = 0; i < 256; ++i)
        table[i] =
            qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), (i * color.alpha() + 127) / 255); // not premultiplied
    view.setColorTable(table);
    QImage image = view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(mask.devicePixelRatio());
    images.insert(tintKey, new QImage(image), int(std::min<qsizetype>(image.sizeInBytes(), INT_MAX)));
    return image;
}

// A reduced tinted mask brought up to the device's pixels once, so that the corners and sides of a
// nine-patch are drawn pixel for pixel instead of being filtered up at every paint (filtering is
// several times the work of a plain blend, and shadows lie under every card). Kept in the tint cache.
QImage atDevicePixels(const QString &key, const QImage &image, qreal dpr)
{
    if (qFuzzyCompare(image.devicePixelRatio(), dpr))
        return image;
    QCache<QString, QImage> &images = tintedImages();
    const QString fullKey = key + QStringLiteral("@%1:full").arg(image.cacheKey());
    if (const QImage *cached = images.object(fullKey))
        return *cached;
    // Every reduced pixel covers the same device pixels it would be scaled up to when painted.
    const QSizeF size = QSizeF(image.size()) * (dpr / image.devicePixelRatio());
    QImage full(QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))),
                QImage::Format_ARGB32_Premultiplied);
    full.fill(Qt::transparent);
    {
        QPainter p(&full);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), size), image, QRectF(image.rect()));
    }
    full.setDevicePixelRatio(dpr);
    images.insert(fullKey, new QImage(full), int(std::min<qsizetype>(full.sizeInBytes(), INT_MAX)));
    return full;
}

// One line of a tinted shadow image, across an edge that is stretched along its length: `from` (in
// the image's pixels) drawn smoothly into `pixels` device pixels, as the stretched edge would show it
// at every point of its length. Kept in a small cache by the tinted image and the slice.
QImage edgeLine(const QImage &image, const QRectF &from, const QSize &pixels, qreal dpr)
{
    static QCache<QString, QImage> lines(256 * 1024);
    const QString key = QStringLiteral("%1:%2,%3,%4,%5:%6x%7")
                            .arg(image.cacheKey())
                            .arg(from.x())
                            .arg(from.y())
                            .arg(from.width())
                            .arg(from.height())
                            .arg(pixels.width())
                            .arg(pixels.height());
    if (const QImage *cached = lines.object(key))
        return *cached;
    QImage line(pixels, QImage::Format_ARGB32_Premultiplied);
    line.fill(Qt::transparent);
    {
        QPainter p(&line);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels)), image, from);
    }
    line.setDevicePixelRatio(dpr);
    lines.insert(key, new QImage(line), int(std::min<qsizetype>(line.sizeInBytes(), INT_MAX)));
    return line;
}

QString maskKey(const char *kind, const BoxShadow &shadow, qreal dpr)
{
    return QStringLiteral("%1:%2:%3:%4")
        .arg(QLatin1String(kind))
        .arg(shadow.sigma())
        .arg(shadow.spreadRadius)
        .arg(dpr);
}

} // namespace

qint64 shadowCacheBytes()
{
    return shadowMasks().totalCost();
}

void clearShadowCache()
{
    shadowMasks().clear();
}

void paintShadow(QPainter &painter, const QPainterPath &shape, const BoxShadow &shadow)
{
    if (!visible(shadow.color))
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double margin = shadowMargin(shadow);
    const QRectF bounds = shape.boundingRect();
    const QSize logical(int(std::ceil(bounds.width() + 2 * margin)),
                        int(std::ceil(bounds.height() + 2 * margin)));
    if (logical.isEmpty())
        return;

    // Shadows of equal shapes look alike: one mask per shape, blur and pixel ratio.
    QString key =
        maskKey("path", shadow, dpr) + QStringLiteral(":%1x%2").arg(bounds.width()).arg(bounds.height());
    for (int i = 0; i < shape.elementCount(); ++i) {
        const auto e = shape.elementAt(i);
        key += QStringLiteral(":%1,%2").arg(e.x - bounds.x()).arg(e.y - bounds.y());
    }
    const QImage mask = shadowMask(key, shape.translated(-bounds.topLeft()), logical, margin, shadow, dpr);
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Placed by its logical size: a reduced mask is scaled up on the way.
    const QImage image = tinted(key, mask, shadow.color);
    painter.drawImage(QRectF(QPointF(bounds.x() - margin, bounds.y() - margin) + shadow.offset,
                             QSizeF(image.size()) / image.devicePixelRatio()),
                      image, QRectF(image.rect()));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void paintBoxShadow(QPainter &painter, const QRectF &box, BoxDecoration::Shape shape, double radius,
                    const BoxShadow &shadow)
{
    if (!visible(shadow.color) || box.isEmpty())
        return;
    BoxDecoration d;
    d.shape = shape;
    d.radius = radius;
    if (shape != BoxDecoration::Shape::Rectangle) {
        paintShadow(painter, decorationPath(box, d), shadow);
        return;
    }

    // Nine-patch: a column more than `reach` in from both sides (a row, from top and bottom) is
    // touched neither by a corner nor by the far edge, so every such column (row) is alike. A side
    // too short for that (a pill's height, say) is kept whole, and only the other is stretched.
    const double r = clampedRadius(box, radius);
    const double margin = shadowMargin(shadow);
    const int reach = int(std::ceil(r + std::max(0.0, shadow.spreadRadius) + shadow.sigma() * 3.0)) + 1;
    const int core = 2 * reach + 1;
    const bool stretchX = box.width() >= core;
    const bool stretchY = box.height() >= core;
    if (!stretchX && !stretchY) {
        paintShadow(painter, decorationPath(box, d), shadow);
        return;
    }
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const int m = int(margin);
    const double patchW = stretchX ? core : box.width();
    const double patchH = stretchY ? core : box.height();
    const int maskW = int(std::ceil(patchW)) + 2 * m;
    const int maskH = int(std::ceil(patchH)) + 2 * m;
    QPainterPath patchShape;
    patchShape.addRoundedRect(QRectF(0, 0, patchW, patchH), r, r);
    const QString key =
        maskKey("nine", shadow, dpr) + QStringLiteral(":%1:%2x%3").arg(r).arg(patchW).arg(patchH);
    const QImage mask = shadowMask(key, patchShape, QSize(maskW, maskH), m, shadow, dpr);
    // Where the painter does not scale, the patch is drawn at the device's pixels.
    const bool deviceAligned = painter.worldTransform().type() <= QTransform::TxTranslate;
    const QImage reduced = tinted(key, mask, shadow.color);
    const QImage image = deviceAligned ? atDevicePixels(key, reduced, dpr) : reduced;

    // Source slices (logical) of a stretched side: [0, m + reach) edge-and-corner, one pixel of
    // middle, the rest; a side kept whole is drawn in one piece.
    const double side = m + reach;
    const QRectF target = box.adjusted(-m, -m, m, m).translated(shadow.offset);
    const auto slices = [side](bool stretch, int length, double from, double to, double src[4],
                               double dst[4]) {
        if (stretch) {
            const double s[4] = {0, side, side + 1, double(length)};
            const double t[4] = {from, from + side, to - side, to};
            std::copy(s, s + 4, src);
            std::copy(t, t + 4, dst);
        } else {
            const double s[4] = {0, 0, 0, double(length)};
            const double t[4] = {from, from, from, from + length};
            std::copy(s, s + 4, src);
            std::copy(t, t + 4, dst);
        }
    };
    double srcX[4], srcY[4], xs[4], ys[4];
    slices(stretchX, maskW, target.left(), target.right(), srcX, xs);
    slices(stretchY, maskH, target.top(), target.bottom(), srcY, ys);
    // The image's own pixels per logical pixel: fewer than the device's for a reduced mask.
    const qreal scale = image.devicePixelRatio();
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The middle of a shadow stretched both ways is one colour wherever the blur has not reached
    // (every mask pixel the stretched slice samples is full): that colour drawn unfiltered is exactly
    // what scaling the slice smoothly would give, without filtering every pixel under the box.
    const auto fullAround = [&mask](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = std::clamp(x + dx, 0, mask.width() - 1);
                const int py = std::clamp(y + dy, 0, mask.height() - 1);
                if (mask.constScanLine(py)[px] != 255)
                    return false;
            }
        }
        return true;
    };
    const qreal maskScale = mask.devicePixelRatio();
    const bool flatMiddle = stretchX && stretchY &&
                            fullAround(int(std::floor(side * maskScale)), int(std::floor(side * maskScale)));
    // Edge lines are worked out in the device's pixels: only where the painter does not scale.
    const bool linesFit = deviceAligned;
    const auto drawUnfiltered = [&painter](const QRectF &to, const QImage &source, const QRectF &from) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(to, source, from);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF to(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF from(QPointF(srcX[col] * scale, srcY[row] * scale),
                              QPointF(srcX[col + 1] * scale, srcY[row + 1] * scale));
            if (to.isEmpty())
                continue;
            if (row == 1 && col == 1 && flatMiddle) {
                // One source pixel, unfiltered: its exact (premultiplied) colour over the whole rect.
                drawUnfiltered(to, image, QRectF(std::floor(side * scale), std::floor(side * scale), 1, 1));
            } else if ((row == 1) != (col == 1) && linesFit) {
                // An edge, stretched along its length (the middle column or row of the patch): every
                // line across it is alike, so one line is worked out smoothly and then repeated,
                // instead of filtering every pixel of the edge.
                const QSize pixels = col == 1 ? QSize(1, std::max(1, qRound(to.height() * dpr)))
                                              : QSize(std::max(1, qRound(to.width() * dpr)), 1);
                const QImage line = edgeLine(image, from, pixels, dpr);
                drawUnfiltered(to, line, QRectF(line.rect()));
            } else if (deviceAligned && (row != 1 || col != 1)) {
                // A corner, or a side kept whole: the image is at the device's pixels already.
                drawUnfiltered(to, image, from);
            } else {
                painter.drawImage(to, image, from);
            }
        }
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void paintDecoration(QPainter &painter, const QRectF &box, const BoxDecoration &d)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = decorationPath(box, d);
    for (const BoxShadow &s : d.shadows)
        paintBoxShadow(painter, box, d.shape, d.radius, s);

    painter.setPen(Qt::NoPen);
    if (d.gradient)
        painter.setBrush(d.gradient->toGradient(box));
    else
        painter.setBrush(visible(d.color) ? QBrush(d.color) : QBrush(Qt::NoBrush));
    painter.drawPath(path);

    if (d.borderWidth > 0 && visible(d.borderColor)) {
        // The border lies inside the box.
        const double half = d.borderWidth / 2.0;
        const QRectF inner = box.adjusted(half, half, -half, -half);
        QPainterPath stroke;
        if (d.shape == BoxDecoration::Shape::Circle) {
            const double r = std::min(inner.width(), inner.height()) / 2.0;
            stroke.addEllipse(inner.center(), r, r);
        } else {
            const double r = std::max(0.0, clampedRadius(box, d.radius) - half);
            stroke.addRoundedRect(inner, r, r);
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(d.borderColor, d.borderWidth));
        painter.drawPath(stroke);
    }
    painter.restore();
}

} // namespace kav::app
