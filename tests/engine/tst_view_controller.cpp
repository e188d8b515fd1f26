// The view controller and the engine: loading the application module from the project folder
// (never from the working directory), refusing broken modules, off-screen frames and the
// next-frame callback, plug-in registrars, the top-level window message hook and the shutdown order.
#include <kavengine/engine.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::engine;

namespace {

const QString kGoodDir = QStringLiteral(KAV_TEST_MODULE_GOOD_DIR);
const QString kNoSymbolDir = QStringLiteral(KAV_TEST_MODULE_NOSYMBOL_DIR);
const QString kFailingDir = QStringLiteral(KAV_TEST_MODULE_FAILING_DIR);

bool spin(const std::function<bool()> &done)
{
    return QTest::qWaitFor(done, 3000);
}

QWidget *findWidget(const QString &objectName)
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (w->objectName() == objectName)
            return w;
    }
    return nullptr;
}

int appCounter(const char *name)
{
    return qApp->property(name).toInt();
}

// Records how the world looked when it was destroyed.
struct ProbePlugin : Plugin {
    ProbePlugin(QString name, QStringList *log, PluginRegistrar *registrar)
        : name(std::move(name)), log(log), messenger(registrar->messenger()), view(registrar->view())
    {
    }
    ~ProbePlugin() override
    {
        *log << QStringLiteral("%1 view:%2 messenger:%3 moduleShutdowns:%4")
                    .arg(name, view ? QStringLiteral("alive") : QStringLiteral("gone"),
                         messenger ? QStringLiteral("alive") : QStringLiteral("gone"))
                    .arg(appCounter("kavShutdownCalls"));
    }
    QString name;
    QStringList *log;
    QPointer<BinaryMessenger> messenger;
    QPointer<QWidget> view;
};

} // namespace

class TestViewController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodModuleStarts();
    void brokenModulesRefused_data();
    void brokenModulesRefused();
    void moduleInWorkingDirectoryNotLoaded();
    void nextFrameCallbackFiresOnceWhileHidden();
    void heldFirstFrameWaitsUntilAllowed();
    void reloadSystemFontsRefreshesTheView();
    void registrarsPerNameAndShutdownOrder();
    void topLevelWindowMessageHook();
    void releasingControllerRemovesViewFromHostWindow();
};

void TestViewController::goodModuleStarts()
{
    EngineProject project;
    const QStringList arguments{QStringLiteral("--flag"), QStringLiteral("ünïcode"), QString()};
    project.setEntrypointArguments(arguments);
    ViewController controller(640, 480, project, kGoodDir);
    QVERIFY2(controller.engine(), qPrintable(controller.errorMessage()));
    QVERIFY(controller.view());
    QVERIFY(controller.errorMessage().isEmpty());

    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    QCOMPARE(controller.view()->size(), QSize(qRound(640 / ratio), qRound(480 / ratio)));

    QWidget *root = controller.view()->rootWidget();
    QVERIFY(root);
    QCOMPARE(root->objectName(), QStringLiteral("goodModuleRoot"));
    QCOMPARE(root->parentWidget(), controller.view());
    QCOMPARE(root->geometry(), controller.view()->rect());
    QCOMPARE(root->property("kavArguments").toStringList(), arguments);
    QCOMPARE(root->property("kavAssetsPath").toString(), kGoodDir + QStringLiteral("/data/kavandor_assets"));

    // The root keeps filling the view, laid out by the next frame even while hidden.
    controller.view()->resize(300, 200);
    QSignalSpy frames(controller.engine(), &Engine::frameRendered);
    controller.engine()->forceRedraw();
    QVERIFY(frames.wait(3000));
    QCOMPARE(root->geometry(), QRect(0, 0, 300, 200));

    // The module got the engine's messenger.
    QByteArray echoed;
    controller.engine()->messenger()->send(QStringLiteral("test/echo"), "hello",
                                           [&](const QByteArray &reply) { echoed = reply; });
    QVERIFY(spin([&] { return !echoed.isNull(); }));
    QCOMPARE(echoed, QByteArray("hello"));
}

void TestViewController::brokenModulesRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("missing file") << QStringLiteral("missing") << QStringLiteral("not found");
    QTest::newRow("not a library") << QStringLiteral("garbage") << QStringLiteral("Cannot load");
    QTest::newRow("no entry symbol") << QStringLiteral("nosymbol") << QStringLiteral("no entry point");
    QTest::newRow("entry returns 1") << QStringLiteral("failing") << QStringLiteral("returned 1");
}

void TestViewController::brokenModulesRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, expectedError);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QString base = temp.path();
    if (kind == QLatin1String("garbage")) {
        QVERIFY(QDir(base).mkpath(QStringLiteral("data")));
        QFile file(base + QStringLiteral("/data/app.so"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a shared library");
    } else if (kind == QLatin1String("nosymbol")) {
        base = kNoSymbolDir;
    } else if (kind == QLatin1String("failing")) {
        base = kFailingDir;
    }

    const int failingShutdowns = appCounter("kavFailingShutdownCalls");
    ViewController controller(800, 600, EngineProject(), base);
    QVERIFY(!controller.engine());
    QVERIFY(!controller.view());
    QVERIFY2(controller.errorMessage().contains(expectedError), qPrintable(controller.errorMessage()));
    QVERIFY2(controller.errorMessage().contains(base + QStringLiteral("/data/app.so")),
             qPrintable(controller.errorMessage()));

    if (kind == QLatin1String("failing")) {
        // The half-started module was told to shut down and its widgets went with the view.
        QCOMPARE(appCounter("kavFailingShutdownCalls"), failingShutdowns + 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!findWidget(QStringLiteral("failingModuleRoot")));
    }
}

void TestViewController::moduleInWorkingDirectoryNotLoaded()
{
    // A complete, loadable module planted in the working directory ...
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("data")));
    QVERIFY(
        QFile::copy(kGoodDir + QStringLiteral("/data/app.so"), temp.path() + QStringLiteral("/data/app.so")));
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app.so")));

    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp.path()));
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    // ... is not what a relative project folder means: that lies beside the executable.
    ViewController byDefault(100, 100, EngineProject(QStringLiteral("data")));
    QVERIFY(!byDefault.engine());
    QVERIFY2(byDefault.errorMessage().contains(QCoreApplication::applicationDirPath() +
                                               QStringLiteral("/data/app.so")),
             qPrintable(byDefault.errorMessage()));

    // A relative base directory is taken from the executable's folder too.
    ViewController relativeBase(100, 100, EngineProject(QStringLiteral("data")), QStringLiteral("."));
    QVERIFY(!relativeBase.engine());
    QVERIFY(!relativeBase.errorMessage().contains(temp.path()));
}

void TestViewController::nextFrameCallbackFiresOnceWhileHidden()
{
    ViewController controller(400, 300, EngineProject(), kGoodDir);
    Engine *engine = controller.engine();
    QVERIFY(engine);
    QVERIFY(!controller.view()->isVisible());

    // The engine renders its first frame on its own.
    QSignalSpy frames(engine, &Engine::frameRendered);
    QVERIFY(frames.wait(3000));
    QCOMPARE(engine->frameCount(), 1);
    QVERIFY(controller.view()->rootWidget()->property("kavPaints").toInt() > 0);

    int calls = 0;
    engine->setNextFrameCallback([&] { ++calls; });
    engine->forceRedraw();
    engine->forceRedraw(); // coalesced with the previous request
    QCOMPARE(calls, 0);    // never synchronously
    QVERIFY(spin([&] { return calls == 1; }));
    QCOMPARE(engine->frameCount(), 2);

    engine->forceRedraw();
    QVERIFY(frames.wait(3000));
    QCOMPARE(engine->frameCount(), 3);
    QCOMPARE(calls, 1);
    QVERIFY(!controller.view()->isVisible());
}

void TestViewController::heldFirstFrameWaitsUntilAllowed()
{
    ViewController controller(400, 300, EngineProject(), kGoodDir);
    Engine *engine = controller.engine();
    QVERIFY(engine);
    // Held before the event loop turns, as the module does from its entry point.
    engine->deferFirstFrame();
    int calls = 0;
    engine->setNextFrameCallback([&] { ++calls; }); // the host shows its window here
    engine->forceRedraw();
    QTest::qWait(100);
    QCOMPARE(engine->frameCount(), 0);
    QCOMPARE(calls, 0);

    // Allowed: the frame and its callbacks come before the call returns.
    engine->allowFirstFrame();
    QCOMPARE(engine->frameCount(), 1);
    QCOMPARE(calls, 1);
    engine->allowFirstFrame(); // nothing is held any more
    QCOMPARE(engine->frameCount(), 1);

    // Only the first frame can be held.
    engine->deferFirstFrame();
    QSignalSpy frames(engine, &Engine::frameRendered);
    engine->forceRedraw();
    QVERIFY(frames.wait(3000));
    QCOMPARE(engine->frameCount(), 2);
    QCOMPARE(calls, 1);
}

void TestViewController::reloadSystemFontsRefreshesTheView()
{
    ViewController controller(400, 300, EngineProject(), kGoodDir);
    Engine *engine = controller.engine();
    QVERIFY(engine);
    QSignalSpy frames(engine, &Engine::frameRendered);
    QVERIFY(frames.wait(3000));

    struct FontChangeCounter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::ApplicationFontChange)
                ++count;
            return false;
        }
    } counter;
    controller.view()->rootWidget()->installEventFilter(&counter);

    QSignalSpy reloaded(engine, &Engine::systemFontsReloaded);
    engine->reloadSystemFonts();
    QCOMPARE(reloaded.count(), 1);
    QCOMPARE(counter.count, 1);
    QVERIFY(frames.wait(3000)); // and the view is drawn again
}

void TestViewController::registrarsPerNameAndShutdownOrder()
{
    QStringList log;
    const int shutdownsBefore = appCounter("kavShutdownCalls");
    {
        ViewController controller(400, 300, EngineProject(), kGoodDir);
        Engine *engine = controller.engine();
        QVERIFY(engine);

        PluginRegistrar *a = engine->registrarForPlugin(QStringLiteral("a"));
        PluginRegistrar *b = engine->registrarForPlugin(QStringLiteral("b"));
        QVERIFY(a && b && a != b);
        QCOMPARE(engine->registrarForPlugin(QStringLiteral("a")), a);
        QCOMPARE(a->name(), QStringLiteral("a"));
        QCOMPARE(a->messenger(), engine->messenger());
        QCOMPARE(a->view(), controller.view());

        a->addPlugin(std::make_unique<ProbePlugin>(QStringLiteral("a1"), &log, a));
        b->addPlugin(std::make_unique<ProbePlugin>(QStringLiteral("b1"), &log, b));
        a->addPlugin(std::make_unique<ProbePlugin>(QStringLiteral("a2"), &log, a));
        QVERIFY(log.isEmpty());
    }
    const QString after = QString::number(shutdownsBefore + 1);
    QCOMPARE(log, (QStringList{
                      QStringLiteral("b1 view:gone messenger:alive moduleShutdowns:") + after,
                      QStringLiteral("a2 view:gone messenger:alive moduleShutdowns:") + after,
                      QStringLiteral("a1 view:gone messenger:alive moduleShutdowns:") + after,
                  }));
    // The module's hook ran first, while its root widget and the messenger still existed.
    QCOMPARE(appCounter("kavShutdownCalls"), shutdownsBefore + 1);
    QVERIFY(qApp->property("kavRootAliveAtShutdown").toBool());
    QVERIFY(qApp->property("kavMessengerAliveAtShutdown").toBool());
    QVERIFY(!findWidget(QStringLiteral("goodModuleRoot")));
}

void TestViewController::topLevelWindowMessageHook()
{
    ViewController controller(400, 300, EngineProject(), kGoodDir);
    Engine *engine = controller.engine();
    QVERIFY(engine);
    QCOMPARE(engine->handleTopLevelWindowProc(1, kav::win::kSize, 0, 0), std::nullopt);

    QList<quint32> seenBySecond;
    engine->registrarForPlugin(QStringLiteral("first"))
        ->registerTopLevelWindowProcDelegate([](kav::win::NativeWindow window, quint32 message,
                                                kav::win::WParam wparam,
                                                kav::win::LParam lparam) -> std::optional<kav::win::LResult> {
            if (message == kav::win::kActivate)
                return kav::win::LResult(window + wparam + lparam);
            return std::nullopt;
        });
    engine->registrarForPlugin(QStringLiteral("second"))
        ->registerTopLevelWindowProcDelegate([&](kav::win::NativeWindow, quint32 message, kav::win::WParam,
                                                 kav::win::LParam) -> std::optional<kav::win::LResult> {
            seenBySecond << message;
            if (message == kav::win::kActivate || message == kav::win::kDpiChanged)
                return 99;
            return std::nullopt;
        });

    QCOMPARE(engine->handleTopLevelWindowProc(5, kav::win::kActivate, 1, 2),
             std::optional<kav::win::LResult>(8));
    QCOMPARE(engine->handleTopLevelWindowProc(5, kav::win::kDpiChanged, 0, 0),
             std::optional<kav::win::LResult>(99));
    QCOMPARE(engine->handleTopLevelWindowProc(5, kav::win::kFontChange, 0, 0), std::nullopt);
    // The first answer wins: the second delegate never saw the message the first one answered.
    QCOMPARE(seenBySecond, (QList<quint32>{kav::win::kDpiChanged, kav::win::kFontChange}));
}

void TestViewController::releasingControllerRemovesViewFromHostWindow()
{
    QWidget window;
    QPointer<EngineView> view;
    {
        ViewController controller(400, 300, EngineProject(), kGoodDir);
        QVERIFY(controller.view());
        view = controller.view();
        view->setParent(&window);
    }
    QVERIFY(view.isNull());
    QVERIFY(window.findChildren<QWidget *>().isEmpty());
}

QTEST_MAIN(TestViewController)
#include "tst_view_controller.moc"
