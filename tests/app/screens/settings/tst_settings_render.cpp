// Renders every settings screen in both themes and checks that no text is cut. With KAV_PREVIEW_DIR
// set, the renderings are also written there as PNG files for a look by eye.
#include "app/screens/settings/settings_fixture.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"
#include "screens/settings/notification_discipline_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/settings/settings_widgets.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>

using namespace kav::app;
using kav::test::SettingsFixture;

namespace {

QWidget *makeScreen(const QString &name, SettingsProvider &settings)
{
    if (name == u"hub")
        return new SettingsScreen(settings);
    if (name == u"protection")
        return new ProtectionSettingsScreen(settings);
    if (name == u"scan")
        return new ScanSettingsScreen(settings);
    if (name == u"notifications")
        return new NotificationSettingsScreen(settings);
    if (name == u"privacy")
        return new PrivacySettingsScreen(settings);
    if (name == u"api")
        return new ApiSettingsScreen(settings);
    if (name == u"notifications" || name == u"timepicker")
        return new NotificationSettingsScreen(settings);
    if (name == u"vpn")
        return new VpnSettingsScreen;
    return new NotificationDisciplineScreen;
}

// The whole scrolled content, not only the part in view.
QImage renderContent(QWidget *screen)
{
    auto *scroll = screen->findChild<QScrollArea *>();
    QWidget *content = scroll && scroll->widget() && scroll->widget()->isVisible() ? scroll->widget() : nullptr;
    const int extra = content ? std::max(0, content->height() - scroll->viewport()->height()) : 0;
    QWidget *window = screen->window();
    const QSize size = window->size();
    if (extra > 0)
        window->resize(size.width(), size.height() + extra);
    QCoreApplication::processEvents();
    QImage image(window->size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    window->render(&image);
    return image;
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
        for (const char *screen : {"hub", "protection", "scan", "notifications", "privacy", "api", "vpn", "discipline", "timepicker"}) {
            QTest::addRow("%s_dark", screen) << screen << Brightness::Dark;
            QTest::addRow("%s_light", screen) << screen << Brightness::Light;
        }
    }

    void render()
    {
        QFETCH(QString, screen);
        QFETCH(Brightness, brightness);
        SettingsFixture env;
        AppTheme::apply(qApp, brightness);
        // Show the optional parts too.
        kav::test::await(env.settings->updateNotifications(env.settings->notificationSettings().withQuietHoursEnabled(true)));
        kav::test::await(env.settings->updateApi(env.settings->apiSettings().withUseCustomServer(true)));
        QWidget *page = env.show(makeScreen(screen, *env.settings));
        if (auto *discipline = qobject_cast<NotificationDisciplineScreen *>(page))
            QTRY_VERIFY(!discipline->isLoading());
        if (auto *api = qobject_cast<ApiSettingsScreen *>(page)) {
            api->urlField()->setText(QString());
            api->urlField()->setFocus();
            QTest::keyClicks(api->urlField(), QStringLiteral("http://example.com"));
        }
        if (screen == u"timepicker") {
            auto *notifications = qobject_cast<NotificationSettingsScreen *>(page);
            QTest::mouseClick(notifications->startSelector(), Qt::LeftButton);
            QTRY_VERIFY(env.navigator().findChild<TimePickerDialog *>());
            QTRY_VERIFY(env.navigator().findChild<TimePickerDialog *>()->isVisible());
        }
        const QImage image = renderContent(page);

        // No text is cut: wrapped labels are as tall as their text needs, one-line labels as wide.
        for (auto *label : page->findChildren<BrandTextLabel *>()) {
            if (!label->isVisibleTo(page) || label->plainText().isEmpty())
                continue;
            if (label->wordWrap()) {
                QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                         qPrintable(QStringLiteral("%1: %2 < %3")
                                        .arg(label->plainText())
                                        .arg(label->height())
                                        .arg(label->heightForWidth(label->width()))));
            } else if (label->sizePolicy().horizontalPolicy() != QSizePolicy::Ignored) {
                QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->plainText()));
            }
        }

        const QString dir = qEnvironmentVariable("KAV_PREVIEW_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(image.save(dir + QStringLiteral("/settings_%1.png").arg(QTest::currentDataTag())));
        }
        AppTheme::apply(qApp, Brightness::Dark);
    }
};

QTEST_MAIN(TestSettingsRender)
#include "tst_settings_render.moc"
