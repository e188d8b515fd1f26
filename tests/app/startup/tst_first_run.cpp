#include "app/services/notifications/fake_notification_facility.h"
#include "app/services/telemetry/fake_telemetry_backend.h"
#include "support/await.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/freed_memory.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "providers/dashboard_provider.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "root/anti_spyware_app.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/onboarding/permission_priming_screen.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "services/notifications/notification_service.h"
#include "services/telemetry/telemetry_service.h"
#include "support/secure_storage_fakes.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using namespace kav::app;
using FirstScreen = AntiSpywareApp::FirstScreen;
Q_DECLARE_METATYPE(kav::app::AntiSpywareApp::FirstScreen)

namespace {

struct Environment {
    Environment()
        : scopedClock(clock), store(dir.filePath(QStringLiteral("prefs.json"))),
          notifications(std::make_unique<kav::test::FakeNotificationFacility>()),
          telemetry(std::unique_ptr<TelemetryBackend>(backend = new kav::test::FakeTelemetryBackend))
    {
        PreferenceStore::setInstance(&store);
        SecureStorage::setInstance(&secure);
        NotificationService::setInstance(&notifications);
        TelemetryService::setInstance(&telemetry);
    }
    ~Environment()
    {
        PreferenceStore::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        NotificationService::setInstance(nullptr);
        TelemetryService::setInstance(nullptr);
    }

    // A new root, shown, with the settings still loading.
    std::unique_ptr<AntiSpywareApp> start()
    {
        auto app = std::make_unique<AntiSpywareApp>();
        app->resize(1000, 720);
        app->show();
        return app;
    }
    void finishLoading()
    {
        clock.advance(1s);
        QCoreApplication::processEvents();
    }

    ManualClock clock;
    ScopedClock scopedClock;
    QTemporaryDir dir;
    PreferenceStore store;
    kav::test::SlowSecureStorage secure;
    NotificationService notifications;
    kav::test::FakeTelemetryBackend *backend = nullptr;
    TelemetryService telemetry;
};

QWidget *home(const AntiSpywareApp &app)
{
    // The first route is the one at the bottom of the stack; nothing is pushed above it here.
    return app.navigator()->topRouteWidget();
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestFirstRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstStartWalksThroughEveryStep()
    {
        Environment env;
        auto app = env.start();

        // The settings holder exists from the start; the first screen does not wait for the secure
        // storage it is still reading, and stays when that read ends.
        auto *settings = app->providers().find<SettingsProvider>();
        QVERIFY(settings);
        QVERIFY(settings->isLoading());
        QCOMPARE(app->firstScreen(), FirstScreen::onboarding);
        auto *onboarding = qobject_cast<OnboardingScreen *>(home(*app));
        QVERIFY(onboarding);

        env.finishLoading();
        QVERIFY(!settings->isLoading());
        QCOMPARE(app->firstScreen(), FirstScreen::onboarding);
        QCOMPARE(home(*app), onboarding);
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));

        // Finishing onboarding brings the priming screen by itself.
        click(onboarding->skipButton());
        QCOMPARE(app->firstScreen(), FirstScreen::priming);
        auto *priming = qobject_cast<PermissionPrimingScreen *>(home(*app));
        QVERIFY(priming);
        QCOMPARE(env.store.getBool(QStringLiteral("onboarding_complete")), std::optional<bool>(true));
        QTRY_VERIFY(onboarding == nullptr || !onboarding->isVisible());

        // Finishing priming brings the home shell.
        click(priming->findChild<TextLinkButton *>(QStringLiteral("primingSkipForNow")));
        QCOMPARE(app->firstScreen(), FirstScreen::home);
        QCOMPARE(env.store.getBool(QStringLiteral("permissions_primed")), std::optional<bool>(true));
        QWidget *shell = home(*app);
        QVERIFY(shell->objectName() == QStringLiteral("homeScreenPlaceholder") ||
                shell->inherits("kav::app::HomeScreen"));
        QCOMPARE(app->navigator()->routeCount(), 1);
    }

    // A closed route's memory goes back to the system once the navigator is quiet; opening one
    // gives nothing back.
    void closingARouteGivesItsMemoryBack()
    {
        Environment env;
        auto app = env.start();
        env.finishLoading();
        app->navigator()->push(new QWidget, QStringLiteral("first"));
        app->navigator()->push(new QWidget, QStringLiteral("second"));
        env.clock.advance(FreedMemory::kQuiet * 2);
        QCOMPARE(app->freedMemory().releases(), 0);
        QVERIFY(app->navigator()->pop());
        env.clock.advance(FreedMemory::kQuiet / 2);
        QVERIFY(app->navigator()->pop());
        env.clock.advance(FreedMemory::kQuiet / 2);
        QCOMPARE(app->freedMemory().releases(), 0);
        env.clock.advance(FreedMemory::kQuiet / 2);
        QCOMPARE(app->freedMemory().releases(), 1);
    }

    // The pages are translucent: when one replaces another, the page background is painted again
    // where the old picture was. Checked on what the window shows, at the place of the onboarding's
    // current page dot, where the priming page has nothing of its own.
    void replacedPagesLeaveNoTrace()
    {
        Environment env;
        auto app = env.start();
        env.finishLoading();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        auto *onboarding = qobject_cast<OnboardingScreen *>(home(*app));
        QVERIFY(onboarding);
        QWidget *dots = onboarding->findChild<QWidget *>(QStringLiteral("onboardingDots"));
        QVERIFY(dots);
        const QPoint spot = dots->mapTo(app.get(), QPoint(5, dots->height() / 2)); // inside the lime dot
        const auto shown = [&app] { return app->screen()->grabWindow(app->winId()).toImage(); };
        QTRY_VERIFY(shown().pixelColor(spot).green() > 200 && shown().pixelColor(spot).blue() < 150);

        click(onboarding->skipButton());
        QVERIFY(qobject_cast<PermissionPrimingScreen *>(home(*app)));
        GlassGradientBackground bare(app->brightness() == Brightness::Dark, nullptr);
        bare.resize(app->size());
        const QColor expected = bare.grab().toImage().pixelColor(spot);
        QColor seen;
        const auto cleared = [&] {
            seen = shown().pixelColor(spot);
            return qAbs(seen.red() - expected.red()) <= 4 && qAbs(seen.green() - expected.green()) <= 4 &&
                   qAbs(seen.blue() - expected.blue()) <= 4;
        };
        QVERIFY2(QTest::qWaitFor(cleared, 2000),
                 qPrintable(QStringLiteral("the old page is still on screen: %1 where the background is %2")
                                .arg(seen.name(), expected.name())));
    }

    // The settings exist from the first frame; the other holders of the table only once looked up,
    // then once for the whole application.
    void holdersAreMadeOnLookup()
    {
        Environment env;
        auto app = env.start();
        ProviderRegistry &providers = app->providers();
        QVERIFY(providers.find<SettingsProvider>());
        QVERIFY(!providers.find<ProtectionStreakController>());
        QVERIFY(!providers.find<LastScanVerdictController>());
        QVERIFY(!providers.find<DashboardProvider>());

        LastScanVerdictController &verdict = providers.get<LastScanVerdictController>();
        QCOMPARE(&providers.get<LastScanVerdictController>(), &verdict);
        QVERIFY(!providers.find<ProtectionStreakController>());
        QTRY_VERIFY(providers.get<ProtectionStreakController>().isLoaded()); // its load was started
    }

    void laterStartGoesToTheFirstUnfinishedStep_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("primed");
        QTest::addColumn<FirstScreen>("expected");
        QTest::newRow("nothing done") << false << false << FirstScreen::onboarding;
        QTest::newRow("onboarded") << true << false << FirstScreen::priming;
        QTest::newRow("both done") << true << true << FirstScreen::home;
        // Priming is only reached through onboarding.
        QTest::newRow("primed only") << false << true << FirstScreen::onboarding;
    }

    void laterStartGoesToTheFirstUnfinishedStep()
    {
        QFETCH(bool, onboarded);
        QFETCH(bool, primed);
        QFETCH(FirstScreen, expected);
        Environment env;
        env.store.setBool(QStringLiteral("onboarding_complete"), onboarded);
        env.store.setBool(QStringLiteral("permissions_primed"), primed);
        auto app = env.start();
        QVERIFY(app->providers().get<SettingsProvider>().isLoading());
        QCOMPARE(app->firstScreen(), expected);
        QWidget *first = home(*app);
        env.finishLoading();
        QCOMPARE(app->firstScreen(), expected);
        QCOMPARE(home(*app), first);
    }

    void otherSettingChangesKeepTheScreen()
    {
        Environment env;
        auto app = env.start();
        env.finishLoading();
        QWidget *onboarding = home(*app);
        SettingsProvider &settings = app->providers().get<SettingsProvider>();
        startDetached(
            settings.updateProtection(settings.protectionSettings().withUrlProtectionEnabled(false)), "test");
        QCoreApplication::processEvents();
        QCOMPARE(home(*app), onboarding);
    }

    void storedDarkThemeIsInForceBeforeAnyPage()
    {
        Environment env;
        AppColors::setUiBrightness(Brightness::Light);
        env.store.setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark"));
        auto app = env.start();
        QCOMPARE(AppColors::uiBrightness(), Brightness::Dark);
        QCOMPARE(app->brightness(), Brightness::Dark);

        // A change of the theme mode re-themes with a short cross-fade.
        env.finishLoading();
        SettingsProvider &settings = app->providers().get<SettingsProvider>();
        QElapsedTimer fading;
        fading.start();
        startDetached(settings.setThemeMode(ThemeMode::light), "test");
        QCOMPARE(AppColors::uiBrightness(), Brightness::Light);
        QVERIFY(app->isThemeAnimating());
        QTRY_VERIFY(!app->isThemeAnimating());
        QVERIFY2(fading.elapsed() >= 190, qPrintable(QString::number(fading.elapsed()))); // 200 ms
    }

    // The backdrop shown while the services start is the first frame: it already has the stored theme.
    void startupBackdropHasStoredTheme_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected"); // "platform": what the platform prefers
        QTest::newRow("dark") << "dark"
                              << "dark";
        QTest::newRow("light") << "light"
                               << "light";
        QTest::newRow("system") << "system"
                                << "platform";
        QTest::newRow("nothing stored") << QString() << "platform";
    }

    void startupBackdropHasStoredTheme()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        const Brightness platform = AntiSpywareApp::platformBrightness();
        const Brightness want = expected == u"platform" ? platform
                                : expected == u"dark"   ? Brightness::Dark
                                                        : Brightness::Light;
        Environment env;
        if (!stored.isNull())
            env.store.setString(QStringLiteral("app_theme_mode"), stored);
        AppColors::setUiBrightness(want == Brightness::Dark ? Brightness::Light : Brightness::Dark);
        AntiSpywareApp::applyInitialTheme();
        QCOMPARE(AppColors::uiBrightness(), want);
        std::unique_ptr<QWidget> backdrop(AntiSpywareApp::makeStartupBackdrop());
        auto *background = qobject_cast<GlassGradientBackground *>(backdrop.get());
        QVERIFY(background);
        QCOMPARE(background->isDark(), want == Brightness::Dark);
    }

    void screenViewsReachTelemetry()
    {
        Environment env;
        auto init = env.telemetry.init();
        kav::test::await(init);
        QVERIFY(env.telemetry.observer());
        auto app = env.start();
        env.finishLoading();
        QVERIFY(env.backend->screenViews.contains(QStringLiteral("onboardingScreen")));
    }

    void withoutTelemetryThereIsNoObserver()
    {
        Environment env; // telemetry never initialised
        auto app = env.start();
        env.finishLoading();
        QVERIFY(env.backend->screenViews.isEmpty());
    }
};

QTEST_MAIN(TestFirstRun)
#include "tst_first_run.moc"
