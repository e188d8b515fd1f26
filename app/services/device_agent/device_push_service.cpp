#include "services/device_agent/device_push_service.h"

#include "core/error_text.h"
#include "core/preference_store.h"
#include "platform/cloud_core.h"
#include "services/api/kavandor_api_client.h"
#include "services/device_agent/device_agent.h"
#include "services/device_agent/device_agent_log.h"
#include "services/notifications/notification_service.h"

#include <kavengine/codec.h>

namespace kav::app {

DevicePushService &DevicePushService::instance()
{
    static DevicePushService service;
    return service;
}

void DevicePushService::reset()
{
    m_registeredToken.reset();
    m_initialized = false;
}

QCoro::Task<> DevicePushService::init()
{
    if (m_initialized)
        co_return;
    m_initialized = true;
    co_await setUp();
}

QCoro::Task<> DevicePushService::setUp()
{
    try {
        if ((co_await CloudCore::apps()).isEmpty())
            co_await CloudCore::initializeApp();
        if (PreferenceStore::instance().boolOr(QStringLiteral("permissions_primed"), false))
            co_await NotificationService::instance().requestNotificationPermission();
        // The messaging component (tokens, refresh events and messages) would follow here; this build
        // has none, so a successful core set-up still delivers no push message.
        qCDebug(lcDevicePush).noquote() << QStringLiteral("push messaging initialized");
    } catch (const engine::PlatformException &error) {
        qCDebug(lcDevicePush).noquote()
            << QStringLiteral(
                   "push messaging init failed (%1) — push disabled this session, agent polling remains: %2")
                   .arg(error.code(), error.message());
    } catch (...) {
        qCDebug(lcDevicePush).noquote()
            << QStringLiteral(
                   "push messaging init failed — push disabled this session, agent polling remains: ") +
                   errorText(std::current_exception());
    }
}

QCoro::Task<bool> DevicePushService::registerToken(QString token)
{
    if (token.isEmpty()) {
        qCDebug(lcDevicePush).noquote() << QStringLiteral("ignoring empty push token");
        co_return false;
    }
    if (m_registeredToken == token)
        co_return true;
    try {
        const bool accepted = co_await KavandorApiClient::instance().registerPushToken(token);
        if (accepted) {
            m_registeredToken = token;
            qCDebug(lcDevicePush).noquote() << QStringLiteral("push token registered with backend");
        }
        co_return accepted;
    } catch (...) {
        qCDebug(lcDevicePush).noquote()
            << QStringLiteral("failed to register push token: ") + errorText(std::current_exception());
    }
    co_return false;
}

QCoro::Task<> DevicePushService::onPushReceived(QVariantMap data)
{
    qCDebug(lcDevicePush).noquote() << QStringLiteral(
                                           "push received → polling device agent now (payload keys: [%1])")
                                           .arg(data.keys().join(QStringLiteral(", ")));
    try {
        co_await DeviceAgent::instance().pollNow();
    } catch (...) {
        qCDebug(lcDevicePush).noquote()
            << QStringLiteral("agent poll after push failed: ") + errorText(std::current_exception());
    }
}

QCoro::Task<> kavandorPushBackgroundHandler(QVariantMap message)
{
    Q_UNUSED(message); // only waking matters, never the content
    try {
        if ((co_await CloudCore::apps()).isEmpty())
            co_await CloudCore::initializeApp();
    } catch (...) {
        qCDebug(lcDevicePush).noquote() << QStringLiteral("push core set-up failed in background: ") +
                                               errorText(std::current_exception());
    }
    co_await DeviceAgent::runHeadlessCycle();
}

QCoro::Task<bool> deviceAgentBackgroundDispatcher()
{
    co_return co_await DeviceAgent::runHeadlessCycle();
}

} // namespace kav::app
