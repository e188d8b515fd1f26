#pragma once
// The gate the whole navigator sits in. It will show the lock screen instead of its child while the
// biometric app lock is engaged; until the app lock exists it passes its child through unchanged.
#include <QPointer>
#include <QWidget>

namespace kav::app {

class AppLockGate : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `child` (nullptr: the gate shows nothing).
    explicit AppLockGate(QWidget *child, QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    // Replaces the child (the old one is deleted).
    void setChild(QWidget *child);

private:
    QPointer<QWidget> m_child;
};

} // namespace kav::app
