#include "presentation/icons/icon_set.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <unordered_map>

namespace kav::app {

Q_LOGGING_CATEGORY(lcIcons, "Kavandor.Icons")

namespace {

struct RenderKey {
    QString name;
    qreal size = 0;
    QRgb tint = 0;
    qreal ratio = 1.0;

    bool operator==(const RenderKey &other) const = default;
};

size_t qHash(const RenderKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.size, key.tint, key.ratio);
}

struct IconStore {
    QString assetsPath;
    // Parsed drawings by name; a null entry marks a name without a usable drawing.
    std::unordered_map<QString, std::unique_ptr<QSvgRenderer>> drawings;
    QSet<QString> warned;
    // Bounded by pixel count (about 16 MB of images).
    QCache<RenderKey, QImage> images{4 * 1024 * 1024};
    QCache<RenderKey, QPixmap> pixmaps{4 * 1024 * 1024};
};

IconStore &store()
{
    static IconStore instance;
    return instance;
}

void warnOnce(const QString &name, const char *why)
{
    IconStore &s = store();
    if (s.warned.contains(name))
        return;
    s.warned.insert(name);
    qCWarning(lcIcons).noquote()
        << QStringLiteral("icon \"%1\" %2; drawing a stand-in").arg(name, QLatin1String(why));
}

QSvgRenderer *drawingFor(const QString &name)
{
    IconStore &s = store();
    auto found = s.drawings.find(name);
    if (found != s.drawings.end())
        return found->second.get();

    std::unique_ptr<QSvgRenderer> renderer;
    const QString path = IconSet::filePath(name);
    if (path.isEmpty()) {
        warnOnce(name, "is not a valid icon name");
    } else if (!QFileInfo(path).isFile()) {
        warnOnce(name, "has no drawing");
    } else {
        renderer = std::make_unique<QSvgRenderer>(path);
        if (!renderer->isValid()) {
            renderer.reset();
            warnOnce(name, "has an unreadable drawing");
        }
    }
    QSvgRenderer *result = renderer.get();
    s.drawings.emplace(name, std::move(renderer));
    return result;
}

int pixelSize(qreal size, qreal ratio)
{
    return std::max(1, static_cast<int>(std::ceil(size * ratio - 1e-6)));
}

// The stand-in for a missing drawing: a rounded square outline in the middle of the box.
void paintStandIn(QPainter &painter, qreal side)
{
    const qreal stroke = std::max<qreal>(1.0, side / 12.0);
    const qreal inset = side * 0.2 + stroke / 2;
    const QRectF box(inset, inset, side - 2 * inset, side - 2 * inset);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, stroke));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, side * 0.12, side * 0.12);
}

QImage render(const QString &name, qreal size, qreal ratio)
{
    const int pixels = pixelSize(size, ratio);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (QSvgRenderer *drawing = drawingFor(name)) {
        // Keep the drawing's aspect inside the square box, centred.
        QSizeF natural = drawing->defaultSize();
        if (natural.isEmpty())
            natural = QSizeF(1, 1);
        QSizeF fitted = natural.scaled(QSizeF(pixels, pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels - fitted.width()) / 2, (pixels - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        drawing->render(&painter, target);
    } else {
        paintStandIn(painter, pixels);
    }
    painter.end();
    return image;
}

} // namespace

void IconSet::setAssetsPath(const QString &path)
{
    IconStore &s = store();
    if (s.assetsPath == path)
        return;
    s.assetsPath = path;
    clearCache();
}

QString IconSet::assetsPath()
{
    return store().assetsPath;
}

bool IconSet::isValidName(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        if (!ok)
            return false;
    }
    return true;
}

QString IconSet::filePath(const QString &name)
{
    if (!isValidName(name))
        return {};
    return QDir(assetsPath()).filePath(QStringLiteral("icons/") + name + QStringLiteral(".svg"));
}

bool IconSet::hasIcon(const QString &name)
{
    const QString path = filePath(name);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QImage IconSet::tinted(const QImage &source, const QColor &tint)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb colour = tint.rgb() & 0x00FFFFFF;
    const int tintAlpha = tint.alpha();
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            const int a = tintAlpha == 255 ? alpha : (alpha * tintAlpha + 127) / 255;
            line[x] = a == 0 ? 0u : (static_cast<QRgb>(a) << 24) | colour;
        }
    }
    return image;
}

QImage IconSet::image(const QString &name, qreal size, const QColor &tint, qreal devicePixelRatio)
{
    if (!(size > 0) || !std::isfinite(size))
        return {};
    const qreal ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const QColor colour = tint.isValid() ? tint : QColor(Qt::black);
    const RenderKey key{name, size, colour.rgba(), ratio};
    IconStore &s = store();
    if (const QImage *cached = s.images.object(key))
        return *cached;

    QImage result = tinted(render(name, size, ratio), colour);
    result.setDevicePixelRatio(ratio);
    s.images.insert(key, new QImage(result), std::max<qsizetype>(1, result.width() * result.height()));
    return result;
}

QPixmap IconSet::pixmap(const QString &name, qreal size, const QColor &tint, qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 && std::isfinite(devicePixelRatio) ? devicePixelRatio : 1.0;
    const QColor colour = tint.isValid() ? tint : QColor(Qt::black);
    const RenderKey key{name, size, colour.rgba(), ratio};
    IconStore &s = store();
    if (const QPixmap *cached = s.pixmaps.object(key))
        return *cached;

    const QImage rendered = image(name, size, colour, ratio);
    if (rendered.isNull())
        return {};
    QPixmap result = QPixmap::fromImage(rendered);
    result.setDevicePixelRatio(ratio);
    s.pixmaps.insert(key, new QPixmap(result), std::max<qsizetype>(1, result.width() * result.height()));
    return result;
}

void IconSet::clearCache()
{
    IconStore &s = store();
    s.images.clear();
    s.pixmaps.clear();
    s.drawings.clear();
    s.warned.clear();
}

int IconSet::cachedImageCount()
{
    return static_cast<int>(store().images.count());
}

} // namespace kav::app
