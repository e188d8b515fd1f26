// Cost of a live threat event with the dashboard open: the page at 420 x 860, loaded from the sample
// backend on loopback, fed threat frames through the realtime stack (the WebSocket service's text
// handler, the stream service, the connection manager, the page's provider) on a manual clock.
//
// BM_DashboardEventEachSecond: one event, then a second of the clock and the event loop run until it
//   is idle (layout and painting included), 1,000 times: the time per event at one event a second.
// BM_DashboardIdleSecond: the same second and event loop without an event, 1,000 times.
// BM_DashboardEventFlood: 1,000 events handed over at once, then a second and the event loop: the
//   time per event of a burst.
// The events are of low, medium and informational severity, so no refresh of the backend answers
// runs while they are measured.
//
// For instruction counts per event: valgrind --tool=callgrind --toggle-collect='*feedOneEvent*'
//   bench-bin/bench_dashboard_events --benchmark_filter=EachSecond, and divide by the events fed.
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/connectivity_source.h"
#include "platform/secure_storage.h"
#include "presentation/theme/app_theme.h"
#include "providers/dashboard_provider.h"
#include "screens/dashboard_screen.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"
#include "services/realtime/connection_manager.h"
#include "services/realtime/threat_stream_service.h"
#include "services/realtime/web_socket_service.h"

#include "sample_server.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;

namespace {

constexpr int kEvents = 1000;

class NoNetwork final : public ConnectivitySource {
public:
    QCoro::Task<ConnectivityResults> checkConnectivity() override { co_return {ConnectivityType::none}; }
};

// Runs the event loop until `done` holds (or ten seconds passed).
template<typename Done> bool spinUntil(Done done)
{
    QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

template<typename T> void run(QCoro::Task<T> task)
{
    bool done = false;
    auto wrapper = [](QCoro::Task<T> inner, bool &flag) -> QCoro::Task<> {
        try {
            co_await inner;
        } catch (...) {
        }
        flag = true;
    }(std::move(task), done);
    spinUntil([&] { return done; });
}

// Everything the page needs, torn down in reverse.
class Environment {
public:
    Environment()
    {
        m_prefs = std::make_unique<PreferenceStore>(m_dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_prefs.get());
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("bench-device"));
        SecureStorage::setInstance(&m_secure);
        Clock::setInstance(&m_clock);

        kav::devbackend::SampleBackendOptions options;
        options.requireToken = false; // the manual clock would otherwise see its token expire
        m_server = std::make_unique<kav::devbackend::SampleServer>(options);
        m_server->setEventInterval(std::chrono::hours(24));
        m_server->listenOnLoopback(0);
        ApiConfig::baseUrl = m_server->baseUrl().toString();
        KavandorApiClient::resetInstance();
        KavandorApiClient::instance().setRetrySleep(
            [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        run(KavandorApiClient::instance().init(m_server->baseUrl().toString()));
        run(KavandorApiClient::instance().registrationSettled());

        m_webSocket = std::make_unique<WebSocketService>();
        m_stream = std::make_unique<ThreatStreamService>(*m_webSocket);
        m_manager = std::make_unique<ConnectionManager>(*m_stream, m_connectivity);
        ConnectionManager::setInstance(m_manager.get());

        m_screen = std::make_unique<DashboardScreen>();
        m_screen->resize(420, 860);
        m_screen->show();
        spinUntil([this] {
            return m_screen->isInitialized() &&
                   m_screen->provider().loadState() == DashboardLoadState::loaded;
        });
        settle();
    }

    ~Environment()
    {
        m_screen.reset();
        settle();
        ConnectionManager::setInstance(nullptr);
        m_manager.reset();
        m_stream.reset();
        m_webSocket.reset();
        KavandorApiClient::resetInstance();
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ApiConfig::reset();
        Clock::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    WebSocketService &webSocket() { return *m_webSocket; }
    ManualClock &clock() { return m_clock; }
    DashboardScreen &screen() { return *m_screen; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    InMemorySecureStorage m_secure;
    ManualClock m_clock;
    NoNetwork m_connectivity;
    std::unique_ptr<kav::devbackend::SampleServer> m_server;
    std::unique_ptr<WebSocketService> m_webSocket;
    std::unique_ptr<ThreatStreamService> m_stream;
    std::unique_ptr<ConnectionManager> m_manager;
    std::unique_ptr<DashboardScreen> m_screen;
};

QString frame(int index)
{
    static const char *const severities[] = {"low", "medium", "info"};
    return QStringLiteral(R"({"type":"threat","data":{"type":"domain","value":"host-%1.example",)"
                          R"("severity":"%2","description":"Phishing landing page seen in the wild"}})")
        .arg(index)
        .arg(QLatin1String(severities[index % 3]));
}

// One event at one a second: handed to the stream, then the clock's second and an idle event loop.
[[gnu::noinline]] void feedOneEvent(Environment &env, const QString &text)
{
    env.webSocket().handleTextMessage(text);
    env.clock().advance(1s);
    settle();
}

[[gnu::noinline]] void idleSecond(Environment &env)
{
    env.clock().advance(1s);
    settle();
}

[[gnu::noinline]] void feedBurst(Environment &env, const QList<QString> &texts)
{
    for (const QString &text : texts)
        env.webSocket().handleTextMessage(text);
    env.clock().advance(1s);
    settle();
}

void BM_DashboardEventEachSecond(benchmark::State &state)
{
    Environment env;
    QList<QString> texts;
    for (int i = 0; i < kEvents; ++i)
        texts.append(frame(i));
    int next = 0;
    for (auto _ : state)
        feedOneEvent(env, texts.at(next++ % kEvents));
    state.SetItemsProcessed(state.iterations());
    if (env.screen().provider().realtimeEvents().isEmpty())
        state.SkipWithError("no event reached the dashboard");
}
// 1,000 events in 1,000 simulated seconds: three silent refreshes of the 300 s timer fall inside.
BENCHMARK(BM_DashboardEventEachSecond)->Iterations(kEvents)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The same second without an event: what the page costs while nothing arrives.
void BM_DashboardIdleSecond(benchmark::State &state)
{
    Environment env;
    for (auto _ : state)
        idleSecond(env);
}
BENCHMARK(BM_DashboardIdleSecond)->Iterations(kEvents)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_DashboardEventFlood(benchmark::State &state)
{
    Environment env;
    QList<QString> texts;
    for (int i = 0; i < kEvents; ++i)
        texts.append(frame(i));
    for (auto _ : state)
        feedBurst(env, texts);
    state.SetItemsProcessed(state.iterations() * kEvents);
    if (env.screen().provider().realtimeEvents().isEmpty())
        state.SkipWithError("no event reached the dashboard");
}
BENCHMARK(BM_DashboardEventFlood)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::apply(&app, Brightness::Dark);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
