#include "services/device_agent/biometric_app_lock.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"
#include "platform/local_auth.h"
#include "services/device_agent/device_agent.h"
#include "services/device_agent/device_agent_log.h"

#include <kavengine/codec.h>

namespace kav::app {

namespace {
BiometricAppLock *g_lock = nullptr;
} // namespace

BiometricAppLock::BiometricAppLock(QObject *parent) : QObject(parent) {}

BiometricAppLock &BiometricAppLock::instance()
{
    if (g_lock)
        return *g_lock;
    static BiometricAppLock *process = new BiometricAppLock;
    return *process;
}

void BiometricAppLock::setInstance(BiometricAppLock *lock)
{
    g_lock = lock;
}

bool BiometricAppLock::switchOn()
{
    try {
        return PreferenceStore::instance().boolOr(QLatin1String(settings_keys::privBiometric), false);
    } catch (...) {
        return false;
    }
}

QCoro::Task<bool> BiometricAppLock::isEnabled()
{
    co_return switchOn();
}

QCoro::Task<bool> BiometricAppLock::isAvailable()
{
    try {
        co_return co_await LocalAuthentication::isDeviceSupported();
    } catch (const engine::PlatformException &error) {
        qCDebug(lcAppLock).noquote() << QStringLiteral("biometric availability check failed: ") +
                                            error.code();
    } catch (const engine::MissingPluginException &) {
        qCDebug(lcAppLock).noquote() << QStringLiteral(
            "biometric availability check failed: no user verification "
            "on this system");
    }
    co_return false;
}

QCoro::Task<int> BiometricAppLock::lockTimeoutMinutes()
{
    try {
        co_return int(PreferenceStore::instance().intOr(QLatin1String(settings_keys::privLockTimeout), 0));
    } catch (...) {
        co_return 0;
    }
}

void BiometricAppLock::lock()
{
    if (m_locked)
        return;
    m_locked = true;
    Q_EMIT changed();
}

bool BiometricAppLock::relocksAfter(std::optional<QDateTime> pausedAt, int timeoutMinutes,
                                    const QDateTime &now)
{
    if (timeoutMinutes == 0)
        return true;
    if (!pausedAt)
        return false;
    const qint64 elapsedMs = pausedAt->msecsTo(now);
    return elapsedMs >= qint64(timeoutMinutes) * 60000;
}

QCoro::Task<> BiometricAppLock::resume(std::optional<QDateTime> pausedAt)
{
    if (!m_locked) {
        QPointer<BiometricAppLock> self(this);
        const int timeout = co_await lockTimeoutMinutes();
        if (!self || !relocksAfter(pausedAt, timeout, Clock::instance().now()))
            co_return;
        lock();
    }
    startDetached([](BiometricAppLock *lock) -> QCoro::Task<> { co_await lock->authenticate(); }(this),
                  "BiometricAppLock.authenticate");
}

QCoro::Task<bool> BiometricAppLock::authenticate()
{
    if (m_authenticating)
        co_return !m_locked;
    m_authenticating = true;
    QPointer<BiometricAppLock> self(this);
    bool verified = false;
    try {
        const QString reason = QString::fromLatin1(kReason);
        AuthenticationOptions options;
        options.useErrorDialogs = true;
        options.stickyAuth = true;
        options.sensitiveTransaction = true;
        options.biometricOnly = false;
        verified = co_await LocalAuthentication::authenticate(reason, options);
    } catch (const engine::PlatformException &error) {
        qCDebug(lcAppLock).noquote() << QStringLiteral("authenticate() PlatformException: ") + error.code();
        verified = false;
    } catch (const engine::MissingPluginException &) {
        // No way to verify the user here: stays locked (the gate never locks on such a system).
        qCDebug(lcAppLock).noquote() << QStringLiteral("authenticate() unavailable: no user verification");
        verified = false;
    } catch (...) {
        if (self)
            m_authenticating = false;
        throw;
    }
    if (!self)
        co_return false;
    if (verified) {
        m_failedAttempts = 0;
        m_locked = false;
        Q_EMIT changed();
        m_authenticating = false;
        co_return true;
    }
    co_await onFailedAttempt();
    if (self)
        m_authenticating = false;
    co_return false;
}

QCoro::Task<> BiometricAppLock::onFailedAttempt()
{
    ++m_failedAttempts;
    qCDebug(lcAppLock).noquote() << QStringLiteral("app-lock failed attempt #%1").arg(m_failedAttempts);
    Q_EMIT changed();
    if (m_failedAttempts >= kSelfieThreshold) {
        ++m_selfieAttempts;
        startDetached(captureThiefSelfie(m_failedAttempts), "BiometricAppLock.captureThiefSelfie");
    }
    co_return;
}

void BiometricAppLock::setSelfieStatus(const QString &status)
{
    m_lastSelfieStatus = status;
    qCDebug(lcAppLock).noquote() << status;
    Q_EMIT selfieAttemptFinished();
}

QCoro::Task<> BiometricAppLock::captureThiefSelfie(int attemptCount)
{
    DeviceAgent &agent = DeviceAgent::instance();
    if (!agent.policy().enableThiefSelfie) {
        setSelfieStatus(QStringLiteral("failed-unlock selfie skipped: thief selfie disabled in settings"));
        co_return;
    }
    QString deviceId;
    if (agent.api() && !agent.api()->deviceId().isEmpty()) {
        deviceId = agent.api()->deviceId();
    } else {
        try {
            deviceId =
                PreferenceStore::instance().stringOr(QLatin1String(DeviceAgent::kDeviceIdKey), QString());
        } catch (...) {
            deviceId.clear();
        }
    }
    if (deviceId.isEmpty()) {
        setSelfieStatus(QStringLiteral("failed-unlock selfie skipped: device not registered yet"));
        co_return;
    }
    QPointer<BiometricAppLock> self(this);
    std::optional<SelfieCaptureResult> result;
    try {
        result = co_await m_selfieCapture.captureAndUpload(DeviceAgentApi(deviceId),
                                                           QStringLiteral("wrong_pin"), attemptCount);
    } catch (...) {
        result = SelfieCaptureResult{.error = errorText(std::current_exception())};
    }
    if (!self)
        co_return;
    if (result->selfieId)
        setSelfieStatus(QStringLiteral("failed-unlock selfie uploaded (id=%1)").arg(*result->selfieId));
    else
        setSelfieStatus(QStringLiteral("failed-unlock selfie failed: ") + result->error.value_or(QString()));
}

} // namespace kav::app
