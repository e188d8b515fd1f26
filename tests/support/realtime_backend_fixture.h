#pragma once
// What the dashboard tests share: a temporary preference store holding a device id, in-memory secure
// storage, a manual clock standing at 2026-01-01 12:00, a fake backend, a fake WebSocket server the
// threat stream connects to, and the realtime stack (WebSocket service, connectivity, threat stream,
// connection manager installed as the process-wide one) with the backend client started against the
// fake backend. serveDashboardSamples() answers the three dashboard fetches with the samples of
// tests/data/api/dashboard.
//
// The fixture is set up on construction and torn down on destruction; a test class that keeps one as a
// member constructs it `deferred` and calls setUp() in init() and tearDown() in cleanup().
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/connectivity_source.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "services/realtime/connection_manager.h"
#include "services/realtime/threat_stream_service.h"
#include "services/realtime/web_socket_service.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/fake_websocket_server.h"
#include "support/json_samples.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <memory>

namespace kav::test {

// The wire paths of the dashboard's three fetches.
inline const QString DashboardSummaryPath = QStringLiteral("/api/v1/stats/dashboard");
inline const QString DashboardStatsPath = QStringLiteral("/api/v1/stats");
inline const QString DashboardProtectionPath = QStringLiteral("/api/v1/stats/protection");

// A connectivity source that always reports the same links.
class FixedConnectivity final : public app::ConnectivitySource {
public:
    explicit FixedConnectivity(app::ConnectivityResults results) : m_results(std::move(results)) {}
    QCoro::Task<app::ConnectivityResults> checkConnectivity() override { co_return m_results; }

private:
    app::ConnectivityResults m_results;
};

// Makes the connectivity source of the realtime stack from the links it is to report.
using ConnectivityFactory = std::function<std::unique_ptr<app::ConnectivitySource>(app::ConnectivityResults)>;

struct RealtimeBackendOptions {
    // Runs a fake WebSocket server and points the stream at it; without one the stream points at a
    // local port nothing listens on.
    bool webSocketServer = true;
    // Starts the backend client against the fake backend during set-up; without it the test calls
    // startClient() itself.
    bool startClient = true;
    // The connectivity source of the realtime stack (a FixedConnectivity when not given).
    ConnectivityFactory connectivity;
};

class RealtimeBackendFixture {
public:
    struct Deferred {};
    static constexpr Deferred deferred{};

    explicit RealtimeBackendFixture(RealtimeBackendOptions options = {}) { setUp(std::move(options)); }
    explicit RealtimeBackendFixture(Deferred) {}
    ~RealtimeBackendFixture() { tearDown(); }
    RealtimeBackendFixture(const RealtimeBackendFixture &) = delete;
    RealtimeBackendFixture &operator=(const RealtimeBackendFixture &) = delete;

    // Sets up the environment with the realtime stack reporting no network.
    void setUp(RealtimeBackendOptions options = {})
    {
        tearDown();
        m_options = std::move(options);
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<app::PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        app::PreferenceStore::setInstance(m_prefs.get());
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        m_secure = std::make_unique<app::InMemorySecureStorage>();
        app::SecureStorage::setInstance(m_secure.get());
        m_clock = std::make_unique<app::ManualClock>(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        app::Clock::setInstance(m_clock.get());
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->isListening());
        if (m_options.webSocketServer) {
            m_wsServer = std::make_unique<FakeWebSocketServer>();
            app::ApiConfig::baseUrl = m_wsServer->httpBaseUrl().toString(); // where the stream connects
        } else {
            app::ApiConfig::baseUrl = QStringLiteral("http://127.0.0.1:1");
        }
        if (m_options.startClient)
            startClient(m_backend->baseUrl().toString());
        startRealtime(false);
    }

    // Undoes setUp(): the realtime stack goes before the client, the servers after it, and objects
    // whose deletion was deferred go before the clock and the stores.
    void tearDown()
    {
        if (!m_dir)
            return;
        app::ConnectionManager::setInstance(nullptr);
        m_manager.reset();
        m_stream.reset();
        m_connectivity.reset();
        m_webSocket.reset();
        app::KavandorApiClient::resetInstance();
        m_wsServer.reset();
        m_backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::ApiConfig::reset();
        app::Clock::setInstance(nullptr);
        m_clock.reset();
        app::SecureStorage::setInstance(nullptr);
        m_secure.reset();
        app::PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
    }

    // A fresh backend client (retries without waiting) started against `baseUrl`.
    void startClient(const QString &baseUrl)
    {
        app::KavandorApiClient::resetInstance();
        app::KavandorApiClient::instance().setRetrySleep(
            [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        await(app::KavandorApiClient::instance().init(baseUrl));
        await(app::KavandorApiClient::instance().registrationSettled());
    }

    // Replaces the realtime stack; `network` decides whether its connectivity reports a link.
    void startRealtime(bool network)
    {
        app::ConnectivityResults results{network ? app::ConnectivityType::wifi : app::ConnectivityType::none};
        m_webSocket = std::make_unique<app::WebSocketService>();
        m_connectivity = m_options.connectivity ? m_options.connectivity(std::move(results))
                                                : std::make_unique<FixedConnectivity>(std::move(results));
        m_stream = std::make_unique<app::ThreatStreamService>(*m_webSocket);
        m_manager = std::make_unique<app::ConnectionManager>(*m_stream, *m_connectivity);
        app::ConnectionManager::setInstance(m_manager.get());
    }

    // Answers the dashboard summary with `summary` and statistics and protection status with their
    // samples.
    void serveDashboardSamples(const QJsonObject &summary)
    {
        m_backend->on("GET", DashboardSummaryPath, FakeResponse::json(summary));
        m_backend->on("GET", DashboardStatsPath,
                      FakeResponse::json(dashboardSample(QStringLiteral("stats.json"))));
        m_backend->on("GET", DashboardProtectionPath,
                      FakeResponse::json(dashboardSample(QStringLiteral("protection_status.json"))));
    }
    // The same with the summary sample.
    void serveDashboardSamples()
    {
        serveDashboardSamples(dashboardSample(QStringLiteral("dashboard_summary.json")));
    }

    // tests/data/api/dashboard/<name> as a JSON object.
    static QJsonObject dashboardSample(const QString &name)
    {
        return sampleObject(QStringLiteral("dashboard/") + name);
    }

    FakeBackend &backend() { return *m_backend; }
    FakeWebSocketServer &wsServer() { return *m_wsServer; }
    app::ManualClock &clock() { return *m_clock; }
    app::PreferenceStore &prefs() { return *m_prefs; }
    app::InMemorySecureStorage &secure() { return *m_secure; }
    app::WebSocketService &webSocket() { return *m_webSocket; }
    app::ConnectivitySource &connectivity() { return *m_connectivity; }
    app::ThreatStreamService &stream() { return *m_stream; }
    app::ConnectionManager &manager() { return *m_manager; }

private:
    RealtimeBackendOptions m_options;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<app::PreferenceStore> m_prefs;
    std::unique_ptr<app::InMemorySecureStorage> m_secure;
    std::unique_ptr<app::ManualClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<FakeWebSocketServer> m_wsServer;
    std::unique_ptr<app::WebSocketService> m_webSocket;
    std::unique_ptr<app::ConnectivitySource> m_connectivity;
    std::unique_ptr<app::ThreatStreamService> m_stream;
    std::unique_ptr<app::ConnectionManager> m_manager;
};

} // namespace kav::test
