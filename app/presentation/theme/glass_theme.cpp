#include "presentation/theme/glass_theme.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/image_filters.h"

#include <algorithm>
#include <cmath>

namespace kav::app {

QColor GlassTheme::glassColor(bool isDark)
{
    static const QColor dark = argb(0x14FFFFFF);
    static const QColor light = argb(0x8CFFFFFF);
    return isDark ? dark : light;
}

QColor GlassTheme::glassBorderColor(bool isDark)
{
    static const QColor dark = argb(0x2EFFFFFF);
    static const QColor light = argb(0x1412121C);
    return isDark ? dark : light;
}

BoxShadow GlassTheme::shadow(bool isDark)
{
    static const BoxShadow dark{argb(0x73000000), {0, 24}, 50, 0};
    static const BoxShadow light{argb(0x1F14142D), {0, 18}, 40, 0};
    return isDark ? dark : light;
}

double GlassTheme::saturationFactor()
{
    return AppColors::isDarkUi() ? 1.55 : 1.5;
}

BackdropFilter GlassTheme::blurFilter()
{
    return {20, saturationFactor()};
}

ColorMatrix GlassTheme::saturate(double s)
{
    const double k = 1.0 - s;
    // clang-format off
    return {
        0.213 * k + s, 0.715 * k, 0.072 * k, 0, 0,
        0.213 * k, 0.715 * k + s, 0.072 * k, 0, 0,
        0.213 * k, 0.715 * k, 0.072 * k + s, 0, 0,
        0, 0, 0, 1, 0,
    };
    // clang-format on
}

BoxDecoration GlassTheme::glassDecoration(bool isDark, bool withShadow, double radius,
                                          std::optional<QColor> tintColor)
{
    QColor base = glassColor(isDark);
    if (tintColor)
        base = AppColors::compositeOver(AppColors::withAlpha(*tintColor, isDark ? 30 : 20), base);
    const QColor highlight =
        AppColors::compositeOver(AppColors::withOpacity(argb(Palette::white), isDark ? 0.35 : 0.45), base);
    BoxDecoration d;
    d.color = base;
    d.gradient = LinearGradientLook{{0, -1}, {0, 1}, {highlight, base, base}, {0, 0.06, 1}};
    d.borderColor = glassBorderColor(isDark);
    d.borderWidth = 1;
    d.radius = radius;
    if (withShadow)
        d.shadows = {shadow(isDark)};
    return d;
}

BoxDecoration GlassTheme::pillGlassDecoration(bool isDark)
{
    return glassDecoration(isDark, true, 38);
}

BoxDecoration GlassTheme::circularGlassDecoration(bool isDark, bool /*elevated: same look either way*/)
{
    BoxDecoration d;
    d.shape = BoxDecoration::Shape::Circle;
    d.color = glassColor(isDark);
    d.borderColor = glassBorderColor(isDark);
    d.borderWidth = 1;
    d.shadows = {shadow(isDark)};
    return d;
}

BoxDecoration GlassTheme::tintedGlassDecoration(const QColor &color, double radius, double opacity)
{
    BoxDecoration d;
    d.color = AppColors::withOpacity(color, opacity);
    d.borderColor = AppColors::withOpacity(color, 0.3);
    d.borderWidth = 1;
    d.radius = radius;
    return d;
}

BoxDecoration GlassTheme::badgeGlassDecoration(const QColor &color)
{
    BoxDecoration d;
    d.color = AppColors::withAlpha(color, 40);
    d.borderColor = AppColors::withAlpha(color, 80);
    d.borderWidth = 1;
    d.radius = 8;
    return d;
}

LinearGradientLook GlassTheme::backgroundGradient(bool isDark)
{
    if (isDark)
        return {{0, -1}, {0, 1}, {argb(0xFF111114), argb(0xFF08080A), argb(0xFF08080A)}, {0, 0.5, 1}};
    return {{0, -1}, {0, 1}, {argb(0xFFFAFBF7), argb(0xFFF4F5F1), argb(0xFFECEDE7)}, {0, 0.5, 1}};
}

namespace {

QList<QColor> blackRamp(std::initializer_list<int> alphas)
{
    QList<QColor> colors;
    for (int a : alphas)
        colors << QColor::fromRgba(qRgba(0, 0, 0, a));
    colors << argb(Palette::transparent);
    return colors;
}

} // namespace

const LinearGradientLook &GlassTheme::topGradient()
{
    static const LinearGradientLook g{
        {0, -1}, {0, 1}, blackRamp({35, 30, 22, 12, 5}), {0, 0.15, 0.35, 0.55, 0.75, 1}};
    return g;
}

const LinearGradientLook &GlassTheme::bottomGradient()
{
    static const LinearGradientLook g{
        {0, 1}, {0, -1}, blackRamp({38, 32, 22, 12, 5}), {0, 0.15, 0.35, 0.55, 0.75, 1}};
    return g;
}

// ---- painters ---------------------------------------------------------------------------------------

double GlassTopEdgePainter::effectiveRadius(double radius, const QSizeF &size)
{
    const double upper = std::min(size.width(), size.height()) / 2.0 - 1.0;
    return std::max(0.0, std::min(radius - 1.0, upper));
}

QPainterPath GlassTopEdgePainter::path(const QSizeF &size) const
{
    QPainterPath path;
    const double r = effectiveRadius(radius, size);
    const double w = size.width();
    const double h = size.height();
    if (topOnly) {
        if (!topColor.isValid() || topColor.alpha() == 0)
            return path;
        path.moveTo(1, r + 1);
        path.arcTo(QRectF(1, 1, 2 * r, 2 * r), 180, -90);
        path.lineTo(w - 1 - r, 1);
        path.arcTo(QRectF(w - 1 - 2 * r, 1, 2 * r, 2 * r), 90, -90);
        return path;
    }
    const bool topVisible = topColor.isValid() && topColor.alpha() > 0;
    const bool bottomVisible = bottomColor.isValid() && bottomColor.alpha() > 0;
    if (!topVisible && !bottomVisible)
        return path;
    path.addRoundedRect(QRectF(QPointF(1, 1), QPointF(w - 1, h - 1)), r, r);
    return path;
}

void GlassTopEdgePainter::paint(QPainter &painter, const QSizeF &size) const
{
    const QPainterPath p = path(size);
    if (p.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (topOnly) {
        painter.setPen(QPen(topColor, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        QLinearGradient g(QPointF(0, 1), QPointF(0, size.height() - 1));
        g.setColorAt(0, topColor.isValid() ? topColor : argb(Palette::transparent));
        g.setColorAt(1, bottomColor.isValid() ? bottomColor : argb(Palette::transparent));
        painter.setPen(QPen(QBrush(g), 1));
    }
    painter.drawPath(p);
    painter.restore();
}

void SpectrumBorderPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const double half = strokeWidth / 2.0;
    const QRectF rect(half, half, size.width() - strokeWidth, size.height() - strokeWidth);
    if (rect.isEmpty())
        return;
    QLinearGradient g(QPointF(0, 0), QPointF(size.width(), size.height()));
    const QList<QColor> colors = AppColors::spectrum();
    for (qsizetype i = 0; i < colors.size(); ++i)
        g.setColorAt(double(i) / double(colors.size() - 1), colors[i]);
    g.setSpread(QGradient::PadSpread);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(g), strokeWidth));
    const double r = std::max(0.0, radius - half);
    painter.drawRoundedRect(rect, r, r);
    painter.restore();
}

RadialGradientLook BrandBed::limeGlow(bool isDark)
{
    return {
        {-0.7, -0.95}, 1.7, {argb(isDark ? 0x26C6FF3D : 0x4DC6FF3D), argb(Palette::transparent)}, {0, 0.95}};
}

RadialGradientLook BrandBed::pinkGlow(bool isDark)
{
    return {
        {0.9, 0.95}, 1.7, {argb(isDark ? 0x29FF3DA6 : 0x42FF3DA6), argb(Palette::transparent)}, {0, 0.95}};
}

namespace {

// Fills `box` with the glow, but only where it shows: beyond its radius a glow that fades to nothing
// leaves the page as it is, and on a tall page that is most of it.
void fillGlow(QPainter &painter, const QRectF &box, const RadialGradientLook &glow)
{
    QRectF area = box;
    if (!glow.colors.isEmpty() && glow.colors.last().alpha() == 0) {
        const double reach = std::ceil(glow.radius * std::min(box.width(), box.height())) + 2;
        const QPointF centre = alignmentPoint(box, glow.center);
        area &= QRectF(centre - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    }
    if (!area.isEmpty())
        painter.fillRect(area, glow.toGradient(box));
}

} // namespace

void BrandBed::paint(QPainter &painter, const QRectF &box, bool isDark)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    fillGlow(painter, box, limeGlow(isDark));
    fillGlow(painter, box, pinkGlow(isDark));
    painter.restore();
}

QColor pageBaseColor(bool isDark)
{
    return argb(isDark ? Palette::nearBlack : Palette::lightBackground2);
}

void paintPageBackground(QPainter &painter, const QRectF &box, bool isDark)
{
    painter.fillRect(box, pageBaseColor(isDark));
    BrandBed::paint(painter, box, isDark);
    if (!isDark) {
        const QRectF top(box.left(), box.top(), box.width(), GlassTheme::topGradientHeight);
        const QRectF bottom(box.left(), box.bottom() - GlassTheme::bottomGradientHeight, box.width(),
                            GlassTheme::bottomGradientHeight);
        painter.fillRect(top, GlassTheme::topGradient().toGradient(top));
        painter.fillRect(bottom, GlassTheme::bottomGradient().toGradient(bottom));
    }
}

// ---- backdrop cache ---------------------------------------------------------------------------------

BackdropCache &BackdropCache::instance()
{
    static BackdropCache cache;
    return cache;
}

QPixmap BackdropCache::backdrop(const QSize &pageSize, qreal dpr, bool isDark, const BackdropFilter &filter)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->pageSize == pageSize && qFuzzyCompare(it->dpr, dpr) && it->isDark == isDark &&
            it->filter == filter) {
            m_entries.splice(m_entries.begin(), m_entries, it);
            return m_entries.front().pixmap;
        }
    }
    if (pageSize.isEmpty())
        return {};

    // The page background is made of soft gradients: blurring it at half resolution and scaling up
    // gives the same picture at a quarter of the cost.
    const double deviceSigma = filter.sigma * dpr;
    const double workScale = dpr * (deviceSigma >= 8 ? 0.5 : 1.0);
    const QSize workSize(std::max(1, int(std::ceil(pageSize.width() * workScale))),
                         std::max(1, int(std::ceil(pageSize.height() * workScale))));
    QImage image(workSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(workScale, workScale);
        paintPageBackground(p, QRectF(QPointF(0, 0), QSizeF(pageSize)), isDark);
    }
    image = applyBackdropFilter(image, {filter.sigma * workScale, filter.saturation});
    ++m_blurCount;
    // Kept at the size it was blurred at (a quarter of the pixels for a wide blur): painting scales
    // the slice it needs up smoothly, and the picture of a whole page takes a quarter of the memory.
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(workScale);

    m_entries.push_front({pageSize, dpr, isDark, filter, pixmap});
    while (int(m_entries.size()) > capacity)
        m_entries.pop_back();
    return pixmap;
}

void BackdropCache::paintBackdrop(QPainter &painter, const QRectF &target, const QRectF &rectInPage,
                                  double radius, const QSize &pageSize, bool isDark,
                                  const BackdropFilter &filter)
{
    if (target.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const QPixmap pixmap = backdrop(pageSize, dpr, isDark, filter);
    if (pixmap.isNull())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double r = std::clamp(radius, 0.0, std::min(target.width(), target.height()) / 2.0);
    QPainterPath clip;
    clip.addRoundedRect(target, r, r);
    painter.setClipPath(clip, Qt::IntersectClip);
    const qreal scale = pixmap.devicePixelRatio(); // the backdrop's pixels per logical pixel
    const QRectF source(rectInPage.topLeft() * scale, rectInPage.size() * scale);
    painter.drawPixmap(target, pixmap, source);
    painter.restore();
}

void BackdropCache::clear()
{
    m_entries.clear();
}

} // namespace kav::app
