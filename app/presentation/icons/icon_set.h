#pragma once
// The application's icon set: one SVG drawing per icon name in <assets>/icons/<name>.svg.
//
// Icons are rendered tinted to one colour with the source-in rule: every drawn pixel takes the
// tint's colour and keeps its own coverage and opacity (so the faint second tone of a two-tone
// drawing stays faint). Renderings are cached per name, size, tint and device pixel ratio.
//
// A name is lower-case letters, digits and underscores; anything else is refused, so that a name
// can never reach outside the icons folder. A refused name or a name without a drawing gives a
// neutral stand-in glyph (a small rounded square outline) and one warning per name.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace kav::app {

class IconSet {
public:
    IconSet() = delete;

    // The application's asset folder (the one that holds "icons/"). Set once by the entry point;
    // tests set their own. Changing it forgets every cached rendering.
    static void setAssetsPath(const QString &path);
    static QString assetsPath();

    static bool isValidName(const QString &name);
    // <assets>/icons/<name>.svg, or an empty string for a refused name.
    static QString filePath(const QString &name);
    // Whether a drawing exists for `name` (and it can be read).
    static bool hasIcon(const QString &name);

    // `name` at `size` x `size` logical pixels, tinted with `tint`, for a device pixel ratio of
    // `devicePixelRatio` (the image is size x ratio pixels wide and carries the ratio).
    static QImage image(const QString &name, qreal size, const QColor &tint, qreal devicePixelRatio = 1.0);
    // The same as a pixmap; the same key gives the same cached pixmap.
    static QPixmap pixmap(const QString &name, qreal size, const QColor &tint, qreal devicePixelRatio = 1.0);

    // Paints every pixel of `image` in `tint`, keeping each pixel's own opacity (multiplied by the
    // tint's alpha). The result is in straight (not premultiplied) ARGB.
    static QImage tinted(const QImage &image, const QColor &tint);

    static void clearCache();
    static int cachedImageCount();
};

} // namespace kav::app
