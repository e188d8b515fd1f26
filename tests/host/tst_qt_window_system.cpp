// The window layer on Qt: windows behind handles, geometry in physical pixels, and Qt's events
// arriving as window messages.
#include "host_utilities.h"
#include "qt_window_system.h"
#include "win32_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>

using kav::host::QtWindowSystem;
using kav::host::WindowClass;
namespace win = kav::win;

namespace {

struct Received {
    win::NativeWindow window;
    quint32 message;
    win::WParam wparam;
    win::LParam lparam;
};

// The class procedure of the tests: records every message and answers as default processing would.
QList<Received> g_received;
quintptr g_creationParameter = 0;

win::LResult Record(kav::host::NativeWindowSystem &system, win::NativeWindow window, quint32 message,
                    win::WParam wparam, win::LParam lparam)
{
    g_received.append({window, message, wparam, lparam});
    if (message == win::kNcCreate)
        g_creationParameter = quintptr(lparam);
    return system.defaultWindowProcedure(window, message, wparam, lparam);
}

QList<quint32> Messages(win::NativeWindow window)
{
    QList<quint32> messages;
    for (const Received &received : std::as_const(g_received)) {
        if (received.window == window)
            messages << received.message;
    }
    return messages;
}

const QString kClass = QStringLiteral("TEST_CLASS");

} // namespace

class TestQtWindowSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void createsHiddenWindowAtPhysicalGeometry();
    void unknownClassFails();
    void closeBecomesDestroy();
    void eventsBecomeMessages();
    void fontDatabaseChangeReachesEveryWindowOnce();
    void contentWindowFillsParent();
    void windowComingOnScreenPaintsOnce();
    void darkTitleBarIsRecorded();
    void quitPostedBeforeLoopEndsIt();
    void commandLineFromBytes();

private:
    std::unique_ptr<QtWindowSystem> m_system;
};

void TestQtWindowSystem::init()
{
    g_received.clear();
    m_system = std::make_unique<QtWindowSystem>(std::vector<QByteArray>{"kavandor"});
    QVERIFY(m_system->registerWindowClass(
        {kClass, &Record, QString::fromLatin1(kav::host::Win32Window::kIconResource), true}));
    QVERIFY(!m_system->registerWindowClass({kClass, &Record, {}, true})); // once only
}

void TestQtWindowSystem::createsHiddenWindowAtPhysicalGeometry()
{
    QCOMPARE(m_system->dpiForMonitorNearest({10, 10}), 96); // offscreen: ratio 1
    int marker = 0;
    const win::NativeWindow window =
        m_system->createWindow(kClass, QStringLiteral("kavandor"), {10, 10}, {1280, 720}, &marker);
    QVERIFY(window);
    QCOMPARE(Messages(window), QList<quint32>{win::kNcCreate});
    QCOMPARE(g_creationParameter, quintptr(&marker));

    QWidget *widget = m_system->widget(window);
    QVERIFY(widget && widget->isWindow());
    QVERIFY(!widget->isVisible());
    QCOMPARE(widget->windowTitle(), QStringLiteral("kavandor"));
    // The program's icon, drawn at build time at each size the window system asks for.
    QList<QSize> sizes = widget->windowIcon().availableSizes();
    std::sort(sizes.begin(), sizes.end(), [](QSize a, QSize b) { return a.width() < b.width(); });
    QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)}));
    QCOMPARE(widget->pos(), QPoint(10, 10));
    QCOMPARE(widget->size(), QSize(1280, 720));
    QCOMPARE(m_system->clientRect(window), (win::Rect{0, 0, 1280, 720}));

    m_system->setWindowUserData(window, 77);
    QCOMPARE(m_system->windowUserData(window), quintptr(77));

    QVERIFY(!m_system->showNormal(window));
    QVERIFY(widget->isVisible());
    QVERIFY(m_system->showNormal(window)); // was visible

    QVERIFY(m_system->setWindowPosition(window, {20, 30, 820, 630}));
    QCOMPARE(widget->pos(), QPoint(20, 30));
    QCOMPARE(widget->size(), QSize(800, 600));

    // In use, the class stays; once its windows are gone it can go.
    QVERIFY(!m_system->unregisterWindowClass(kClass));
    QVERIFY(m_system->destroyWindow(window));
    QVERIFY(m_system->unregisterWindowClass(kClass));
}

void TestQtWindowSystem::unknownClassFails()
{
    QCOMPARE(m_system->createWindow(QStringLiteral("NOPE"), {}, {0, 0}, {10, 10}, nullptr),
             win::NativeWindow(0));
    QVERIFY(g_received.isEmpty());
    QVERIFY(!m_system->destroyWindow(12345));
}

void TestQtWindowSystem::closeBecomesDestroy()
{
    const win::NativeWindow window = m_system->createWindow(kClass, {}, {10, 10}, {200, 100}, nullptr);
    QPointer<QWidget> widget = m_system->widget(window);
    m_system->showNormal(window);
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    g_received.clear();

    widget->close(); // as the user does
    QCOMPARE(Messages(window), QList<quint32>{win::kDestroy});
    QVERIFY(!m_system->widget(window));
    QVERIFY(!widget->isVisible());
    QTRY_VERIFY(widget.isNull()); // released once its own event is over
    QVERIFY(!m_system->destroyWindow(window));
    QCOMPARE(Messages(window), QList<quint32>{win::kDestroy});
}

void TestQtWindowSystem::eventsBecomeMessages()
{
    const win::NativeWindow window = m_system->createWindow(kClass, {}, {10, 10}, {300, 200}, nullptr);
    QWidget *widget = m_system->widget(window);
    m_system->showNormal(window);
    QVERIFY(QTest::qWaitForWindowExposed(widget));

    // Resize: kSize with the client size in lparam.
    g_received.clear();
    widget->resize(640, 480);
    QTRY_VERIFY(Messages(window).contains(win::kSize));
    const auto size = std::find_if(g_received.cbegin(), g_received.cend(),
                                   [](const Received &r) { return r.message == win::kSize; });
    QCOMPARE(size->wparam, kav::host::kSizeRestored);
    QCOMPARE(size->lparam, kav::host::MakeLParam(640, 480));

    // Activation and deactivation: kActivate with 1 and 0.
    g_received.clear();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(widget, &activate);
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(widget, &deactivate);
    QCOMPARE(Messages(window), (QList<quint32>{win::kActivate, win::kActivate}));
    QCOMPARE(g_received[0].wparam, win::WParam(1));
    QCOMPARE(g_received[1].wparam, win::WParam(0));

    // The desktop's theme or the application's palette changed: colorisation message.
    g_received.clear();
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(widget, &theme);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, Qt::darkGray);
    QApplication::setPalette(palette); // posted to the widgets
    QTRY_COMPARE(Messages(window),
                 (QList<quint32>{win::kDwmColorizationColorChanged, win::kDwmColorizationColorChanged}));

    // The application font changed: kFontChange.
    g_received.clear();
    QFont font = QApplication::font();
    font.setPointSize(font.pointSize() + 3);
    QApplication::setFont(font);
    QTRY_COMPARE(Messages(window), QList<quint32>{win::kFontChange});
    QTest::qWait(20);
    QCOMPARE(Messages(window), QList<quint32>{win::kFontChange}); // once

    QVERIFY(m_system->destroyWindow(window));
}

void TestQtWindowSystem::fontDatabaseChangeReachesEveryWindowOnce()
{
    const win::NativeWindow first = m_system->createWindow(kClass, {}, {0, 0}, {100, 100}, nullptr);
    const win::NativeWindow second = m_system->createWindow(kClass, {}, {0, 0}, {100, 100}, nullptr);
    QWidget content;
    m_system->windowForWidget(&content); // not a window of ours: gets nothing
    g_received.clear();

    const QString fontFile = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (!QFile::exists(fontFile))
        QSKIP("no font file to install");
    const int id = QFontDatabase::addApplicationFont(fontFile);
    QVERIFY(id >= 0);
    QCoreApplication::processEvents();
    QCOMPARE(Messages(first), QList<quint32>{win::kFontChange});
    QCOMPARE(Messages(second), QList<quint32>{win::kFontChange});
    QCOMPARE(g_received.size(), 2);
    QFontDatabase::removeApplicationFont(id);

    m_system->destroyWindow(first);
    m_system->destroyWindow(second);
}

void TestQtWindowSystem::contentWindowFillsParent()
{
    const win::NativeWindow window = m_system->createWindow(kClass, {}, {10, 10}, {400, 300}, nullptr);
    auto *content = new QWidget;
    QPointer<QWidget> guard(content);
    const win::NativeWindow child = m_system->windowForWidget(content);
    QVERIFY(child && child != window);
    QCOMPARE(m_system->windowForWidget(content), child);

    m_system->setParent(child, window);
    QCOMPARE(content->parentWidget(), m_system->widget(window));
    QVERIFY(m_system->moveWindow(child, m_system->clientRect(window), true));
    QCOMPARE(content->geometry(), QRect(0, 0, 400, 300));
    m_system->showNormal(window);
    QVERIFY(content->isVisible());
    m_system->setFocus(child);
    QTRY_COMPARE(QApplication::focusWidget(), content);

    // The content goes with its window.
    m_system->destroyWindow(window);
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!m_system->widget(child));
}

namespace {
// Counts its paints, and the repaints Qt queues for it ("update later").
class PaintCounter : public QWidget {
public:
    int paints = 0;
    int queuedRepaints = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateLater)
            ++queuedRepaints;
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent *) override { ++paints; }
};
} // namespace

// The first expose paints the whole window; Qt's queued repaint of every child shown with it would
// paint it again (on X11 right after the first frame, waiting for the display to take it).
void TestQtWindowSystem::windowComingOnScreenPaintsOnce()
{
    const win::NativeWindow window = m_system->createWindow(kClass, {}, {10, 10}, {400, 300}, nullptr);
    QWidget *top = m_system->widget(window);
    auto *content = new PaintCounter;
    content->setParent(top);
    content->setGeometry(0, 0, 400, 300);
    auto *inner = new PaintCounter;
    inner->setParent(content);
    inner->setGeometry(20, 20, 100, 50);
    m_system->showNormal(window);
    QVERIFY(QTest::qWaitForWindowExposed(top));
    QTRY_COMPARE(inner->paints, 1);
    QTest::qWait(50); // a queued repaint would have come by now
    QCOMPARE(content->queuedRepaints + inner->queuedRepaints, 0);
    QCOMPARE(content->paints, 1);
    QCOMPARE(inner->paints, 1);

    // Content that changes on screen is painted again, and a child shown later is painted.
    inner->update();
    QTRY_COMPARE(inner->paints, 2);
    auto *late = new PaintCounter;
    late->setParent(content);
    late->setGeometry(200, 20, 50, 50);
    late->show();
    QTRY_COMPARE(late->paints, 1);
    m_system->destroyWindow(window);
}

void TestQtWindowSystem::darkTitleBarIsRecorded()
{
    const win::NativeWindow window = m_system->createWindow(kClass, {}, {0, 0}, {100, 100}, nullptr);
    QVERIFY(m_system->setDarkTitleBar(window, true));
    QCOMPARE(m_system->widget(window)->property(QtWindowSystem::kDarkTitleBarProperty), QVariant(true));
    QVERIFY(m_system->setDarkTitleBar(window, false));
    QCOMPARE(m_system->widget(window)->property(QtWindowSystem::kDarkTitleBarProperty), QVariant(false));
    QVERIFY(!m_system->setDarkTitleBar(999, true));
    m_system->destroyWindow(window);
}

void TestQtWindowSystem::quitPostedBeforeLoopEndsIt()
{
    // A quit posted before the loop runs ends it at once, like a queued quit message.
    m_system->postQuitMessage(0);
    QElapsedTimer timer;
    timer.start();
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(99); });
    guard.start(3000);
    QCOMPARE(m_system->runMessageLoop(), 0);
    QVERIFY(timer.elapsed() < 2000);
    guard.stop();

    // A quit posted while the loop runs ends it too.
    QTimer::singleShot(10, m_system.get(), [this] { m_system->postQuitMessage(0); });
    QCOMPARE(m_system->runMessageLoop(), 0);
}

void TestQtWindowSystem::commandLineFromBytes()
{
    QtWindowSystem system(
        std::vector<QByteArray>{"/usr/bin/kavandor", "ok", "bad\xff", "", "\xc3\xa9t\xc3\xa9"});
    QCOMPARE(kav::host::CollectArguments(system),
             (std::vector<std::string>{"ok", "", "", "\xc3\xa9t\xc3\xa9"}));

    // Without an explicit list the process's own command line is read.
    QtWindowSystem own;
    const auto arguments = own.commandLineArguments();
    QVERIFY(arguments && !arguments->empty());
    QCOMPARE(QString::fromStdU16String(arguments->front()), QCoreApplication::arguments().constFirst());
}

QTEST_MAIN(TestQtWindowSystem)
#include "tst_qt_window_system.moc"
