#pragma once
// The root widget: owns the application's state holders, follows the theme mode, and shows the first
// screen that fits the stored first-run state:
//
//   settings still loading  -> an empty page (only the background shows)
//   onboarding not complete -> OnboardingScreen
//   permissions not primed  -> PermissionPrimingScreen
//   otherwise               -> the home shell
//
// The choice is made again on every notification of the settings, so finishing one step replaces its
// screen by the next without any navigation. Everything lies in the app-lock gate, over the
// gradient background.
#include "presentation/theme/app_colors.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace kav::app {

class AppLockGate;
class FreedMemory;
class FreedMemoryNavigatorObserver;
class Navigator;
class ProviderRegistry;
class ScreenViewNavigatorObserver;
class SettingsProvider;

class AntiSpywareApp : public QWidget {
    Q_OBJECT
public:
    enum class FirstScreen { blank, onboarding, priming, home };
    static constexpr int kThemeAnimationMs = 200;
    static constexpr const char *kTitle = "Kavandor";

    explicit AntiSpywareApp(QWidget *parent = nullptr);
    // With another provider table (tests).
    AntiSpywareApp(std::function<void(ProviderRegistry &)> registerProviders, QWidget *parent = nullptr);
    ~AntiSpywareApp() override;

    ProviderRegistry &providers() const { return *m_registry; }
    Navigator *navigator() const { return m_navigator; }
    // Gives closed routes' memory back to the system.
    const FreedMemory &freedMemory() const;
    FirstScreen firstScreen() const { return m_firstScreen; }
    Brightness brightness() const { return m_brightness; }
    // Whether a theme change is still cross-fading.
    bool isThemeAnimating() const;

    // The choice for a settings state.
    static FirstScreen firstScreenFor(const SettingsProvider &settings);

    // Installs the theme of the stored theme mode (the platform's brightness for "system" or none),
    // before anything is drawn, so a returning user's first frame already has their theme.
    static void applyInitialTheme();
    // The brightness the platform prefers (captured before the application's own theme was applied).
    static Brightness platformBrightness();
    // The empty page shown while the services start: the gradient background alone.
    static QWidget *makeStartupBackdrop();

signals:
    // Once, after the first screen other than the blank one has been painted and flushed.
    void firstScreenShown();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onSettingsChanged();
    void applyTheme(Brightness brightness, bool animate);
    void showFirstScreen(FirstScreen screen);
    QWidget *makeScreen(FirstScreen screen);

    std::unique_ptr<ProviderRegistry> m_registry;
    SettingsProvider *m_settings = nullptr;
    QWidget *m_background = nullptr;
    AppLockGate *m_gate = nullptr;
    Navigator *m_navigator = nullptr;
    std::unique_ptr<ScreenViewNavigatorObserver> m_screenViews;
    std::unique_ptr<FreedMemoryNavigatorObserver> m_freedMemory;
    FirstScreen m_firstScreen = FirstScreen::blank;
    bool m_firstScreenWatched = false;
    bool m_hasFirstScreen = false;
    Brightness m_brightness = Brightness::Dark;
    QPointer<QWidget> m_fade;
};

} // namespace kav::app
