#include "root/anti_spyware_app.h"

#include "core/async.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"
#include "models/settings/theme_mode.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "root/app_providers.h"
#include "root/freed_memory_navigator_observer.h"
#include "root/screen_view_navigator_observer.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/onboarding/permission_priming_screen.h"
#include "services/telemetry/telemetry_service.h"
#include "widgets/app_lock_gate.h"

#if __has_include("screens/home/home_screen.h")
#include "screens/home/home_screen.h"
#define KAV_HAS_HOME_SCREEN 1
#endif

#include <QApplication>
#include <QDateTime>
#include <QPainter>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <functional>
#include <utility>

#include <cstdio>
#include <ctime>

namespace kav::app {

namespace {

// The picture of the old theme, fading out over the re-themed pages.
class ThemeFade : public QWidget {
public:
    ThemeFade(const QPixmap &picture, QWidget *parent) : QWidget(parent), m_picture(picture)
    {
        setObjectName(QStringLiteral("themeFade"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(parent->rect());
    }
    void setOpacity(qreal opacity)
    {
        m_opacity = opacity;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setOpacity(m_opacity);
        painter.drawPixmap(rect(), m_picture);
    }

private:
    QPixmap m_picture;
    qreal m_opacity = 1.0;
};

// Calls `done` once, as soon as the paint cycle that first paints `page` has ended (by then the frame
// has been flushed to the window): posted at high priority, it comes before the work already
// waiting in the event queue.
class FirstPaintWatch : public QObject {
public:
    static void watch(QWidget *page, std::function<void()> done)
    {
        if (page)
            page->installEventFilter(new FirstPaintWatch(page, std::move(done)));
    }

protected:
    FirstPaintWatch(QObject *parent, std::function<void()> done) : QObject(parent), m_done(std::move(done)) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A page drawn off screen (the engine's frame, a picture taken of it) is not yet on screen.
        auto *page = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && page && page->isVisible()) {
            watched->removeEventFilter(this);
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (!std::exchange(m_called, true)) {
            m_done();
            deleteLater();
        }
        return true;
    }

private:
    bool m_called = false;
    std::function<void()> m_done;
};

// Start-up measurement, off by default: with KAV_REPORT_FIRST_FRAME set, the first time the first
// screen (whichever it is) and the home shell are painted (and so flushed to the window), one line
// each goes to standard output:
//     first-screen-epoch-ms <milliseconds since the epoch>
//     home-frame-epoch-ms <milliseconds since the epoch>
// each followed by the processor time of the process until then ("cpu-" and the same name, in
// milliseconds).
void reportFirstPaint(QWidget *page, const char *line)
{
    static QSet<QByteArray> reported;
    if (!page || reported.contains(line) || !qEnvironmentVariableIsSet("KAV_REPORT_FIRST_FRAME"))
        return;
    reported.insert(line);
    FirstPaintWatch::watch(page, [line] {
        // With the processor time the whole process spent until then, which the load of other
        // programs on the machine changes less than the time on the clock.
        timespec cpu = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("%s %lld\ncpu-%s %lld\n", line, QDateTime::currentMSecsSinceEpoch(), line,
                    static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
        std::fflush(stdout);
    });
}

Brightness brightnessFor(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return Brightness::Light;
    case ThemeMode::dark:
        return Brightness::Dark;
    case ThemeMode::system:
        break;
    }
    return AntiSpywareApp::platformBrightness();
}

void applyToApplication(Brightness brightness)
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(app, brightness);
    else
        AppColors::setUiBrightness(brightness);
}

} // namespace

AntiSpywareApp::AntiSpywareApp(QWidget *parent) : AntiSpywareApp(registerAppProviders, parent) {}

AntiSpywareApp::AntiSpywareApp(std::function<void(ProviderRegistry &)> registerProviders, QWidget *parent)
    : QWidget(parent), m_registry(std::make_unique<ProviderRegistry>())
{
    setObjectName(QStringLiteral("kavandorRoot"));
    setWindowTitle(QString::fromLatin1(kTitle));
    m_registry->attachTo(this);
    if (registerProviders)
        registerProviders(*m_registry);

    // The holders that must exist from the start, then the settings, which decide the first screen.
    m_registry->createEager();
    m_settings = &m_registry->get<SettingsProvider>();

    // The inks are settled before any page is built.
    m_brightness = brightnessFor(m_settings->themeMode());
    applyToApplication(m_brightness);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_navigator = new Navigator;
    m_navigator->setObjectName(QStringLiteral("rootNavigator"));
    if (ScreenViewObserver *observer = TelemetryService::instance().observer()) {
        m_screenViews = std::make_unique<ScreenViewNavigatorObserver>(*observer);
        m_navigator->addObserver(m_screenViews.get());
    }
    m_freedMemory = std::make_unique<FreedMemoryNavigatorObserver>();
    m_navigator->addObserver(m_freedMemory.get());
    m_gate = new AppLockGate(m_navigator);
    m_background = new GlassGradientBackground(m_brightness == Brightness::Dark, m_gate);
    layout->addWidget(m_background);

    connect(m_settings, &SettingsProvider::changed, this, &AntiSpywareApp::onSettingsChanged);
    showFirstScreen(firstScreenFor(*m_settings));
}

AntiSpywareApp::~AntiSpywareApp()
{
    if (m_navigator && m_screenViews)
        m_navigator->removeObserver(m_screenViews.get());
    if (m_navigator)
        m_navigator->removeObserver(m_freedMemory.get());
    // Pages go before the holders they read.
    delete m_background;
    m_background = nullptr;
    m_registry.reset();
}

const FreedMemory &AntiSpywareApp::freedMemory() const
{
    return m_freedMemory->memory();
}

AntiSpywareApp::FirstScreen AntiSpywareApp::firstScreenFor(const SettingsProvider &settings)
{
    // The secret values may still be loading: the first screen needs only the stored flags.
    if (!settings.plainValuesRead())
        return FirstScreen::blank;
    if (!settings.onboardingComplete())
        return FirstScreen::onboarding;
    if (settings.permissionsPrimed())
        return FirstScreen::home;
    return FirstScreen::priming;
}

bool AntiSpywareApp::isThemeAnimating() const
{
    return !m_fade.isNull();
}

void AntiSpywareApp::onSettingsChanged()
{
    applyTheme(brightnessFor(m_settings->themeMode()), true);
    showFirstScreen(firstScreenFor(*m_settings));
}

void AntiSpywareApp::applyTheme(Brightness brightness, bool animate)
{
    if (brightness == m_brightness)
        return;
    m_brightness = brightness;

    // No fade while the first screen is still the empty page: nothing the user saw changes.
    if (animate && m_firstScreen != FirstScreen::blank && isVisible() && width() > 0 && height() > 0) {
        delete m_fade.data();
        auto *fade = new ThemeFade(grab(), this);
        m_fade = fade;
        fade->show();
        fade->raise();
        auto *animation = new QVariantAnimation(fade);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setDuration(kThemeAnimationMs);
        connect(animation, &QVariantAnimation::valueChanged, fade,
                [fade](const QVariant &value) { fade->setOpacity(value.toReal()); });
        connect(animation, &QVariantAnimation::finished, fade, &QObject::deleteLater);
        animation->start();
    }

    applyToApplication(brightness);
    if (auto *background = qobject_cast<GlassGradientBackground *>(m_background))
        background->setDark(brightness == Brightness::Dark);
    update();
}

void AntiSpywareApp::showFirstScreen(FirstScreen screen)
{
    if (m_hasFirstScreen && screen == m_firstScreen)
        return;
    m_hasFirstScreen = true;
    m_firstScreen = screen;
    QWidget *page = makeScreen(screen);
    if (screen != FirstScreen::blank) {
        reportFirstPaint(page, "first-screen-epoch-ms");
        if (!std::exchange(m_firstScreenWatched, true))
            FirstPaintWatch::watch(page, [this] { emit firstScreenShown(); });
    }
    if (screen == FirstScreen::home)
        reportFirstPaint(page, "home-frame-epoch-ms");
    m_navigator->setHome(page);
}

QWidget *AntiSpywareApp::makeScreen(FirstScreen screen)
{
    QPointer<SettingsProvider> settings = m_settings;
    switch (screen) {
    case FirstScreen::blank:
        break;
    case FirstScreen::onboarding:
        return new OnboardingScreen([settings] {
            if (settings)
                startDetached(settings->completeOnboarding(), "SettingsProvider.completeOnboarding");
        });
    case FirstScreen::priming:
        return new PermissionPrimingScreen([settings] {
            if (settings)
                startDetached(settings->completePriming(), "SettingsProvider.completePriming");
        });
    case FirstScreen::home: {
#ifdef KAV_HAS_HOME_SCREEN
        return new HomeScreen(*m_registry);
#else
        auto *placeholder = new QWidget;
        placeholder->setObjectName(QStringLiteral("homeScreenPlaceholder"));
        return placeholder;
#endif
    }
    }
    auto *blank = new QWidget;
    blank->setObjectName(QStringLiteral("blankScreen"));
    return blank;
}

void AntiSpywareApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QWidget *top = window(); top != this)
        top->setWindowTitle(QString::fromLatin1(kTitle));
}

void AntiSpywareApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fade)
        m_fade->setGeometry(rect());
}

Brightness AntiSpywareApp::platformBrightness()
{
    // Read once, before the application's own palette replaces the platform's.
    static const Brightness captured = [] {
        const QColor window = QGuiApplication::palette().color(QPalette::Window);
        return window.lightness() < 128 ? Brightness::Dark : Brightness::Light;
    }();
    return captured;
}

void AntiSpywareApp::applyInitialTheme()
{
    // The settings holder reads the same key once the root exists; the preference file is read
    // synchronously, so the first frame needs no wait for it.
    ThemeMode mode = ThemeMode::system;
    try {
        mode =
            parseThemeMode(PreferenceStore::instance().getString(QLatin1String(settings_keys::appThemeMode)));
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Startup: stored theme mode not read: ") +
                                  QString::fromUtf8(error.what());
    }
    applyToApplication(brightnessFor(mode));
}

QWidget *AntiSpywareApp::makeStartupBackdrop()
{
    auto *backdrop = new GlassGradientBackground(AppColors::uiBrightness() == Brightness::Dark, nullptr);
    backdrop->setObjectName(QStringLiteral("startupBackdrop"));
    return backdrop;
}

} // namespace kav::app
