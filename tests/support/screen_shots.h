#pragma once
// Render checks for screens: the application's assets for tests, a screen drawn over the gradient
// background in one theme at a phone-like and a desktop size, a check that the screen really drew
// something, and the pictures written as PNG files when KAV_SCREENSHOT_DIR is set (for a look by eye).
#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/glass_gradient_background.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

namespace kav::test {

// Icons and fonts from the built program's assets folder (KAV_BIN_DIR/data/kavandor_assets).
inline void loadAppAssets()
{
    const QString assets = qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/data/kavandor_assets");
    app::IconSet::setAssetsPath(assets);
    app::FontLoader::loadFrom(assets + QStringLiteral("/fonts"));
}

// Whether at least one sample in 50 (every 4th pixel in both directions) differs from the bare
// background of the same size: the screen drew its content rather than staying empty.
inline bool drewOverBackground(const QImage &image, app::Brightness brightness)
{
    app::GlassGradientBackground bare(brightness == app::Brightness::Dark, nullptr);
    bare.resize(image.size() / image.devicePixelRatio());
    const QImage empty = bare.grab().toImage();
    if (empty.size() != image.size())
        return false;
    qsizetype changed = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != empty.pixel(x, y))
                ++changed;
        }
    }
    return changed * 50 > qsizetype(image.width() / 4) * (image.height() / 4);
}

// Writes `image` as "<name>-<dark|light>-<w>x<h><suffix>.png" into KAV_SCREENSHOT_DIR when it is set.
inline void saveScreenShot(const QImage &image, const QString &name, app::Brightness brightness,
                           const QString &suffix = {})
{
    const QString out = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
    if (out.isEmpty())
        return;
    QDir().mkpath(out);
    const QSize size = image.size() / image.devicePixelRatio();
    image.save(QDir(out).filePath(QStringLiteral("%1-%2-%3x%4%5.png")
                                      .arg(name, brightness == app::Brightness::Dark ? "dark" : "light")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(suffix)));
}

// The two sizes every screen is checked at.
inline const QList<QSize> &screenShotSizes()
{
    static const QList<QSize> sizes{QSize(420, 860), QSize(1280, 720)};
    return sizes;
}

// Applies the theme, then for each size shows a new screen from `make` over the gradient background,
// lets `prepare` act on it, waits `settleMs` for slides and fades, and checks and saves the picture.
inline void renderScreenShots(const QString &name, app::Brightness brightness,
                              const std::function<QWidget *()> &make,
                              const std::function<void(QWidget *)> &prepare = {}, int settleMs = 300)
{
    app::AppTheme::apply(qApp, brightness);
    for (const QSize size : screenShotSizes()) {
        QWidget *screen = make();
        app::GlassGradientBackground background(brightness == app::Brightness::Dark, screen);
        background.resize(size);
        background.show();
        QVERIFY(QTest::qWaitForWindowExposed(&background));
        if (prepare)
            prepare(screen);
        QTest::qWait(settleMs);
        const QImage image = background.grab().toImage();
        QVERIFY(!image.isNull());
        saveScreenShot(image, name, brightness);
        QVERIFY2(drewOverBackground(image, brightness), qPrintable(name));
    }
}

} // namespace kav::test
