#pragma once
// What every realtime test needs: a manual clock, a preference store in a temporary folder, an
// in-memory secure storage and a fake WebSocket server that the backend base URL points at.
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/realtime/web_socket_service.h"
#include "support/fake_websocket_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace kav::test {

struct RealtimeFixture {
    kav::app::ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0, 0, 0))};
    kav::app::ScopedClock scopedClock{clock};
    QTemporaryDir dir;
    kav::app::PreferenceStore store{dir.path() + QStringLiteral("/prefs.json")};
    kav::app::InMemorySecureStorage secureStorage;
    FakeWebSocketServer server;

    RealtimeFixture()
    {
        kav::app::PreferenceStore::setInstance(&store);
        kav::app::SecureStorage::setInstance(&secureStorage);
        kav::app::ApiConfig::baseUrl = server.httpBaseUrl().toString();
    }
    ~RealtimeFixture()
    {
        kav::app::ApiConfig::reset();
        kav::app::SecureStorage::setInstance(nullptr);
        kav::app::PreferenceStore::setInstance(nullptr);
    }
};

// Runs the event loop until `service` is in `state` (true) or five seconds pass.
inline bool waitForState(kav::app::WebSocketService &service, kav::app::WebSocketState state)
{
    if (service.state() == state)
        return true;
    QSignalSpy spy(&service, &kav::app::WebSocketService::stateStream);
    for (int i = 0; i < 100 && service.state() != state; ++i)
        spy.wait(50);
    return service.state() == state;
}

} // namespace kav::test
