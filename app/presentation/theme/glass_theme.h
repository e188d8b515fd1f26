#pragma once
// Glass decorations, gradients and the saturation matrix; the edge painters; the brand glow layer
// and page background; and the cache of the blurred page backdrop that glass panels sample from.
// Everything except blurFilter() takes the brightness as an explicit isDark flag.
#include "presentation/theme/decoration.h"

#include <QImage>
#include <QPixmap>
#include <QSize>

#include <list>

namespace kav::app {

class GlassTheme {
public:
    GlassTheme() = delete;

    static QColor glassColor(bool isDark);
    static QColor glassBorderColor(bool isDark);
    static BoxShadow shadow(bool isDark);
    // Blur 20, then saturate by saturationFactor() (reads AppColors::uiBrightness()).
    static BackdropFilter blurFilter();
    static double saturationFactor();
    static ColorMatrix saturate(double s);

    static BoxDecoration glassDecoration(bool isDark, bool withShadow, double radius,
                                         std::optional<QColor> tintColor = {});
    static BoxDecoration pillGlassDecoration(bool isDark);
    static BoxDecoration circularGlassDecoration(bool isDark, bool elevated = false);
    static BoxDecoration tintedGlassDecoration(const QColor &color, double radius, double opacity = 0.15);
    static BoxDecoration badgeGlassDecoration(const QColor &color);
    static LinearGradientLook backgroundGradient(bool isDark);
    static const LinearGradientLook &topGradient();
    static const LinearGradientLook &bottomGradient();

    // Heights of the light-interface shading bands at the top and bottom of the page background.
    static constexpr double topGradientHeight = 280;
    static constexpr double bottomGradientHeight = 250;
};

// A thin highlight along the top edge (topOnly) or a top-to-bottom gradient outline of a rounded box.
struct GlassTopEdgePainter {
    double radius = 0;
    QColor topColor;
    QColor bottomColor;
    bool topOnly = false;

    static double effectiveRadius(double radius, const QSizeF &size);
    // The path stroked, or an empty path when nothing is painted.
    QPainterPath path(const QSizeF &size) const;
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const GlassTopEdgePainter &old) const { return !(*this == old); }
    bool operator==(const GlassTopEdgePainter &) const = default;
};

// The lime-to-lilac spectrum outline of BrandGlass.
struct SpectrumBorderPainter {
    double radius = 22;
    double strokeWidth = 1.5;

    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const SpectrumBorderPainter &) const { return false; }
};

// The brand's two radial glows (lime top-left, pink bottom-right).
class BrandBed {
public:
    BrandBed() = delete;
    static RadialGradientLook limeGlow(bool isDark);
    static RadialGradientLook pinkGlow(bool isDark);
    static void paint(QPainter &painter, const QRectF &box, bool isDark);
};

// The page background laid under every route: flat base, brand glows and, in the light interface
// only, the top and bottom shading bands.
void paintPageBackground(QPainter &painter, const QRectF &box, bool isDark);
QColor pageBaseColor(bool isDark);

// The blurred, saturated page background, rendered once per (page size, device pixel ratio,
// brightness, filter) and kept for reuse, so painting a glass panel never blurs. A glass surface
// paints the slice of the cached backdrop that lies behind it.
class BackdropCache {
public:
    static BackdropCache &instance();

    // The filtered backdrop for a page of `pageSize` logical pixels, at a pixel ratio of its own (half
    // the device's for a wide blur).
    QPixmap backdrop(const QSize &pageSize, qreal devicePixelRatio, bool isDark,
                     const BackdropFilter &filter);

    // Paints into `target` (in painter coordinates) the part of the backdrop behind `rectInPage`
    // (the same box in page coordinates), clipped to corner radius `radius` (circle when
    // radius >= half the shorter side).
    void paintBackdrop(QPainter &painter, const QRectF &target, const QRectF &rectInPage, double radius,
                       const QSize &pageSize, bool isDark, const BackdropFilter &filter);

    void clear();
    int size() const { return int(m_entries.size()); }
    // How many backdrops were blurred since start (each cache miss blurs once).
    int blurCount() const { return m_blurCount; }
    static constexpr int capacity = 6;

private:
    struct Entry {
        QSize pageSize;
        qreal dpr;
        bool isDark;
        BackdropFilter filter;
        QPixmap pixmap;
    };
    std::list<Entry> m_entries; // most recently used first
    int m_blurCount = 0;
};

} // namespace kav::app
