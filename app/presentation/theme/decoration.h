#pragma once
// Value records describing how a box is decorated (fill, gradient, border, radius, shadows) and how
// the backdrop behind it is filtered, plus the QPainter code that draws a decoration.
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QRadialGradient>
#include <QRectF>

#include <array>
#include <optional>

namespace kav::app {

// A drop shadow. blurRadius follows the usual convention: Gaussian sigma = blurRadius × 0.57735 + 0.5.
struct BoxShadow {
    QColor color;
    QPointF offset;
    double blurRadius = 0;
    double spreadRadius = 0;

    double sigma() const { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0; }
    bool operator==(const BoxShadow &) const = default;
};

// A linear gradient between two alignments of the box it fills: (−1, −1) is the top-left corner,
// (1, 1) the bottom-right. Empty stops mean evenly spread from 0 to 1.
struct LinearGradientLook {
    QPointF begin{0, -1};
    QPointF end{0, 1};
    QList<QColor> colors;
    QList<double> stops;

    QLinearGradient toGradient(const QRectF &box) const;
    bool operator==(const LinearGradientLook &) const = default;
};

// A radial gradient: centre as an alignment, radius as a fraction of the box's shorter side.
struct RadialGradientLook {
    QPointF center{0, 0};
    double radius = 0.5;
    QList<QColor> colors;
    QList<double> stops;

    QRadialGradient toGradient(const QRectF &box) const;
    bool operator==(const RadialGradientLook &) const = default;
};

struct BoxDecoration {
    enum class Shape { Rectangle, Circle };

    Shape shape = Shape::Rectangle;
    QColor color;                               // plain fill, used when there is no gradient
    std::optional<LinearGradientLook> gradient; // fill gradient, drawn instead of `color`
    QColor borderColor;                         // invalid or transparent: no border
    double borderWidth = 0;
    double radius = 0; // all four corners
    QList<BoxShadow> shadows;

    bool operator==(const BoxDecoration &) const = default;
};

// Gaussian blur then saturation, in that order.
struct BackdropFilter {
    double sigma = 0;
    double saturation = 1;

    bool operator==(const BackdropFilter &) const = default;
};

// Row-major 4×5 colour matrix: rows R, G, B, A; columns R, G, B, A, offset (offset in 0..255).
using ColorMatrix = std::array<double, 20>;

QPointF alignmentPoint(const QRectF &box, const QPointF &alignment);
QPainterPath decorationPath(const QRectF &box, const BoxDecoration &decoration);

// Paints shadows, fill and border of `decoration` in `box`.
void paintDecoration(QPainter &painter, const QRectF &box, const BoxDecoration &decoration);

// Shadows. A blurred shape is worked out once, as an alpha-only mask (one channel to blur, not
// four), kept in one cache shared by every shadow, and tinted per colour into a second small cache
// for drawing; both caches are bounded. A rounded rectangle (or plain one) keeps only a nine-patch,
// its corners and one row and column of edge, which stretches to any larger box of the same corner
// radius; other shapes keep their whole mask.
void paintBoxShadow(QPainter &painter, const QRectF &box, BoxDecoration::Shape shape, double radius,
                    const BoxShadow &shadow);
void paintShadow(QPainter &painter, const QPainterPath &shape, const BoxShadow &shadow);
// What the cache of masks holds, in bytes (tests and benchmarks), and emptying it (tests).
qint64 shadowCacheBytes();
void clearShadowCache();

} // namespace kav::app
