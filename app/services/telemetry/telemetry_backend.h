#pragma once
// The crash and usage reporting back end as telemetry uses it. This build has none: the
// cloud-services core reports itself unavailable, and every collection switch fails with
// engine::PlatformException("unavailable", "unavailable on this build").
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

namespace kav::app {

class TelemetryBackend {
public:
    virtual ~TelemetryBackend() = default;

    // The names of the back end's initialised apps.
    virtual QCoro::Task<QStringList> apps() = 0;
    // Initialises the default app with the platform's default configuration.
    virtual QCoro::Task<> initializeApp() = 0;
    virtual QCoro::Task<> setCrashCollectionEnabled(bool enabled) = 0;
    virtual QCoro::Task<> setAnalyticsCollectionEnabled(bool enabled) = 0;
    // Usage analytics: one screen view.
    virtual void logScreenView(const QString &screenName) = 0;
    // Crash reporting: one fatal error with its stack (may be empty).
    virtual void recordFatalError(const QString &error, const QString &stack) = 0;
};

// The back end of this build: the cloud-services core of the host program, without crash or usage
// reporting.
class UnavailableTelemetryBackend final : public TelemetryBackend {
public:
    QCoro::Task<QStringList> apps() override;
    QCoro::Task<> initializeApp() override;
    QCoro::Task<> setCrashCollectionEnabled(bool enabled) override;
    QCoro::Task<> setAnalyticsCollectionEnabled(bool enabled) override;
    void logScreenView(const QString &screenName) override;
    void recordFatalError(const QString &error, const QString &stack) override;
};

} // namespace kav::app
