#include "main.h"

#include "core/async.h"
#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "intelligence/threat_intelligence_manager.h"
#include "permissions/special_permissions_manager.h"
#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "root/anti_spyware_app.h"
#include "root/startup_sequence.h"
#include "services/api/kavandor_api_client.h"
#include "services/api/wait_list.h"
#include "services/telemetry/telemetry_service.h"

#include <kavengine/module.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTimer>

#include <memory>
#include <utility>

namespace kav::app {

namespace {

// The process-wide services start-up makes. They live as long as the process: the feed cache's
// initialisation and its updater keep running in the background, and nothing is torn down at exit.
class ProductionStartupServices final : public StartupServices {
public:
    explicit ProductionStartupServices(engine::ModuleContext *context) : m_context(context) {}

    // The engine is going: the root must not be handed to it any more.
    void detach() { m_context = nullptr; }
    bool attached() const { return m_context != nullptr; }

    QCoro::Task<> initTelemetry() override { return TelemetryService::instance().init(); }

    void registerPushBackgroundHandler() override
    {
        // Push messages never reach a background handler on this platform: nothing to register.
    }

    PreferenceStore &preferences() override { return PreferenceStore::instance(); }

    QCoro::Task<> initApiClient(const QString &baseUrl, bool enableLogging) override
    {
        return KavandorApiClient::instance().init(baseUrl, enableLogging);
    }

    void createIntelligenceManager(const QString &feedBaseUrl) override
    {
        m_threatIntel = std::make_unique<ThreatIntelligenceManager>(feedBaseUrl);
    }

    QCoro::Task<> initializeIntelligence() override { return m_threatIntel->initialize(); }

    void startIntelligenceAutoUpdate() override
    {
        m_updater = std::make_unique<ThreatIntelligenceAutoUpdater>(*m_threatIntel);
        m_updater->startAutoUpdate();
    }

    QCoro::Task<> initSpecialPermissions() override
    {
        m_specialPermissions = std::make_unique<SpecialPermissionsManager>();
        SpecialPermissionsManager::setShared(m_specialPermissions.get());
        co_await m_specialPermissions->refreshStatus();
    }

    void runRoot() override
    {
        if (!m_context) {
            markFirstScreenShown();
            return;
        }
        // The window is asked for now, with the background, and the first screen is built while
        // the display maps it: the window's first paint is that screen.
        m_context->allowFirstFrame();
        auto *root = new AntiSpywareApp;
        QObject::connect(root, &AntiSpywareApp::firstScreenShown, root, [this] { markFirstScreenShown(); });
        // A window that starts hidden or minimised paints nothing; the waiting work goes on anyway.
        QTimer::singleShot(kFirstScreenPatienceMs, root, [this] { markFirstScreenShown(); });
        m_context->setRootWidget(root);
    }

    QCoro::Task<> firstScreenShown() override
    {
        if (!m_firstScreenShown)
            co_await m_firstScreenWaiters.wait();
    }

private:
    static constexpr int kFirstScreenPatienceMs = 3000;

    void markFirstScreenShown()
    {
        if (std::exchange(m_firstScreenShown, true))
            return;
        m_firstScreenWaiters.wake(true);
    }

    engine::ModuleContext *m_context;
    bool m_firstScreenShown = false;
    WaitList<bool> m_firstScreenWaiters;
    std::unique_ptr<ThreatIntelligenceManager> m_threatIntel;
    std::unique_ptr<ThreatIntelligenceAutoUpdater> m_updater;
    std::unique_ptr<SpecialPermissionsManager> m_specialPermissions;
};

struct ModuleState {
    std::unique_ptr<ProductionStartupServices> services;
    std::unique_ptr<StartupSequence> sequence;
};

// How long the window waits for the first screen before it opens on the background.
constexpr int kBackdropPatienceMs = 150;

// Deliberately never freed: its objects may still be in use by running work when the engine goes.
ModuleState *g_state = nullptr;

} // namespace

int main(engine::ModuleContext *context)
{
    // The entry-point arguments are handed over by the host and deliberately ignored.
    setPlatformMessenger(context->messenger());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // Fonts, icons and the theme come before anything is drawn. The theme is settled again by the
    // root once the stored theme mode is known.
    const QString assets = context->assetsPath();
    FontLoader::loadFrom(QDir(assets).filePath(QStringLiteral("fonts")));
    IconSet::setAssetsPath(assets);
    AntiSpywareApp::applyInitialTheme();

    // The services start within moments on a usual start, and the window then opens on the first
    // screen. Should they take longer, the window opens on the background, which shows while they
    // start: a window painted once with the background and again with the first screen a moment
    // later would only have delayed that screen.
    context->deferFirstFrame();
    context->setRootWidget(AntiSpywareApp::makeStartupBackdrop());
    QTimer::singleShot(kBackdropPatienceMs, QCoreApplication::instance(), [context] {
        if (g_state && g_state->services && g_state->services->attached())
            context->allowFirstFrame();
    });

    g_state = new ModuleState;
    g_state->services = std::make_unique<ProductionStartupServices>(context);
    g_state->sequence = std::make_unique<StartupSequence>(*g_state->services);
    startDetached(g_state->sequence->run(), "Startup");
    return 0;
}

void shutdown()
{
    if (g_state && g_state->services)
        g_state->services->detach();
    SpecialPermissionsManager::setShared(nullptr);
    setPlatformMessenger(nullptr);
}

} // namespace kav::app
