// A bare Qt Widgets window with one label, 1280 x 720, that prints the same first-frame line as the
// host program when KAV_REPORT_FIRST_FRAME is set. startup_ratio.sh compares the two.
#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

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
            // The expose is painted and flushed before the next pass of the event loop.
            QTimer::singleShot(0, [] {
                std::printf("first-frame-epoch-ms %lld\n", QDateTime::currentMSecsSinceEpoch());
                std::fflush(stdout);
            });
        }
        return false;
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
