#include "widgets/app_lock_gate.h"

#include <QVBoxLayout>

namespace kav::app {

AppLockGate::AppLockGate(QWidget *child, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appLockGate"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setChild(child);
}

void AppLockGate::setChild(QWidget *child)
{
    if (m_child == child)
        return;
    if (m_child) {
        m_child->hide();
        m_child->deleteLater();
    }
    m_child = child;
    if (child)
        layout()->addWidget(child);
}

} // namespace kav::app
