#pragma once
// Render checks for screens: the application's assets for tests, a screen drawn over the gradient
// background in one theme at a phone-like and a desktop size, a check that the screen really drew
// something and shows what it must (its own key texts, its state views in the expected state), and
// the pictures written as PNG files when KAV_SCREENSHOT_DIR is set (for a look by eye), each with a
// text file of the texts it shows (to pick key texts from).
#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/kit.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDevice>
#include <QImage>
#include <QSaveFile>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>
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

// Writes the texts `root` shows, split into lines at commas, beside its picture (same name, ".txt") when
// KAV_SCREENSHOT_DIR is set.
inline void saveShownTexts(const QWidget *root, const QString &name, app::Brightness brightness, QSize size)
{
    const QString out = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
    if (out.isEmpty())
        return;
    QSaveFile file(QDir(out).filePath(QStringLiteral("%1-%2-%3x%4.txt")
                                          .arg(name, brightness == app::Brightness::Dark ? "dark" : "light")
                                          .arg(size.width())
                                          .arg(size.height())));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(app::textWithin(root).replace(QStringLiteral(", "), QStringLiteral("\n")).toUtf8());
    file.commit();
}

// The two sizes every screen is checked at.
inline const QList<QSize> &screenShotSizes()
{
    static const QList<QSize> sizes{QSize(420, 860), QSize(1280, 720)};
    return sizes;
}

// What a rendered screen must show. A picture that merely differs from the background passes a screen
// that shows only an error card or a spinner, so every check names the screen's own content.
struct OnScreen {
    // Texts only the real content shows (not the title alone), each found in a visible label.
    QStringList texts;
    // The state every visible state view (a widget with a "viewState" property: "loading", "empty",
    // "error", "unavailable", "content") must be in.
    QString state = QStringLiteral("content");
};

// What `root` shows that `expected` does not, as one line per fault; empty when it shows all of it.
inline QStringList missingFromScreen(const QWidget *root, const OnScreen &expected)
{
    QStringList faults;
    const QString shown = app::textWithin(root);
    for (const QString &text : expected.texts) {
        if (!shown.contains(text))
            faults << QStringLiteral("text \"%1\" not on screen").arg(text);
    }
    for (const QWidget *view : root->findChildren<QWidget *>()) {
        const QVariant state = view->property("viewState");
        if (!state.isValid() || !view->isVisibleTo(root))
            continue;
        if (state.toString() != expected.state) {
            faults << QStringLiteral("%1 is in state \"%2\" (%3), expected \"%4\"")
                          .arg(view->objectName().isEmpty()
                                   ? QString::fromLatin1(view->metaObject()->className())
                                   : view->objectName(),
                               state.toString(), view->property("viewMessage").toString(), expected.state);
        }
    }
    return faults;
}

// Applies the theme, then for each size shows a new screen from `make` over the gradient background,
// lets `prepare` act on it, waits `settleMs` for slides and fades, and checks that it drew over the
// background and shows `expected`, and saves the picture.
inline void renderScreenShots(const QString &name, app::Brightness brightness,
                              const std::function<QWidget *()> &make, const OnScreen &expected,
                              const std::function<void(QWidget *)> &prepare = {}, int settleMs = 300)
{
    QVERIFY2(!expected.texts.isEmpty(),
             qPrintable(name + QStringLiteral(": name the texts the screen must show")));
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
        // On a loaded machine a slide or an answer can take longer than the settle time: give the
        // screen a few seconds more to show what it must before the picture is taken and judged.
        for (QDeadlineTimer more(5000);
             !missingFromScreen(&background, expected).isEmpty() && !more.hasExpired();)
            QTest::qWait(50);
        const QImage image = background.grab().toImage();
        QVERIFY(!image.isNull());
        saveScreenShot(image, name, brightness);
        saveShownTexts(&background, name, brightness, size);
        const QString where = QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height());
        QVERIFY2(drewOverBackground(image, brightness), qPrintable(where));
        const QStringList faults = missingFromScreen(&background, expected);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1: %2; it shows: %3")
                                                  .arg(where, faults.join(QStringLiteral("; ")),
                                                       app::textWithin(&background))));
    }
}

// Callers not yet naming their key texts: the picture is checked for drawing only, and every visible
// state view for "content". Being removed caller by caller: new checks name their texts.
inline void renderScreenShots(const QString &name, app::Brightness brightness,
                              const std::function<QWidget *()> &make,
                              const std::function<void(QWidget *)> &prepare = {}, int settleMs = 300)
{
    renderScreenShots(name, brightness, make, OnScreen{{QString()}}, prepare, settleMs); // "" is always shown
}

} // namespace kav::test
