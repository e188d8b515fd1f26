#include "presentation/theme/decoration.h"

#include "presentation/theme/image_filters.h"

#include <QPaintDevice>
#include <QPixmapCache>

#include <algorithm>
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

QLinearGradient LinearGradientSpec::toGradient(const QRectF &box) const
{
    QLinearGradient g(alignmentPoint(box, begin), alignmentPoint(box, end));
    setStops(g, colors, stops);
    return g;
}

QRadialGradient RadialGradientSpec::toGradient(const QRectF &box) const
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

void paintShadow(QPainter &painter, const QPainterPath &shape, const BoxShadow &shadow)
{
    if (!visible(shadow.color))
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const double sigma = shadow.sigma();
    const double margin = std::ceil(sigma * 3.0 + std::max(0.0, shadow.spreadRadius)) + 1.0;
    const QRectF bounds = shape.boundingRect();
    const QSize logical(int(std::ceil(bounds.width() + 2 * margin)),
                        int(std::ceil(bounds.height() + 2 * margin)));
    if (logical.isEmpty())
        return;

    // Shadows of equal shapes look alike: cache by shape, shadow and pixel ratio.
    QString key = QStringLiteral("kav-shadow:%1x%2:%3:%4:%5:%6:%7")
                      .arg(bounds.width())
                      .arg(bounds.height())
                      .arg(sigma)
                      .arg(shadow.spreadRadius)
                      .arg(shadow.color.rgba())
                      .arg(dpr)
                      .arg(shape.elementCount());
    for (int i = 0; i < shape.elementCount(); ++i) {
        const auto e = shape.elementAt(i);
        key += QStringLiteral(":%1,%2").arg(e.x - bounds.x()).arg(e.y - bounds.y());
    }
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(margin - bounds.x(), margin - bounds.y());
            p.setPen(shadow.spreadRadius > 0 ? QPen(shadow.color, 2 * shadow.spreadRadius) : Qt::NoPen);
            p.setBrush(shadow.color);
            p.drawPath(shape);
        }
        gaussianBlur(image, sigma * dpr);
        image.setDevicePixelRatio(dpr);
        pixmap = QPixmap::fromImage(image);
        QPixmapCache::insert(key, pixmap);
    }
    painter.drawPixmap(QPointF(bounds.x() - margin, bounds.y() - margin) + shadow.offset, pixmap);
}

void paintDecoration(QPainter &painter, const QRectF &box, const BoxDecoration &d)
{
    if (box.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath path = decorationPath(box, d);
    for (const BoxShadow &s : d.shadows)
        paintShadow(painter, path, s);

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
