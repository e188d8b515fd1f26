#pragma once
// A crash and usage reporting back end for tests: records the calls made on it in order.
#include "services/telemetry/telemetry_backend.h"

#include <kavengine/codec.h>

#include <QStringList>

namespace kav::test {

class FakeTelemetryBackend final : public kav::app::TelemetryBackend {
public:
    QCoro::Task<QStringList> apps() override
    {
        calls << QStringLiteral("apps");
        co_return appNames;
    }
    QCoro::Task<> initializeApp() override
    {
        calls << QStringLiteral("initializeApp");
        if (unavailable)
            throw kav::engine::PlatformException(QStringLiteral("unavailable"),
                                                 QStringLiteral("unavailable on this build"));
        appNames << QStringLiteral("[DEFAULT]");
        co_return;
    }
    QCoro::Task<> setCrashCollectionEnabled(bool enabled) override
    {
        calls << QStringLiteral("crash=%1").arg(enabled);
        co_return;
    }
    QCoro::Task<> setAnalyticsCollectionEnabled(bool enabled) override
    {
        calls << QStringLiteral("analytics=%1").arg(enabled);
        co_return;
    }
    void logScreenView(const QString &screenName) override { screenViews << screenName; }
    void recordFatalError(const QString &error, const QString &stack) override
    {
        Q_UNUSED(stack);
        fatalErrors << error;
    }

    bool unavailable = false;
    QStringList appNames;
    QStringList calls;
    QStringList screenViews;
    QStringList fatalErrors;
};

} // namespace kav::test
