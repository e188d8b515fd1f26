// A bare Qt Widgets window with one label, 1280 x 720, that prints the same first-frame line as the
// host program when KAV_REPORT_FIRST_FRAME is set. startup_ratio.sh compares the two.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <ctime>

namespace {

class FirstExpose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            window->removeEventFilter(this);
            // The expose is painted and flushed while it is handled; the line follows right after,
            // as in the program.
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
        return true;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Bare Qt Widgets window")));
    window.move(10, 10);
    window.resize(1280, 720);
    window.winId();
    FirstExpose watcher;
    if (qEnvironmentVariableIsSet("KAV_REPORT_FIRST_FRAME"))
        window.windowHandle()->installEventFilter(&watcher);
    window.show();
    return application.exec();
}
