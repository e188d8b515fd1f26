#pragma once
// What the settings screens need in a test: a preference store on a temporary file, in-memory
// secure storage, notification and telemetry services on fakes, a loaded SettingsProvider and a
// shown navigator to push the screen under test on.
#include "app/services/notifications/fake_notification_facility.h"
#include "app/services/telemetry/fake_telemetry_backend.h"
#include "support/await.h"

#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "providers/settings_provider.h"
#include "services/notifications/notification_service.h"
#include "services/telemetry/telemetry_service.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kav::test {

struct SettingsFixture {
    SettingsFixture()
        : store(dir.filePath(QStringLiteral("prefs.json"))),
          notifications(std::unique_ptr<app::LocalNotificationFacility>(new FakeNotificationFacility)),
          telemetry(std::unique_ptr<app::TelemetryBackend>(telemetryBackend))
    {
        app::setAnimationsEnabled(false);
        app::PreferenceStore::setInstance(&store);
        app::SecureStorage::setInstance(&secure);
        app::NotificationService::setInstance(&notifications);
        app::TelemetryService::setInstance(&telemetry);
        settings = std::make_unique<app::SettingsProvider>();
        await(settings->init());
        navigatorOwner = std::make_unique<app::Navigator>();
        navigatorOwner->resize(420, 900);
    }
    ~SettingsFixture()
    {
        navigatorOwner.reset(); // the screens go before the provider they show
        settings.reset();
        app::PreferenceStore::setInstance(nullptr);
        app::SecureStorage::setInstance(nullptr);
        app::NotificationService::setInstance(nullptr);
        app::TelemetryService::setInstance(nullptr);
    }

    // Makes `screen` the navigator's page and shows it.
    template<typename T> T *show(T *screen)
    {
        navigator().setHome(screen);
        navigator().show();
        if (!QTest::qWaitForWindowExposed(&navigator()))
            qWarning("navigator not exposed");
        return screen;
    }

    app::Navigator &navigator() const { return *navigatorOwner; }
    app::SnackBarHost *snackBars() const { return navigatorOwner->snackBars(); }

    QTemporaryDir dir;
    app::PreferenceStore store;
    app::InMemorySecureStorage secure;
    FakeTelemetryBackend *telemetryBackend = new FakeTelemetryBackend; // owned by `telemetry`
    app::NotificationService notifications;
    app::TelemetryService telemetry;
    std::unique_ptr<app::SettingsProvider> settings;
    std::unique_ptr<app::Navigator> navigatorOwner;
};

} // namespace kav::test
