// The main window's logic on the fake window layer: DPI scaling, the message table, the window class's
// lifetime, the title-bar theme, the engine-hosting window and the start-up order.
#include "engine_view_window.h"
#include "fake_window_system.h"
#include "plugin_registrant.h"
#include "run_host.h"
#include "win32_window.h"

#include <kavengine/codec.h>
#include <kavengine/engine.h>
#include <kavengine/messenger.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <dlfcn.h>

using kav::host::EngineViewWindow;
using kav::host::Win32Window;
using kav::test::FakeWindowSystem;
namespace win = kav::win;

namespace {

const QString kClass = QString::fromUtf16(Win32Window::kWindowClassName);

// A base window that records its virtual calls.
class RecordingWindow : public Win32Window {
public:
    using Win32Window::Win32Window;
    int opened = 0;
    int closing = 0;
    bool openResult = true;

protected:
    bool OnOpened() override
    {
        ++opened;
        return openResult;
    }
    void OnClosing() override { ++closing; }
};

kav::engine::EngineProject Project()
{
    return kav::engine::EngineProject(QStringLiteral("data"));
}

} // namespace

Q_DECLARE_METATYPE(std::optional<quint32>)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(kav::win::Rect)

class TestHostWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QCOMPARE(Win32Window::LiveWindowCount(), 0); }
    void cleanup()
    {
        QCOMPARE(Win32Window::LiveWindowCount(), 0);
        QVERIFY(!Win32Window::IsClassRegistered());
    }

    void scalesToMonitorDpi_data();
    void scalesToMonitorDpi();
    void fitsTheMonitorWorkArea_data();
    void fitsTheMonitorWorkArea();
    void minimumSizeFollowsDpi();
    void creationFailureReturnsFalse();
    void ncCreateRecordsWindow();
    void messageTable_data();
    void messageTable();
    void destroyPostsQuitOnlyWhenAsked_data();
    void destroyPostsQuitOnlyWhenAsked();
    void windowClassLivesWithLastWindow();
    void reopeningReplacesWindow();
    void appliesSystemTheme_data();
    void appliesSystemTheme();

    void engineWindowShowsOnFirstFrame();
    void engineWindowFailsWithBrokenModule();
    void largePluginLoadsOnFirstUse();
    void engineWindowMessages();
    void engineWindowClosedByUser();

    void runHostOrder();
    void runHostConsole_data();
    void runHostConsole();
    void runHostFailsWhenWindowCannotBeCreated();
};

void TestHostWindow::scalesToMonitorDpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("originX");
    QTest::addColumn<QString>("created");

    QTest::newRow("96") << 96 << 10 << "10,10 1280x720";
    QTest::newRow("144") << 144 << 10 << "15,15 1920x1080";
    QTest::newRow("120") << 120 << 10 << "12,12 1600x900";
    QTest::newRow("72 truncates halves") << 72 << 10 << "7,7 960x540";
    QTest::newRow("97 truncates") << 97 << 10 << "10,10 1293x727";
    QTest::newRow("143 truncates") << 143 << 10 << "14,14 1906x1072";
    QTest::newRow("143 negative origin toward zero") << 143 << -10 << "-14,-14 1906x1072";
}

void TestHostWindow::scalesToMonitorDpi()
{
    QFETCH(int, dpi);
    QFETCH(int, originX);
    QFETCH(QString, created);

    FakeWindowSystem fake;
    fake.dpi = dpi;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {originX, originX}, {1280, 720}));

    QCOMPARE(fake.callsNamed(QStringLiteral("dpiForMonitorNearest")),
             QStringList{QStringLiteral("dpiForMonitorNearest %1,%1").arg(originX)});
    QCOMPARE(fake.callsNamed(QStringLiteral("createWindow")),
             QStringList{QStringLiteral("createWindow %1 kavandor %2").arg(kClass, created)});
    QCOMPARE(window.opened, 1);
}

void TestHostWindow::fitsTheMonitorWorkArea_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<win::Rect>("workArea");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("minimum");

    const win::Rect fullHd{0, 0, 1920, 1040}; // 1920 x 1080 less a 40-pixel task bar
    QTest::newRow("fits at 100 %") << 96 << fullHd << "10,10 1280x720"
                                   << "360x560";
    QTest::newRow("fits at 125 %") << 120 << fullHd << "12,12 1600x900"
                                   << "450x700";
    QTest::newRow("150 % is larger than the screen") << 144 << fullHd << "0,0 1920x1040"
                                                     << "540x840";
    QTest::newRow("too wide only: moved left") << 96 << win::Rect{0, 0, 1285, 1040} << "5,10 1280x720"
                                               << "360x560";
    QTest::newRow("second monitor to the left") << 96 << win::Rect{-1366, 0, 0, 728} << "-1280,8 1280x720"
                                                << "360x560";
    QTest::newRow("tiny screen: minimum fits too") << 96 << win::Rect{0, 0, 320, 480} << "0,0 320x480"
                                                   << "320x480";
}

void TestHostWindow::fitsTheMonitorWorkArea()
{
    QFETCH(int, dpi);
    QFETCH(win::Rect, workArea);
    QFETCH(QString, created);
    QFETCH(QString, minimum);

    FakeWindowSystem fake;
    fake.dpi = dpi;
    fake.workArea = workArea;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), kav::host::kMainWindowOrigin, kav::host::kMainWindowSize,
                        kav::host::kMainWindowMinimumSize));
    QCOMPARE(fake.callsNamed(QStringLiteral("createWindow")),
             QStringList{QStringLiteral("createWindow %1 kavandor %2").arg(kClass, created)});
    QCOMPARE(fake.callsNamed(QStringLiteral("setMinimumSize")),
             QStringList{QStringLiteral("setMinimumSize %1 %2").arg(window.GetHandle()).arg(minimum)});
}

void TestHostWindow::minimumSizeFollowsDpi()
{
    {
        // Without a minimum none is set.
        FakeWindowSystem plain;
        RecordingWindow window(plain);
        QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
        QVERIFY(plain.callsNamed(QStringLiteral("setMinimumSize")).isEmpty());
    }

    FakeWindowSystem fake;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}, {360, 560}));
    const win::NativeWindow handle = window.GetHandle();
    QCOMPARE(fake.windows[handle].minimumSize.width, 360);

    // Moved to a 200 % monitor: the minimum grows with the frame.
    const win::Rect suggested{20, 20, 2580, 1460};
    fake.send(handle, win::kDpiChanged, kav::host::MakeWParam(192, 192),
              reinterpret_cast<win::LParam>(&suggested));
    QCOMPARE(fake.windows[handle].minimumSize.width, 720);
    QCOMPARE(fake.windows[handle].minimumSize.height, 1120);
}

void TestHostWindow::creationFailureReturnsFalse()
{
    FakeWindowSystem fake;
    fake.failCreate = true;
    fake.lightTheme = 0;
    RecordingWindow window(fake);
    QVERIFY(!window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    QCOMPARE(window.opened, 0);
    QCOMPARE(window.GetHandle(), win::NativeWindow(0));
    QVERIFY(fake.callsNamed(QStringLiteral("setDarkTitleBar")).isEmpty());
}

void TestHostWindow::ncCreateRecordsWindow()
{
    FakeWindowSystem fake;
    fake.nonClientDpiScalingAvailable = false; // older systems: the frame is simply not scaled
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));

    const win::NativeWindow handle = window.GetHandle();
    QVERIFY(handle != 0);
    QCOMPARE(fake.windowUserData(handle), quintptr(&window));
    QCOMPARE(fake.callsNamed(QStringLiteral("enableNonClientDpiScaling")),
             QStringList{QStringLiteral("enableNonClientDpiScaling %1").arg(handle)});
    QCOMPARE(window.ClientArea(), (win::Rect{0, 0, 1280, 720}));

    // A window without an object behind it gets default processing.
    fake.setWindowUserData(handle, 0);
    fake.calls.clear();
    QCOMPARE(fake.send(handle, win::kActivate), std::optional<win::LResult>(0));
    QCOMPARE(fake.calls, QStringList{QStringLiteral("defaultWindowProcedure %1 0x6").arg(handle)});
    fake.setWindowUserData(handle, quintptr(&window));
}

void TestHostWindow::messageTable_data()
{
    QTest::addColumn<quint32>("message");
    QTest::addColumn<bool>("withContent");
    QTest::addColumn<QStringList>("expected");

    // The top-level window is 0x100 (256), its content 0x101 (257).
    QTest::newRow("size without content") << quint32(win::kSize) << false << QStringList{};
    QTest::newRow("size fills content")
        << quint32(win::kSize) << true << QStringList{"moveWindow 257 0,0 1280x720 repaint"};
    QTest::newRow("activate without content") << quint32(win::kActivate) << false << QStringList{};
    QTest::newRow("activate focuses content")
        << quint32(win::kActivate) << true << QStringList{"setFocus 257"};
    QTest::newRow("colorization re-applies theme")
        << quint32(win::kDwmColorizationColorChanged) << false
        << QStringList{"appsUseLightTheme", "setDarkTitleBar 256 dark"};
    QTest::newRow("dpi changed moves to suggested rect")
        << quint32(win::kDpiChanged) << true << QStringList{"setWindowPosition 256 15,15 1920x1080"};
    QTest::newRow("other message default")
        << 0x000Fu << true << QStringList{"defaultWindowProcedure 256 0xf"};
}

void TestHostWindow::messageTable()
{
    QFETCH(quint32, message);
    QFETCH(bool, withContent);
    QFETCH(QStringList, expected);

    FakeWindowSystem fake;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    QCOMPARE(window.GetHandle(), win::NativeWindow(0x100));
    QWidget content;
    if (withContent) {
        window.SetContentWindow(fake.windowForWidget(&content));
        QCOMPARE(fake.windows[0x101].parent, win::NativeWindow(0x100));
    }
    fake.lightTheme = 0;
    fake.calls.clear();

    const win::Rect suggested{15, 15, 1935, 1095};
    const win::LParam lparam = message == win::kDpiChanged ? reinterpret_cast<win::LParam>(&suggested) : 0;
    QCOMPARE(fake.send(window.GetHandle(), message, 0, lparam), std::optional<win::LResult>(0));
    QCOMPARE(fake.calls, expected);
}

void TestHostWindow::destroyPostsQuitOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("quitWhenClosed");
    QTest::newRow("quit when closed") << true;
    QTest::newRow("stay") << false;
}

void TestHostWindow::destroyPostsQuitOnlyWhenAsked()
{
    QFETCH(bool, quitWhenClosed);

    FakeWindowSystem fake;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    window.SetQuitWhenClosed(quitWhenClosed);
    const win::NativeWindow handle = window.GetHandle();
    const int closingBefore = window.closing;

    // The user closes the window: the system destroys it, which sends kDestroy.
    QVERIFY(fake.destroyWindow(handle));
    QCOMPARE(window.GetHandle(), win::NativeWindow(0));
    QCOMPARE(window.closing, closingBefore + 1);
    QCOMPARE(fake.postedQuitCode, quitWhenClosed ? std::optional<int>(0) : std::nullopt);
    // The native window was destroyed once only (by the system), not again from Close.
    QCOMPARE(fake.callsNamed(QStringLiteral("destroyWindow")).size(), 1);
}

void TestHostWindow::windowClassLivesWithLastWindow()
{
    FakeWindowSystem fake;
    {
        auto first = std::make_unique<RecordingWindow>(fake);
        RecordingWindow second(fake);
        QCOMPARE(Win32Window::LiveWindowCount(), 2);
        QVERIFY(first->Open(QStringLiteral("one"), {10, 10}, {100, 100}));
        QVERIFY(second.Open(QStringLiteral("two"), {10, 10}, {100, 100}));
        QCOMPARE(fake.callsNamed(QStringLiteral("registerWindowClass")).size(), 1);
        QVERIFY(Win32Window::IsClassRegistered());

        // A window closed by the user keeps the class while its object lives.
        QVERIFY(fake.destroyWindow(second.GetHandle()));
        QVERIFY(Win32Window::IsClassRegistered());

        first.reset();
        QCOMPARE(Win32Window::LiveWindowCount(), 1);
        QVERIFY(Win32Window::IsClassRegistered());
        QVERIFY(fake.callsNamed(QStringLiteral("unregisterWindowClass")).isEmpty());
    }
    QCOMPARE(fake.callsNamed(QStringLiteral("unregisterWindowClass")),
             QStringList{QStringLiteral("unregisterWindowClass %1").arg(kClass)});
    QVERIFY(fake.classes.isEmpty());
    QVERIFY(fake.windows.empty());

    // The last object goes while its window is still open: the Close nested in kDestroy cannot
    // unregister yet (the window exists), the outer one must.
    {
        RecordingWindow open(fake);
        QVERIFY(open.Open(QStringLiteral("open"), {10, 10}, {100, 100}));
    }
    QVERIFY(fake.windows.empty());
    QVERIFY(fake.classes.isEmpty());
}

void TestHostWindow::reopeningReplacesWindow()
{
    FakeWindowSystem fake;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    const win::NativeWindow first = window.GetHandle();
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    QVERIFY(window.GetHandle() != first);
    QCOMPARE(fake.windows.count(first), 0u);
    QCOMPARE(fake.windows.size(), 1u);
    QCOMPARE(fake.callsNamed(QStringLiteral("registerWindowClass")).size(), 1);
}

void TestHostWindow::appliesSystemTheme_data()
{
    QTest::addColumn<std::optional<quint32>>("lightTheme");
    QTest::addColumn<std::optional<bool>>("dark");
    QTest::newRow("read fails") << std::optional<quint32>() << std::optional<bool>();
    QTest::newRow("0 dark") << std::optional<quint32>(0) << std::optional<bool>(true);
    QTest::newRow("1 light") << std::optional<quint32>(1) << std::optional<bool>(false);
    QTest::newRow("other light") << std::optional<quint32>(7) << std::optional<bool>(false);
}

void TestHostWindow::appliesSystemTheme()
{
    QFETCH(std::optional<quint32>, lightTheme);
    QFETCH(std::optional<bool>, dark);

    FakeWindowSystem fake;
    fake.lightTheme = lightTheme;
    RecordingWindow window(fake);
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    QCOMPARE(fake.windows[window.GetHandle()].darkTitleBar, dark);
    QCOMPARE(fake.callsNamed(QStringLiteral("setDarkTitleBar")).size(), dark ? 1 : 0);
}

void TestHostWindow::engineWindowShowsOnFirstFrame()
{
    FakeWindowSystem fake;
    EngineViewWindow window(fake, Project(), QStringLiteral(KAV_TEST_MODULE_GOOD_DIR));
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));

    kav::engine::Engine *engine = window.viewController()->engine();
    QVERIFY(engine);
    const win::NativeWindow top = window.GetHandle();
    const win::NativeWindow content = window.GetContentWindow();
    QCOMPARE(fake.windows[content].widget.data(), static_cast<QWidget *>(engine->view()));
    QCOMPARE(fake.windows[content].parent, top);
    QCOMPARE(engine->view()->size(), QSize(1280, 720)); // the client area, at ratio 1
    QVERIFY(fake.calls.contains(QStringLiteral("moveWindow %1 0,0 1280x720 repaint").arg(content)));
    QCOMPARE(fake.calls.last(), QStringLiteral("setFocus %1").arg(content));
    for (const QString &name : kav::host::RegisteredPluginNames())
        QVERIFY(engine->registrarForPlugin(name));

    // Hidden until the engine has rendered a frame.
    QVERIFY(!fake.windows[top].visible);
    QVERIFY(fake.callsNamed(QStringLiteral("showNormal")).isEmpty());
    QSignalSpy frames(engine, &kav::engine::Engine::frameRendered);
    QVERIFY(frames.wait(5000));
    QVERIFY(fake.windows[top].visible);
    QCOMPARE(fake.callsNamed(QStringLiteral("showNormal")),
             QStringList{QStringLiteral("showNormal %1").arg(top)});

    // Later frames do not show it again.
    engine->forceRedraw();
    QVERIFY(frames.wait(5000));
    QCOMPARE(fake.callsNamed(QStringLiteral("showNormal")).size(), 1);
}

// The geolocation plug-in (and the positioning library under it) is loaded by the first message on
// its channel, which it then answers itself.
void TestHostWindow::largePluginLoadsOnFirstUse()
{
    const auto loaded = [] {
        void *handle = dlopen("libkav_plugin_geolocation.so", RTLD_LAZY | RTLD_NOLOAD);
        if (handle)
            dlclose(handle);
        return handle != nullptr;
    };
    FakeWindowSystem fake;
    EngineViewWindow window(fake, Project(), QStringLiteral(KAV_TEST_MODULE_GOOD_DIR));
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    kav::engine::Engine *engine = window.viewController()->engine();
    QVERIFY(engine);
    kav::engine::BinaryMessenger *messenger =
        engine->registrarForPlugin(QStringLiteral("GeolocationPlugin"))->messenger();
    const QString channel = QStringLiteral("kavandor/geolocation");
    QVERIFY(messenger->hasHandler(channel));
    QVERIFY(!loaded());

    const QByteArray call =
        kav::engine::StandardMethodCodec::encodeMethodCall({QStringLiteral("isLocationServiceEnabled"), {}});
    std::optional<QByteArray> answer;
    messenger->send(channel, call, [&answer](const QByteArray &reply) { answer = reply; });
    QTRY_VERIFY(answer.has_value());
    QVERIFY(loaded());
    QVERIFY(!answer->isNull());
    QVERIFY(kav::engine::StandardMethodCodec::decodeEnvelope(*answer).isValid());
}

void TestHostWindow::engineWindowFailsWithBrokenModule()
{
    FakeWindowSystem fake;
    {
        EngineViewWindow window(fake, Project(), QStringLiteral(KAV_TEST_MODULE_NOSYMBOL_DIR));
        QVERIFY(!window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
        QVERIFY(!window.viewController()->engine());
        QCOMPARE(window.GetContentWindow(), win::NativeWindow(0));

        // A font change while no engine runs is ignored (default processing only).
        fake.calls.clear();
        QCOMPARE(fake.send(window.GetHandle(), win::kFontChange), std::optional<win::LResult>(0));
        QCOMPARE(fake.calls,
                 QStringList{QStringLiteral("defaultWindowProcedure %1 0x1d").arg(window.GetHandle())});
        QTest::qWait(50);
    }
    QVERIFY(fake.callsNamed(QStringLiteral("showNormal")).isEmpty());
    QVERIFY(fake.windows.empty());
}

void TestHostWindow::engineWindowMessages()
{
    FakeWindowSystem fake;
    EngineViewWindow window(fake, Project(), QStringLiteral(KAV_TEST_MODULE_GOOD_DIR));
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    kav::engine::Engine *engine = window.viewController()->engine();
    const win::NativeWindow top = window.GetHandle();

    // Font changes reload the engine's fonts, then take the default path.
    QSignalSpy reloaded(engine, &kav::engine::Engine::systemFontsReloaded);
    fake.calls.clear();
    QCOMPARE(fake.send(top, win::kFontChange), std::optional<win::LResult>(0));
    QCOMPARE(reloaded.size(), 1);
    QCOMPARE(fake.calls, QStringList{QStringLiteral("defaultWindowProcedure %1 0x1d").arg(top)});

    // The engine's plug-ins see every message first; an answer ends the handling.
    QList<quint32> offered;
    engine->registrarForPlugin(QStringLiteral("host.test"))
        ->registerTopLevelWindowProcDelegate([&offered](win::NativeWindow, quint32 message, win::WParam,
                                                        win::LParam) -> std::optional<win::LResult> {
            offered << message;
            if (message == win::kActivate)
                return 42;
            return std::nullopt;
        });
    fake.calls.clear();
    QCOMPARE(fake.send(top, win::kActivate), std::optional<win::LResult>(42));
    QVERIFY(fake.calls.isEmpty()); // the content was not focused
    QCOMPARE(fake.send(top, win::kSize), std::optional<win::LResult>(0));
    QCOMPARE(
        fake.calls,
        QStringList{QStringLiteral("moveWindow %1 0,0 1280x720 repaint").arg(window.GetContentWindow())});
    QCOMPARE(offered, (QList<quint32>{win::kActivate, win::kSize}));
}

void TestHostWindow::engineWindowClosedByUser()
{
    FakeWindowSystem fake;
    EngineViewWindow window(fake, Project(), QStringLiteral(KAV_TEST_MODULE_GOOD_DIR));
    QVERIFY(window.Open(QStringLiteral("kavandor"), {10, 10}, {1280, 720}));
    window.SetQuitWhenClosed(true);
    QPointer<QWidget> view = window.viewController()->view();
    const int shutdownsBefore = qApp->property("kavShutdownCalls").toInt();

    QVERIFY(fake.destroyWindow(window.GetHandle()));
    QVERIFY(!window.viewController()); // the engine ended with the window
    QVERIFY(view.isNull());
    QCOMPARE(qApp->property("kavShutdownCalls").toInt(), shutdownsBefore + 1);
    QCOMPARE(fake.postedQuitCode, std::optional<int>(0));

    // The pending first frame never shows a window that is gone.
    QTest::qWait(50);
    QVERIFY(fake.callsNamed(QStringLiteral("showNormal")).isEmpty());
}

void TestHostWindow::runHostOrder()
{
    FakeWindowSystem fake;
    fake.consoleAttachable = true;
    fake.commandLine =
        std::vector<std::u16string>{u"/opt/kavandor/kavandor", u"--first", u"", u"x\xDC80y", u"last"};
    QStringList moduleArguments;
    fake.onMessageLoop = [&] {
        QTRY_VERIFY_WITH_TIMEOUT(fake.windows.count(0x100) && fake.windows[0x100].visible, 5000);
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == QLatin1String("goodModuleRoot"))
                moduleArguments = widget->property("kavArguments").toStringList();
        }
        fake.destroyWindow(0x100); // the user closes the window
    };

    kav::host::HostOptions options;
    options.engineBaseDirectory = QStringLiteral(KAV_TEST_MODULE_GOOD_DIR);
    QCOMPARE(kav::host::RunHost(fake, options), 0);

    QStringList order;
    const QStringList interesting{"attachParentConsole", "isDebuggerPresent",    "allocConsole",
                                  "comInitialize",       "commandLineArguments", "registerWindowClass",
                                  "createWindow",        "runMessageLoop",       "showNormal",
                                  "destroyWindow",       "postQuitMessage",      "messageLoopEnded",
                                  "comUninitialize",     "unregisterWindowClass"};
    for (const QString &call : std::as_const(fake.calls)) {
        if (interesting.contains(call.section(QLatin1Char(' '), 0, 0)))
            order << call;
    }
    QCOMPARE(order, (QStringList{"attachParentConsole", "comInitialize", "commandLineArguments",
                                 "registerWindowClass " + kClass,
                                 "createWindow " + kClass + " kavandor 10,10 1280x720", "runMessageLoop",
                                 "showNormal 256", "destroyWindow 256", "postQuitMessage 0",
                                 "messageLoopEnded", "comUninitialize", "unregisterWindowClass " + kClass}));
    QCOMPARE(moduleArguments, (QStringList{"--first", "", "", "last"}));
}

void TestHostWindow::runHostConsole_data()
{
    QTest::addColumn<bool>("attachable");
    QTest::addColumn<bool>("debugger");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("parent console") << true << false << QStringList{"attachParentConsole"};
    QTest::newRow("parent console under debugger") << true << true << QStringList{"attachParentConsole"};
    QTest::newRow("desktop") << false << false << QStringList{"attachParentConsole", "isDebuggerPresent"};
    QTest::newRow("debugger") << false << true
                              << QStringList{"attachParentConsole", "isDebuggerPresent", "allocConsole"};
}

void TestHostWindow::runHostConsole()
{
    QFETCH(bool, attachable);
    QFETCH(bool, debugger);
    QFETCH(QStringList, expected);

    FakeWindowSystem fake;
    fake.consoleAttachable = attachable;
    fake.debuggerPresent = debugger;
    fake.consoleAllocatable = false; // keep the test's own output where it is

    kav::host::HostOptions options;
    options.engineBaseDirectory = QStringLiteral(KAV_TEST_MODULE_NOSYMBOL_DIR);
    QCOMPARE(kav::host::RunHost(fake, options), 1);

    QCOMPARE(fake.calls.mid(0, fake.calls.indexOf(QStringLiteral("comInitialize"))), expected);
    // The broken module: no window shown, no loop, COM left as is, the window destroyed.
    QVERIFY(fake.callsNamed(QStringLiteral("showNormal")).isEmpty());
    QVERIFY(!fake.calls.contains(QStringLiteral("runMessageLoop")));
    QVERIFY(!fake.calls.contains(QStringLiteral("comUninitialize")));
    QCOMPARE(fake.callsNamed(QStringLiteral("destroyWindow")).size(), 1);
    QVERIFY(fake.windows.empty());
    QTest::qWait(20);
}

void TestHostWindow::runHostFailsWhenWindowCannotBeCreated()
{
    FakeWindowSystem fake;
    fake.failCreate = true;
    fake.commandLine.reset(); // an unsplittable command line does not stop start-up
    QCOMPARE(kav::host::RunHost(fake), 1);
    QVERIFY(fake.callsNamed(QStringLiteral("createWindow")).size() == 1);
    QVERIFY(!fake.calls.contains(QStringLiteral("runMessageLoop")));
}

QTEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
