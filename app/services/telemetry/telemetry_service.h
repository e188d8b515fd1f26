#pragma once
// Connects the application to its crash and usage reporting back end and makes the back end follow
// the user's two privacy switches (priv_crash, priv_analytics; both on when absent). Only what the
// back end collects by itself is reported: screen views through the observer, and fatal errors. On
// this build the back end is unavailable: init logs its failure and nothing is ever reported.
#include "services/telemetry/telemetry_backend.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

namespace kav::app {

class TelemetryService;

// Reports route changes as screen views while usage analytics is on. Handed to the application's
// navigator; exists only after telemetry has initialised.
class ScreenViewObserver {
public:
    explicit ScreenViewObserver(TelemetryService &service) : m_service(service) {}
    // Reports `routeName` as a screen view; nothing when analytics collection is off.
    void onScreenView(const QString &routeName);

private:
    TelemetryService &m_service;
};

class TelemetryService {
public:
    // A service over `backend`; without one, over this build's back end.
    explicit TelemetryService(std::unique_ptr<TelemetryBackend> backend = nullptr);
    ~TelemetryService();
    TelemetryService(const TelemetryService &) = delete;
    TelemetryService &operator=(const TelemetryService &) = delete;

    // The process-wide service (created on first use) unless a test installed another.
    static TelemetryService &instance();
    // Installs `service` (not owned); nullptr restores the process-wide one.
    static void setInstance(TelemetryService *service);

    // Initialises the back end and applies the stored switches, once. Never fails: a failure is
    // logged as "TelemetryService: init failed: " and the error, and a later call tries again.
    QCoro::Task<> init();
    // Switches crash collection, and analytics collection once init has succeeded. Never fails:
    // a failure is logged as "TelemetryService: applyPrivacySettings failed: " and the error.
    QCoro::Task<> applyPrivacySettings(bool analytics, bool crash);
    // Initialises the back end's default app when it has none yet.
    QCoro::Task<> ensureFirebaseInitialized();

    // The navigator's screen-view observer; null until init has succeeded.
    ScreenViewObserver *observer() const { return m_observer.get(); }

    // Records an uncaught error as a fatal crash report; nothing until init has succeeded.
    void recordFatalError(const QString &error, const QString &stack = {});

    bool isInitialized() const { return m_initialized; }
    // Whether the back end's analytics collection is switched on (false until init has switched it).
    bool analyticsCollectionEnabled() const { return m_analytics && m_analyticsCollection; }

private:
    friend class ScreenViewObserver;

    std::unique_ptr<TelemetryBackend> m_backend;
    bool m_initialized = false;
    bool m_analytics = false; // the back end's analytics handle has been taken
    bool m_analyticsCollection = false;
    bool m_errorReporting = false;
    std::unique_ptr<ScreenViewObserver> m_observer;
};

} // namespace kav::app
