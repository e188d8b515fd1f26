#include "widgets/app_lock_gate.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/tint_button.h"
#include "presentation/widgets/kit.h"
#include "services/device_agent/biometric_app_lock.h"
#include "widgets/settings/settings_widgets.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// The lock screen's ground: the colour scheme's surface, over the whole navigator.
class SurfacePage : public QWidget {
public:
    SurfacePage()
    {
        followBrightness(this, [this] { QWidget::update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), settingsSurface());
    }
};

} // namespace

AppLockGate::AppLockGate(QWidget *child, QWidget *parent, BiometricAppLock *lock)
    : QWidget(parent), m_lock(lock ? lock : &BiometricAppLock::instance())
{
    setObjectName(QStringLiteral("appLockGate"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_placeholder = new SurfacePage;
    m_placeholder->setObjectName(QStringLiteral("appLockPlaceholder"));
    m_lockScreen = new SurfacePage;
    m_lockScreen->setObjectName(QStringLiteral("appLockScreen"));
    auto *lockLayout = new QVBoxLayout(m_lockScreen);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_lockScreen);
    setChild(child);

    connect(m_lock, &BiometricAppLock::changed, this, &AppLockGate::refreshFace);
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                applicationResumed();
            else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                applicationHidden();
        });
    start();
}

void AppLockGate::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child) {
        m_stack->removeWidget(m_child);
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        m_stack->insertWidget(0, child);
    refreshFace();
}

void AppLockGate::start()
{
    // The switch is a stored value, read at once: with it off (the default) the child shows from the
    // first frame and nothing is asked of the system.
    m_failure.clear();
    m_enabled = false;
    try {
        m_enabled = BiometricAppLock::switchOn();
    } catch (...) {
        m_enabled = false;
    }
    if (!m_enabled) {
        m_ready = true;
        refreshFace();
        return;
    }
    m_ready = false;
    m_checkFailed = false;
    refreshFace();
    startDetached(
        [](QPointer<AppLockGate> self) -> QCoro::Task<> {
            if (!self || !self->m_lock)
                co_return;
            QPointer<BiometricAppLock> lock = self->m_lock;
            std::exception_ptr failure;
            bool available = false;
            try {
                available = co_await lock->isAvailable();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure) {
                // Not knowing whether the lock applies keeps it closed, with a way to ask again.
                self->m_checkFailed = true;
                self->m_available = true;
                self->m_ready = true;
                self->m_failure = QStringLiteral("The lock could not be checked: ") + errorText(failure);
                self->refreshFace();
                co_return;
            }
            self->m_available = available;
            self->m_ready = true;
            self->refreshFace();
            if (available && lock) {
                lock->lock();
                self->unlock();
            }
        }(QPointer<AppLockGate>(this)),
        "AppLockGate.start");
}

void AppLockGate::unlock()
{
    if (!m_lock)
        return;
    if (m_checkFailed) {
        start();
        return;
    }
    startDetached(
        [](QPointer<AppLockGate> self, QPointer<BiometricAppLock> lock) -> QCoro::Task<> {
            std::exception_ptr failure;
            try {
                co_await lock->authenticate();
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            self->m_failure =
                failure ? QStringLiteral("Verification failed: ") + errorText(failure) : QString();
            self->refreshFace();
        }(QPointer<AppLockGate>(this), m_lock),
        "AppLockGate.unlock");
}

void AppLockGate::applicationHidden()
{
    if (isActive())
        m_pausedAt = Clock::instance().now();
}

void AppLockGate::applicationResumed()
{
    if (isActive() && m_lock)
        startDetached(m_lock->resume(m_pausedAt), "BiometricAppLock.resume");
}

void AppLockGate::rebuildLockScreen()
{
    QLayout *layout = m_lockScreen->layout();
    clear(layout);
    QList<Item> items{stretch(),
                      aligned(icon(QStringLiteral("lock"), IconSize::hero, Ink::accent), Qt::AlignHCenter),
                      centredText(QStringLiteral("Kavandor is locked"), TextRole::heading),
                      centredText(QStringLiteral("Authenticate to continue."), TextRole::body, Ink::muted)};
    if (m_lock && m_lock->failedAttempts() > 0)
        items << centredText(QStringLiteral("Failed attempts: %1").arg(m_lock->failedAttempts()),
                             TextRole::body, Ink::danger);
    if (!m_failure.isEmpty())
        items << centredText(m_failure, TextRole::small, Ink::danger);
    QPointer<AppLockGate> self(this);
    const QString label = m_checkFailed ? QStringLiteral("Retry") : QStringLiteral("Unlock");
    TintButton *unlock = tintButton(label, QStringLiteral("face_scan_circle"), Ink::accent, true, [self] {
        if (self)
            self->unlock();
    });
    unlock->setObjectName(QStringLiteral("appLockUnlock"));
    items << aligned(unlock, Qt::AlignHCenter) << stretch();
    layout->addWidget(padded(column(Gap::lg, items), Insets::all(Gap::xxl)));
}

void AppLockGate::refreshFace()
{
    Face face = Face::child;
    if (!m_ready)
        face = Face::placeholder;
    else if (isActive() && m_lock && (m_lock->isLocked() || !m_failure.isEmpty()))
        face = Face::lockScreen;
    m_face = face;
    if (face == Face::lockScreen)
        rebuildLockScreen();
    QWidget *shown = face == Face::child         ? m_child.data()
                     : face == Face::placeholder ? m_placeholder
                                                 : m_lockScreen;
    if (shown && m_stack->currentWidget() != shown)
        m_stack->setCurrentWidget(shown);
    else if (!shown)
        m_stack->setCurrentWidget(m_placeholder);
    if (face == Face::lockScreen)
        if (QWidget *button = m_lockScreen->findChild<QWidget *>(QStringLiteral("appLockUnlock")))
            if (isVisible())
                button->setFocus();
}

} // namespace kav::app
