#pragma once
// The gate the whole navigator sits in: while the app lock is active and locked it shows the lock
// screen instead of its child. It reads the "Biometric Lock" switch and whether this machine can
// verify its user once, when it starts; switching the lock on or off takes effect at the next start.
//
// It fails closed: with the switch on, a neutral placeholder stands in for the child until the check
// has answered, and an unexpected failure of the check or of a verification keeps the lock screen up
// with the failure and a retry. With the switch off (the default) the child shows from the start.
// While active, the application relocks when it comes back to the foreground, at once or after
// priv_lock_timeout idle minutes (BiometricAppLock::resume).
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedLayout;

namespace kav::app {

class BiometricAppLock;

class AppLockGate : public QWidget {
    Q_OBJECT
public:
    enum class Face { child, placeholder, lockScreen };

    // Takes ownership of `child` (nullptr: the gate shows nothing). Uses `lock`, the process-wide one
    // when none is given.
    explicit AppLockGate(QWidget *child, QWidget *parent = nullptr, BiometricAppLock *lock = nullptr);

    QWidget *child() const { return m_child; }
    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);

    Face face() const { return m_face; }
    bool isReady() const { return m_ready; }
    bool isActive() const { return m_ready && m_enabled && m_available; }
    // The lock screen's failure line ("" when none).
    QString failure() const { return m_failure; }

    // A lifecycle report (the gate follows the application's state itself; tests call these).
    void applicationHidden();
    void applicationResumed();

private:
    void start();
    void refreshFace();
    void unlock();
    void rebuildLockScreen();

    QPointer<BiometricAppLock> m_lock;
    QPointer<QWidget> m_child;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_placeholder = nullptr;
    QWidget *m_lockScreen = nullptr;
    Face m_face = Face::child;
    bool m_enabled = false;
    bool m_available = false;
    bool m_ready = false;
    bool m_checkFailed = false;
    QString m_failure;
    std::optional<QDateTime> m_pausedAt;
};

} // namespace kav::app
