#include "presentation/widgets/frame_ticker.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace kav::app {

FrameTicker::FrameTicker(QWidget *widget, std::chrono::milliseconds interval)
    : QObject(widget), m_widget(widget)
{
    m_timer.setInterval(int(interval.count()));
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &FrameTicker::tick);
    widget->installEventFilter(this);
    watchWindow();
}

bool FrameTicker::canBeSeen(const QWidget *widget)
{
    if (!widget || !widget->isVisible())
        return false;
    const QWidget *window = widget->window();
    if (window->isMinimized())
        return false;
    const QWindow *handle = window->windowHandle();
    return handle && handle->isExposed();
}

void FrameTicker::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    if (wanted)
        m_clock.start();
    else
        m_clock.invalidate();
    recheck();
}

void FrameTicker::watchWindow()
{
    if (!m_widget)
        return;
    QWidget *window = m_widget->window();
    if (window != m_window) {
        if (m_window && m_window != m_widget)
            m_window->removeEventFilter(this);
        m_window = window;
        if (window != m_widget)
            window->installEventFilter(this);
    }
    QWindow *handle = window->windowHandle();
    if (handle != m_handle) {
        if (m_handle)
            m_handle->removeEventFilter(this);
        m_handle = handle;
        if (handle)
            handle->installEventFilter(this);
    }
}

void FrameTicker::recheck()
{
    const bool run = m_wanted && canBeSeen(m_widget);
    if (run == m_timer.isActive())
        return;
    if (run)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT tickingChanged(run);
}

bool FrameTicker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WinIdChange:
        watchWindow();
        recheck();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose:
        recheck();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kav::app
