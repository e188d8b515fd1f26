#pragma once
// Push handling of the device agent: the device's push token goes to the backend, and every push
// message received while the application runs makes the agent poll at once. This build has no push
// messaging platform (the cloud-services core answers "unavailable"), so the set-up ends in one logged
// failure and the agent relies on its 60 s and resume polls.
//
// The two background entry points exist for systems that wake the application for a push message or
// a scheduled task; nothing calls them here. Each runs one headless agent cycle.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kav::app {

class DevicePushService {
public:
    static DevicePushService &instance();

    // Runs the set-up once (later calls return at once), whatever its outcome.
    QCoro::Task<> init();
    // Registers `token` with the backend unless it is empty (false) or already registered (true).
    QCoro::Task<bool> registerToken(QString token);
    // A push message: the agent polls now. Never throws.
    QCoro::Task<> onPushReceived(QVariantMap data);

    bool isInitialized() const { return m_initialized; }
    std::optional<QString> registeredToken() const { return m_registeredToken; }
    // Forgets the set-up and the token (tests).
    void reset();

private:
    QCoro::Task<> setUp();

    std::optional<QString> m_registeredToken;
    bool m_initialized = false;
};

// A push message while the application is not in the foreground: one headless agent cycle.
QCoro::Task<> kavandorPushBackgroundHandler(QVariantMap message);
// A scheduled background task: one headless agent cycle; true when it succeeded.
QCoro::Task<bool> deviceAgentBackgroundDispatcher();

} // namespace kav::app
