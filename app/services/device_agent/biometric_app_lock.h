#pragma once
// The app lock: the system's user verification in front of the whole interface. It is active only
// when the "Biometric Lock" switch (priv_biometric) is on and this machine can verify its user; the
// gate around the navigator (widgets/app_lock_gate.h) reads both once when it starts. While active
// the application starts locked, relocks when it comes back to the foreground (at once, or after
// priv_lock_timeout idle minutes) and shows the lock screen until a verification succeeds. From the
// third failed attempt on, each further failure asks for a photo of whoever holds the device, taken
// and uploaded for this device when the agent's policy allows thief selfies.
#include "services/device_agent/agent_capabilities.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kav::app {

class BiometricAppLock : public QObject {
    Q_OBJECT
public:
    static constexpr int kSelfieThreshold = 3;
    static constexpr const char *kReason = "Authenticate to unlock Kavandor";

    explicit BiometricAppLock(QObject *parent = nullptr);

    // The process-wide lock, created on first use and never disposed; tests install their own (not
    // owned; nullptr restores the process-wide one).
    static BiometricAppLock &instance();
    static void setInstance(BiometricAppLock *lock);

    // priv_biometric (false when absent or unreadable).
    QCoro::Task<bool> isEnabled();
    static bool switchOn();
    // Whether this machine can verify its user: true only for an explicit yes. A platform error or a
    // missing plug-in is false (logged); anything else passes on.
    QCoro::Task<bool> isAvailable();
    // priv_lock_timeout in minutes (0 when absent or unreadable: relock on every resume).
    QCoro::Task<int> lockTimeoutMinutes();

    void lock();
    // Asks the system to verify the user; true when the interface is unlocked afterwards. A request
    // while one is open starts nothing. A refusal or a platform error is a failed attempt.
    QCoro::Task<bool> authenticate();

    // Whether a resume after the window was hidden at `pausedAt` (none: never hidden) relocks with a
    // time-out of `timeoutMinutes`, at `now`. Exactly the time-out relocks.
    static bool relocksAfter(std::optional<QDateTime> pausedAt, int timeoutMinutes, const QDateTime &now);
    // The application came back after being hidden at `pausedAt`: still locked, it asks again; unlocked,
    // it relocks and asks when the time-out (read now) has run out. The request is not awaited.
    QCoro::Task<> resume(std::optional<QDateTime> pausedAt);

    bool isLocked() const { return m_locked; }
    int failedAttempts() const { return m_failedAttempts; }
    bool isAuthenticating() const { return m_authenticating; }
    std::optional<QString> lastSelfieStatus() const { return m_lastSelfieStatus; }
    // Test hook: the camera behind the failed-unlock photo.
    void setSelfieCapture(SelfieCapture capture) { m_selfieCapture = std::move(capture); }
    // How many photo attempts were started (for tests of the threshold).
    int selfieAttempts() const { return m_selfieAttempts; }

Q_SIGNALS:
    void changed();
    // A photo attempt ended (its outcome is lastSelfieStatus()).
    void selfieAttemptFinished();

private:
    QCoro::Task<> onFailedAttempt();
    QCoro::Task<> captureThiefSelfie(int attemptCount);
    void setSelfieStatus(const QString &status);

    SelfieCapture m_selfieCapture;
    bool m_locked = true;
    int m_failedAttempts = 0;
    bool m_authenticating = false;
    int m_selfieAttempts = 0;
    std::optional<QString> m_lastSelfieStatus;
};

} // namespace kav::app
