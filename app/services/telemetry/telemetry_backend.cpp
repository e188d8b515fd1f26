#include "services/telemetry/telemetry_backend.h"

#include "platform/cloud_core.h"

#include <kavengine/codec.h>

namespace kav::app {

namespace {

[[noreturn]] void unavailable()
{
    throw engine::PlatformException(QStringLiteral("unavailable"),
                                    QStringLiteral("unavailable on this build"));
}

} // namespace

QCoro::Task<QStringList> UnavailableTelemetryBackend::apps()
{
    QStringList names = co_await CloudCore::apps();
    co_return names;
}

QCoro::Task<> UnavailableTelemetryBackend::initializeApp()
{
    co_await CloudCore::initializeApp();
}

QCoro::Task<> UnavailableTelemetryBackend::setCrashCollectionEnabled(bool enabled)
{
    Q_UNUSED(enabled);
    unavailable();
    co_return;
}

QCoro::Task<> UnavailableTelemetryBackend::setAnalyticsCollectionEnabled(bool enabled)
{
    Q_UNUSED(enabled);
    unavailable();
    co_return;
}

void UnavailableTelemetryBackend::logScreenView(const QString &screenName)
{
    Q_UNUSED(screenName);
}

void UnavailableTelemetryBackend::recordFatalError(const QString &error, const QString &stack)
{
    Q_UNUSED(error);
    Q_UNUSED(stack);
}

} // namespace kav::app
