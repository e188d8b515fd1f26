#include "first_frame_report.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace kav::host {

namespace {

class FirstExposeWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            window->removeEventFilter(this);
            // The widgets paint and flush while the expose is handled; the line follows right
            // after, before the work already waiting in the event queue.
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
        }
        return false;
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        timespec cpu = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        std::printf("first-frame-epoch-ms %lld\ncpu-first-frame-epoch-ms %lld\n",
                    QDateTime::currentMSecsSinceEpoch(),
                    static_cast<long long>(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000);
        std::fflush(stdout);
        deleteLater();
        return true;
    }
};

bool s_reported = false;

} // namespace

void ReportFirstFrameOf(QWidget *window)
{
    if (s_reported || !window || !qEnvironmentVariableIsSet(kReportFirstFrameVariable))
        return;
    s_reported = true;
    window->winId(); // the platform window exists before it is shown
    if (QWindow *handle = window->windowHandle())
        handle->installEventFilter(new FirstExposeWatcher(window));
}

} // namespace kav::host
