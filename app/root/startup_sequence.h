#pragma once
// The application's start-up, step by step. Each step goes through StartupServices so that tests can
// replace the process-wide services and record what was done in which order:
//
//   1. telemetry (awaited; never fails outward)
//   2. the push background handler (errors ignored)
//   3. the backend settings from the preference store (applyBackendSettings)
//   4. the backend client (awaited, request logging on)
//   5. the intelligence feed cache at <base>/api/v1/intelligence: created, initialised without waiting,
//      and its six-hour updater started when that initialisation succeeded
//   6. the special-permissions manager (awaited)
//   7. the root widget
#include <QCoro/QCoroTask>
#include <QString>

namespace kav::app {

class PreferenceStore;

class StartupServices {
public:
    virtual ~StartupServices() = default;

    virtual QCoro::Task<> initTelemetry() = 0;
    virtual void registerPushBackgroundHandler() = 0;
    // The preference store; may throw when it cannot be opened.
    virtual PreferenceStore &preferences() = 0;
    virtual QCoro::Task<> initApiClient(const QString &baseUrl, bool enableLogging) = 0;
    virtual void createIntelligenceManager(const QString &feedBaseUrl) = 0;
    virtual QCoro::Task<> initializeIntelligence() = 0;
    virtual void startIntelligenceAutoUpdate() = 0;
    virtual QCoro::Task<> initSpecialPermissions() = 0;
    virtual void runRoot() = 0;
    // Finishes once the first screen is on the window (at once where nothing is shown). Work that
    // would only slow that frame down, like the first feed download, waits for it.
    virtual QCoro::Task<> firstScreenShown() { co_return; }
};

class StartupSequence {
public:
    explicit StartupSequence(StartupServices &services) : m_services(services) {}

    // Runs every step in order. Only the intelligence initialisation is left running when it
    // completes.
    QCoro::Task<> run();

    // Applies "api_custom", "api_url" and "api_timeout" of `prefs` to ApiConfig: the trimmed URL
    // becomes the base URL when the custom server is on and acceptedBackendUrl() accepts it; a
    // positive time-out (seconds) sets all three time-outs. A read that fails (a value of another
    // type) ends the block; what was applied before stays.
    static void applyBackendSettings(const PreferenceStore &prefs);

    // The intelligence feed's base for the backend base URL `base`: joined as they are, without
    // adding or removing a slash.
    static QString intelligenceFeedBase(const QString &base);

private:
    QCoro::Task<> initializeIntelligence();

    StartupServices &m_services;
};

} // namespace kav::app
