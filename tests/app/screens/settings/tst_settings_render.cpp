// Renders every settings screen over the page background in both themes, at a phone-like and a
// desktop size, and checks that no text is cut and that the page drew its content. With
// KAV_SCREENSHOT_DIR set, the pictures are written there as PNG files: the view as shown and the whole
// scrolled page.
#include "app/screens/settings/settings_fixture.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "providers/provider_registry.h"
#include "root/app_providers.h"
#include "screens/home/home_hooks.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tabs.h"
#include "screens/settings/notification_discipline_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/home/home_header.h"
#include "widgets/settings/settings_widgets.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace kav::app;
using kav::test::SettingsFixture;

Q_DECLARE_METATYPE(kav::app::Brightness)

namespace {

QWidget *makeScreen(const QString &name, SettingsProvider &settings)
{
    if (name == u"hub")
        return new SettingsScreen(settings);
    if (name == u"hub_embedded")
        return new SettingsScreen(settings, true);
    if (name == u"protection")
        return new ProtectionSettingsScreen(settings);
    if (name == u"scan")
        return new ScanSettingsScreen(settings);
    if (name == u"notifications" || name == u"timepicker")
        return new NotificationSettingsScreen(settings);
    if (name == u"privacy")
        return new PrivacySettingsScreen(settings);
    if (name == u"api")
        return new ApiSettingsScreen(settings);
    if (name == u"vpn")
        return new VpnSettingsScreen;
    return new NotificationDisciplineScreen;
}

// The page's vertical scroll area, when it has one in view.
QScrollArea *pageScroll(QWidget *screen)
{
    for (QScrollArea *scroll : screen->findChildren<QScrollArea *>()) {
        if (scroll->isVisible() && scroll->widget())
            return scroll;
    }
    return nullptr;
}

// The texts that do not fit their labels: wrapped labels must be as tall as their text needs,
// one-line labels (other than the ones cut with an ellipsis on purpose) as wide.
QStringList cutTexts(QWidget *page)
{
    QStringList cut;
    for (auto *label : page->findChildren<BrandTextLabel *>()) {
        if (!label->isVisibleTo(page) || label->plainText().isEmpty())
            continue;
        if (label->wordWrap()) {
            if (label->height() < label->heightForWidth(label->width()))
                cut << QStringLiteral("%1 (%2 < %3 high)")
                           .arg(label->plainText())
                           .arg(label->height())
                           .arg(label->heightForWidth(label->width()));
        } else if (label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored &&
                   label->width() < label->sizeHint().width()) {
            cut << QStringLiteral("%1 (%2 < %3 wide)")
                       .arg(label->plainText())
                       .arg(label->width())
                       .arg(label->sizeHint().width());
        }
    }
    return cut;
}

// The share of sampled pixels in which `image` differs from `empty`.
double changedShare(const QImage &image, const QImage &empty)
{
    qsizetype changed = 0;
    qsizetype sampled = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            ++sampled;
            if (image.pixel(x, y) != empty.pixel(x, y))
                ++changed;
        }
    }
    return sampled ? double(changed) / double(sampled) : 0;
}

} // namespace

class TestSettingsRender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QString assets = qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/data/kavandor_assets");
        if (QDir(assets).exists()) {
            IconSet::setAssetsPath(assets);
            FontLoader::loadFrom(assets + QStringLiteral("/fonts"));
        }
    }

    void render_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QSize>("size");
        for (const char *screen : {"hub", "hub_embedded", "protection", "scan", "notifications", "privacy",
                                   "api", "vpn", "discipline", "timepicker"}) {
            for (const QSize size : {QSize(420, 860), QSize(1280, 720)}) {
                QTest::addRow("%s-dark-%dx%d", screen, size.width(), size.height())
                    << screen << Brightness::Dark << size;
                QTest::addRow("%s-light-%dx%d", screen, size.width(), size.height())
                    << screen << Brightness::Light << size;
            }
        }
    }

    void render()
    {
        QFETCH(QString, screen);
        QFETCH(Brightness, brightness);
        QFETCH(QSize, size);
        SettingsFixture env;
        AppTheme::apply(qApp, brightness);
        // Show the optional parts too.
        kav::test::await(env.settings->updateNotifications(
            env.settings->notificationSettings().withQuietHoursEnabled(true)));
        kav::test::await(env.settings->updateApi(env.settings->apiSettings().withUseCustomServer(true)));

        QWidget *page = makeScreen(screen, *env.settings);
        env.navigator().setHome(page);
        // The navigator over the page background, as the root shows it; handed back before the end.
        auto *background = new GlassGradientBackground(brightness == Brightness::Dark, &env.navigator());
        auto giveBack = qScopeGuard([&] {
            env.navigator().setParent(nullptr);
            delete background;
        });
        background->resize(size);
        background->show();
        QVERIFY(QTest::qWaitForWindowExposed(background));

        if (auto *discipline = qobject_cast<NotificationDisciplineScreen *>(page))
            QTRY_VERIFY(!discipline->isLoading());
        if (auto *api = qobject_cast<ApiSettingsScreen *>(page)) {
            api->urlField()->setText(QString());
            api->urlField()->setFocus();
            QTest::keyClicks(api->urlField(), QStringLiteral("http://example.com"));
            QVERIFY(!api->urlProblemText().isEmpty());
        }
        if (screen == u"timepicker") {
            auto *notifications = qobject_cast<NotificationSettingsScreen *>(page);
            QTest::mouseClick(notifications->startSelector(), Qt::LeftButton);
            QTRY_VERIFY(env.navigator().findChild<TimePickerDialog *>());
            QTRY_VERIFY(env.navigator().findChild<TimePickerDialog *>()->isVisible());
        }
        QTest::qWait(50);
        QCoreApplication::processEvents();

        const QStringList cut = cutTexts(page);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        // Nothing scrolls sideways.
        if (QScrollArea *scroll = pageScroll(page))
            QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);

        const QImage shown = background->grab().toImage();
        GlassGradientBackground bare(brightness == Brightness::Dark, nullptr);
        bare.resize(size);
        const QImage empty = bare.grab().toImage();
        QCOMPARE(shown.size(), empty.size());
        QVERIFY2(changedShare(shown, empty) > 0.02, "the page drew next to nothing");

        const QString out = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
        if (out.isEmpty())
            return;
        QDir().mkpath(out);
        QVERIFY(
            shown.save(QDir(out).filePath(QStringLiteral("settings-%1.png").arg(QTest::currentDataTag()))));
        // The whole page: the window made as tall as the scrolled content.
        if (QScrollArea *scroll = pageScroll(page)) {
            const int extra = scroll->widget()->height() - scroll->viewport()->height();
            if (extra > 0) {
                background->resize(size.width(), size.height() + extra);
                QCoreApplication::processEvents();
                QVERIFY(cutTexts(page).isEmpty());
                const QImage whole = background->grab().toImage();
                QVERIFY(whole.save(
                    QDir(out).filePath(QStringLiteral("settings-%1-full.png").arg(QTest::currentDataTag()))));
            }
        }
    }

    void homeShellTab_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::addColumn<QSize>("size");
        for (const QSize size : {QSize(420, 860), QSize(1280, 720)}) {
            QTest::addRow("dark-%dx%d", size.width(), size.height()) << Brightness::Dark << size;
            QTest::addRow("light-%dx%d", size.width(), size.height()) << Brightness::Light << size;
        }
    }

    // The hub as the home shell's Settings tab: its list starts below the shell's header and its last
    // section can be scrolled clear of the tab bar.
    void homeShellTab()
    {
        QFETCH(Brightness, brightness);
        QFETCH(QSize, size);
        SettingsFixture env;
        AppTheme::apply(qApp, brightness);
        ProviderRegistry registry;
        registerAppProviders(registry);
        QWidget root;
        registry.attachTo(&root);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new Navigator;
        auto *background = new GlassGradientBackground(brightness == Brightness::Dark, navigator);
        layout->addWidget(background);
        HomeHooks hooks;
        hooks.settingsTab = HomeHooks::standard(registry).settingsTab;
        auto *home = new HomeScreen(registry, hooks);
        navigator->setHome(home);
        root.resize(size);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        home->selectTab(HomeTabId::settings);
        auto *hub = qobject_cast<SettingsScreen *>(home->tabContent());
        QVERIFY(hub);
        QTest::qWait(50);

        // The first section header lies below the shell's header.
        QWidget *first = hub->findChild<QWidget *>(QStringLiteral("sectionTitle"));
        QVERIFY(first);
        const QRect headerRect(home->header()->mapTo(&root, QPoint(0, 0)), home->header()->size());
        QVERIFY2(first->mapTo(&root, QPoint(0, 0)).y() >= headerRect.bottom(),
                 qPrintable(QStringLiteral("%1 < %2")
                                .arg(first->mapTo(&root, QPoint(0, 0)).y())
                                .arg(headerRect.bottom())));
        // Scrolled to the end, the last tile is above the tab bar.
        QScrollArea *scroll = pageScroll(hub);
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        SettingsLinkTile *last = hub->tile(QStringLiteral("Privacy Policy"));
        const int lastBottom = last->mapTo(&root, QPoint(0, last->height())).y();
        const int barTop = home->navBar()->mapTo(&root, QPoint(0, 0)).y();
        QVERIFY2(lastBottom <= barTop, qPrintable(QStringLiteral("%1 > %2").arg(lastBottom).arg(barTop)));

        const QString out = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
        if (!out.isEmpty()) {
            QDir().mkpath(out);
            QVERIFY(root.grab().save(
                QDir(out).filePath(QStringLiteral("settings-home_tab-%1.png").arg(QTest::currentDataTag()))));
        }
        delete background; // the pages go before the registry's holders
    }

    void cleanup() { AppTheme::apply(qApp, Brightness::Dark); }
};

QTEST_MAIN(TestSettingsRender)
#include "tst_settings_render.moc"
