#include "first_frame_report.h"

#include <QDateTime>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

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
            // The widgets paint and flush while the expose is handled; the line follows on the
            // next pass of the event loop.
            QTimer::singleShot(0, this, [this] {
                std::printf("first-frame-epoch-ms %lld\n", QDateTime::currentMSecsSinceEpoch());
                std::fflush(stdout);
                deleteLater();
            });
        }
        return false;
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
