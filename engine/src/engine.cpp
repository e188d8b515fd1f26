#include "kavengine/engine.h"

#include "kavengine/module.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <utility>

namespace kav::engine {

Q_LOGGING_CATEGORY(lcEngine, "Kavandor.Engine")

namespace {

class EngineModuleContext : public ModuleContext {
public:
    EngineModuleContext(Engine *engine, QStringList arguments, QString assetsPath)
        : m_engine(engine), m_arguments(std::move(arguments)), m_assetsPath(std::move(assetsPath))
    {
    }

    QStringList arguments() const override { return m_arguments; }
    QString assetsPath() const override { return m_assetsPath; }
    BinaryMessenger *messenger() const override { return m_engine ? m_engine->messenger() : nullptr; }
    void setRootWidget(QWidget *root) override
    {
        if (m_engine && m_engine->view())
            m_engine->view()->setRootWidget(root);
        else
            delete root; // the view is gone; the widget was handed over, so it is ours to drop
    }
    void deferFirstFrame() override
    {
        if (m_engine)
            m_engine->deferFirstFrame();
    }
    void allowFirstFrame() override
    {
        if (m_engine)
            m_engine->allowFirstFrame();
    }

private:
    QPointer<Engine> m_engine;
    QStringList m_arguments;
    QString m_assetsPath;
};

} // namespace

// The loaded module. The library is never unloaded: widgets, metatypes and static data of the
// module may outlive the engine.
struct Engine::ModuleState {
    std::unique_ptr<QLibrary> library;
    KavModuleShutdownFunction shutdown = nullptr;
    std::unique_ptr<EngineModuleContext> context;
    bool entered = false;
};

// ---------------------------------------------------------------------------------------------
// PluginRegistrar

PluginRegistrar::PluginRegistrar(Engine *engine, QString name) : m_engine(engine), m_name(std::move(name)) {}

PluginRegistrar::~PluginRegistrar()
{
    // Plug-ins go in reverse order of addition, like the registrars themselves.
    while (!m_plugins.empty())
        m_plugins.pop_back();
}

BinaryMessenger *PluginRegistrar::messenger() const
{
    return m_engine ? m_engine->messenger() : nullptr;
}

QWidget *PluginRegistrar::view() const
{
    return m_engine ? m_engine->view() : nullptr;
}

void PluginRegistrar::addPlugin(std::unique_ptr<Plugin> plugin)
{
    if (plugin)
        m_plugins.push_back(std::move(plugin));
}

void PluginRegistrar::registerTopLevelWindowProcDelegate(TopLevelWindowProcDelegate delegate)
{
    if (m_engine && delegate)
        m_engine->m_windowProcDelegates.push_back(std::move(delegate));
}

// ---------------------------------------------------------------------------------------------
// EngineView

EngineView::EngineView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kavEngineView"));
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setRootWidget(QWidget *root)
{
    if (m_root == root)
        return;
    if (m_root) {
        m_root->hide();
        m_root->deleteLater();
    }
    m_root = root;
    setFocusProxy(root);
    if (!root)
        return;
    root->setParent(this);
    root->setGeometry(rect());
    root->show();
}

void EngineView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------
// Engine

Engine::Engine(EngineProject project) : m_project(std::move(project)) {}

Engine::~Engine()
{
    // 1. The module lets go of the messenger, its channels and its widgets.
    if (m_module && m_module->entered && m_module->shutdown) {
        try {
            m_module->shutdown();
        } catch (...) {
            qCWarning(lcEngine) << "Engine: the module's shutdown hook threw";
        }
    }
    m_nextFrameCallbacks.clear();
    // 2. The view, and with it the module's root widget.
    delete m_view.data();
    // 3. The plug-ins, last registered first.
    m_windowProcDelegates.clear();
    while (!m_registrars.empty())
        m_registrars.pop_back();
    // 4. The messenger; calls still waiting for an answer get the "no handler" reply.
    m_messenger.reset();
    if (m_module)
        m_module->context.reset();
}

bool Engine::start(int width, int height, const QString &baseDirectory, QString *errorMessage)
{
    auto fail = [errorMessage](const QString &message) {
        if (errorMessage)
            *errorMessage = message;
        return false;
    };

    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return fail(QStringLiteral("The engine needs a running QApplication"));

    // A relative project folder is looked up beside the executable, never in the working directory.
    const QString executableDir = QCoreApplication::applicationDirPath();
    const QString base =
        baseDirectory.isEmpty() ? executableDir : EngineProject::resolve(baseDirectory, executableDir);
    if (!QDir::isAbsolutePath(base))
        return fail(QStringLiteral("Cannot resolve the project folder: the executable's folder is unknown"));

    const QString modulePath = EngineProject::resolve(m_project.modulePath(), base);
    if (!QFileInfo(modulePath).isFile())
        return fail(QStringLiteral("Application module not found: %1").arg(modulePath));

    m_module = std::make_unique<ModuleState>();
    m_module->library = std::make_unique<QLibrary>(modulePath);
    // Symbols are bound on first use rather than all at load: the module is linked with none left
    // undefined, and resolving every one up front is a noticeable share of the start.
    m_module->library->setLoadHints(QLibrary::PreventUnloadHint);
    if (!m_module->library->load())
        return fail(QStringLiteral("Cannot load application module %1: %2")
                        .arg(modulePath, m_module->library->errorString()));

    const auto entry =
        reinterpret_cast<KavModuleMainFunction>(m_module->library->resolve(KAV_MODULE_MAIN_SYMBOL));
    if (!entry)
        return fail(QStringLiteral("Application module %1 has no entry point %2")
                        .arg(modulePath, QLatin1String(KAV_MODULE_MAIN_SYMBOL)));
    m_module->shutdown =
        reinterpret_cast<KavModuleShutdownFunction>(m_module->library->resolve(KAV_MODULE_SHUTDOWN_SYMBOL));

    m_messenger = std::make_unique<BinaryMessenger>();
    m_view = new EngineView;
    // The host hands over physical pixels; the view works in logical ones.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    m_view->resize(qMax(0, qRound(width / ratio)), qMax(0, qRound(height / ratio)));

    m_module->context = std::make_unique<EngineModuleContext>(
        this, m_project.entrypointArguments(), EngineProject::resolve(m_project.assetsPath(), base));

    int code = 0;
    m_module->entered = true;
    try {
        code = entry(m_module->context.get());
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Application module %1 failed to start: %2")
                        .arg(modulePath, QString::fromUtf8(e.what())));
    } catch (...) {
        return fail(QStringLiteral("Application module %1 failed to start").arg(modulePath));
    }
    if (code != 0)
        return fail(QStringLiteral("Application module %1 failed to start (entry point returned %2)")
                        .arg(modulePath)
                        .arg(code));

    forceRedraw(); // the first frame, which the host waits for before showing its window
    return true;
}

PluginRegistrar *Engine::registrarForPlugin(const QString &name)
{
    for (const auto &[registeredName, registrar] : m_registrars) {
        if (registeredName == name)
            return registrar.get();
    }
    m_registrars.emplace_back(name, std::make_unique<PluginRegistrar>(this, name));
    return m_registrars.back().second.get();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    if (!callback)
        return;
    m_nextFrameCallbacks.push_back(std::move(callback));
    forceRedraw();
}

void Engine::forceRedraw()
{
    if (m_frameScheduled)
        return;
    m_frameScheduled = true;
    QTimer::singleShot(0, this, &Engine::renderFrame);
}

void Engine::deferFirstFrame()
{
    if (m_frameCount == 0)
        m_firstFrameDeferred = true;
}

void Engine::allowFirstFrame()
{
    if (!std::exchange(m_firstFrameDeferred, false))
        return;
    // At once, not on a later turn: the window is asked for now, and the caller builds its first
    // screen while the display maps it.
    renderFrame();
}

void Engine::renderFrame()
{
    m_frameScheduled = false;
    if (m_firstFrameDeferred)
        return; // rendered, with the waiting callbacks, once allowed
    if (m_view) {
        // Rendered off screen, so frames come whether or not the window is shown yet. The view is
        // polished and laid out, and painted through its top-left pixel: nothing reads the pixels,
        // and a picture of the whole view (megabytes at window size, filled and painted once more
        // before the window paints it for real) would only delay the first frame on screen.
        m_view->ensurePolished();
        if (QLayout *layout = m_view->layout())
            layout->activate();
        if (!m_view->size().isEmpty()) {
            const qreal ratio = m_view->devicePixelRatioF();
            QImage frame((QSizeF(1, 1) * ratio).toSize().expandedTo(QSize(1, 1)),
                         QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::transparent);
            QPainter painter(&frame);
            m_view->render(&painter, QPoint(), QRegion(0, 0, 1, 1));
        }
    }
    ++m_frameCount;

    QPointer<Engine> self(this);
    const auto callbacks = std::exchange(m_nextFrameCallbacks, {});
    for (const auto &callback : callbacks) {
        callback();
        if (!self)
            return; // a callback shut the engine down
    }
    Q_EMIT frameRendered();
}

void Engine::reloadSystemFonts()
{
    // Every widget of the view re-resolves its font against the application's, which picks up
    // families installed or removed since, then the view is laid out and drawn again.
    if (m_view) {
        QList<QWidget *> widgets = m_view->findChildren<QWidget *>();
        widgets.prepend(m_view.data());
        for (const QPointer<QWidget> widget : widgets) {
            if (!widget)
                continue;
            QEvent event(QEvent::ApplicationFontChange);
            QCoreApplication::sendEvent(widget, &event);
        }
        m_view->updateGeometry();
        m_view->update();
    }
    forceRedraw();
    Q_EMIT systemFontsReloaded();
}

std::optional<win::LResult> Engine::handleTopLevelWindowProc(win::NativeWindow window, quint32 message,
                                                             win::WParam wparam, win::LParam lparam)
{
    // A copy: a delegate may register another one while it runs.
    const auto delegates = m_windowProcDelegates;
    for (const auto &delegate : delegates) {
        if (auto result = delegate(window, message, wparam, lparam))
            return result;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// ViewController

ViewController::ViewController(int width, int height, const EngineProject &project,
                               const QString &baseDirectory)
    : m_engine(new Engine(project))
{
    if (!m_engine->start(width, height, baseDirectory, &m_error)) {
        m_engine.reset();
        std::fprintf(stderr, "kavengine: %s\n", m_error.toUtf8().constData());
        std::fflush(stderr);
    }
}

ViewController::~ViewController() = default;

} // namespace kav::engine
