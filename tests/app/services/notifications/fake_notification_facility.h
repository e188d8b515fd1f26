#pragma once
// A notification facility for tests: records what it is asked to show and fails when told to.
#include "services/notifications/local_notification_facility.h"

#include <kavengine/codec.h>

#include <QList>

namespace kav::test {

class FakeNotificationFacility final : public kav::app::LocalNotificationFacility {
public:
    QCoro::Task<> initialize() override
    {
        ++initializeCalls;
        if (failInitialize)
            throw kav::engine::PlatformException(QStringLiteral("init-failed"),
                                                 QStringLiteral("cannot prepare"));
        co_return;
    }

    QCoro::Task<> show(kav::app::LocalNotificationRequest request) override
    {
        attempts.append(request);
        if (failShow)
            throw kav::engine::PlatformException(QStringLiteral("unavailable"),
                                                 QStringLiteral("no desktop notification server"));
        shown.append(request);
        co_return;
    }

    QCoro::Task<bool> requestPermission() override { co_return permission; }

    int initializeCalls = 0;
    bool failInitialize = false;
    bool failShow = false;
    bool permission = true;
    QList<kav::app::LocalNotificationRequest> attempts; // every show(), failed or not
    QList<kav::app::LocalNotificationRequest> shown;    // the successful ones
};

} // namespace kav::test
