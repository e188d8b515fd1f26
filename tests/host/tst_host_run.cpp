// Start-up with the real engine and the Qt window layer: the window stays hidden until the engine's
// first frame, closing it ends the program with 0, a broken module ends it with 1 before any window
// shows. On a real X server (KAV_TEST_X11) the window's place and size are checked as the server
// sees them.
#include "qt_window_system.h"
#include "run_host.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using kav::host::QtWindowSystem;
namespace win = kav::win;

namespace {

// Watches the main window from its creation: whether it was ever visible, and what the engine had
// drawn when it first became visible.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QtWindowSystem &system)
    {
        connect(&system, &QtWindowSystem::windowCreated, this, [this](win::NativeWindow, QWidget *widget) {
            window = widget;
            visibleAtCreation = widget->isVisible();
            widget->installEventFilter(this);
        });
    }

    QPointer<QWidget> window;
    bool visibleAtCreation = false;
    int shows = 0;
    int paintsBeforeShow = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window && event->type() == QEvent::Show && shows++ == 0) {
            if (auto *root = window->findChild<QWidget *>(QStringLiteral("goodModuleRoot")))
                paintsBeforeShow = root->property("kavPaints").toInt();
        }
        return false;
    }
};

// Closes the main window, as the user would, once it has been visible for a moment; runs `check`
// just before.
void CloseWhenShown(WindowWatcher &watcher, std::function<void()> check = {})
{
    auto *poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [&watcher, poll, check] {
        if (!watcher.window || !watcher.window->isVisible())
            return;
        poll->deleteLater();
        if (check)
            check();
        watcher.window->close();
    });
    poll->start(50);
}

kav::host::HostOptions Options(const char *moduleDir)
{
    kav::host::HostOptions options;
    options.engineBaseDirectory = QString::fromUtf8(moduleDir);
    return options;
}

} // namespace

class TestHostRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsOnFirstFrameAndClosesWithZero();
    void brokenModuleEndsWithOneAndNoWindow();
    void geometryOnX11();
};

void TestHostRun::showsOnFirstFrameAndClosesWithZero()
{
    QtWindowSystem system(std::vector<QByteArray>{"kavandor", "--flag"});
    WindowWatcher watcher(system);
    QStringList arguments;
    CloseWhenShown(watcher, [&] {
        if (auto *root = watcher.window->findChild<QWidget *>(QStringLiteral("goodModuleRoot")))
            arguments = root->property("kavArguments").toStringList();
    });

    QElapsedTimer timer;
    timer.start();
    QCOMPARE(kav::host::RunHost(system, Options(KAV_TEST_MODULE_GOOD_DIR)), 0);
    QVERIFY(timer.elapsed() < 20000);

    QVERIFY(!watcher.visibleAtCreation);
    QCOMPARE(watcher.shows, 1);
    QVERIFY2(watcher.paintsBeforeShow >= 1, "the window showed before the engine drew a frame");
    QCOMPARE(arguments, QStringList{QStringLiteral("--flag")});
    QTRY_VERIFY(watcher.window.isNull()); // the window is gone after the close
}

void TestHostRun::brokenModuleEndsWithOneAndNoWindow()
{
    QtWindowSystem system(std::vector<QByteArray>{"kavandor"});
    WindowWatcher watcher(system);
    QCOMPARE(kav::host::RunHost(system, Options(KAV_TEST_MODULE_NOSYMBOL_DIR)), 1);
    QVERIFY(!watcher.visibleAtCreation);
    QCOMPARE(watcher.shows, 0);
    QTRY_VERIFY(watcher.window.isNull());
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!widget->isVisible());
}

void TestHostRun::geometryOnX11()
{
    if (!qEnvironmentVariableIsSet("KAV_TEST_X11") || QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server (run through host_run_test_x11)");

    QtWindowSystem system(std::vector<QByteArray>{"kavandor"});
    WindowWatcher watcher(system);
    QString info;
    CloseWhenShown(watcher, [&] {
        QTest::qWait(300); // let the server map the window
        QProcess xwininfo;
        xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), QStringLiteral("kavandor")});
        if (xwininfo.waitForFinished(10000))
            info = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
        const QString shot = qEnvironmentVariable("KAV_TEST_SCREENSHOT");
        if (!shot.isEmpty())
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), shot});
    });
    QCOMPARE(kav::host::RunHost(system, Options(KAV_TEST_MODULE_GOOD_DIR)), 0);

    const auto field = [&info](const char *name) {
        const QRegularExpression pattern(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(name)));
        const QRegularExpressionMatch match = pattern.match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    QVERIFY2(!info.isEmpty(), "xwininfo found no window named kavandor");
    QCOMPARE(field("Absolute upper-left X"), 10);
    QCOMPARE(field("Absolute upper-left Y"), 10);
    QCOMPARE(field("Width"), 1280);
    QCOMPARE(field("Height"), 720);
    QVERIFY(info.contains(QLatin1String("Map State: IsViewable")));
}

QTEST_MAIN(TestHostRun)
#include "tst_host_run.moc"
