#pragma once
// The UI engine as the host program embeds it: a view controller creates the engine from a project
// description, the engine loads the application module and runs its entry point, and the view is
// the widget that becomes the main window's content.
#include "kavengine/messenger.h"
#include "kavengine/project.h"
#include "kavengine/window_message.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace kav::engine {

class Engine;

// Something a plug-in owns for as long as the engine runs (its native resources).
class Plugin {
public:
    virtual ~Plugin() = default;
};

using TopLevelWindowProcDelegate =
    std::function<std::optional<win::LResult>(win::NativeWindow, quint32 message, win::WParam, win::LParam)>;

// Handed to each plug-in's registration entry: the messenger, a place to keep the plug-in alive
// until the engine shuts down, and the view.
class PluginRegistrar {
public:
    PluginRegistrar(Engine *engine, QString name);
    ~PluginRegistrar();

    const QString &name() const { return m_name; }
    BinaryMessenger *messenger() const;
    QWidget *view() const;
    void addPlugin(std::unique_ptr<Plugin> plugin);
    // Offered every top-level window message before the window handles it.
    void registerTopLevelWindowProcDelegate(TopLevelWindowProcDelegate delegate);

private:
    Engine *m_engine;
    QString m_name;
    std::vector<std::unique_ptr<Plugin>> m_plugins;
};

// The widget the engine draws into; the module's root widget fills it.
class EngineView : public QWidget {
    Q_OBJECT
public:
    explicit EngineView(QWidget *parent = nullptr);
    void setRootWidget(QWidget *root);
    QWidget *rootWidget() const { return m_root; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_root;
};

class Engine : public QObject {
    Q_OBJECT
public:
    ~Engine() override;

    BinaryMessenger *messenger() const { return m_messenger.get(); }
    EngineView *view() const { return m_view; }
    const EngineProject &project() const { return m_project; }

    // One registrar per registration name, created on first request, kept until shutdown.
    PluginRegistrar *registrarForPlugin(const QString &name);

    // Calls `callback` once, after the next frame has been rendered (and schedules that frame).
    // Frames are rendered off screen, so the first one comes even while the window is hidden.
    // forceRedraw() schedules a frame on a later turn of the event loop; requests coalesce.
    void setNextFrameCallback(std::function<void()> callback);
    void forceRedraw();
    // Holds the first frame, and with it the window, which the host shows with that frame, until
    // allowFirstFrame(): for a module whose first screen is moments away, so that the window opens
    // on that screen rather than on a stand-in painted just before it. allowFirstFrame() renders
    // the held frame at once (its callbacks run before it returns); once a frame has been rendered,
    // there is nothing left to hold.
    void deferFirstFrame();
    void allowFirstFrame();
    void reloadSystemFonts();
    // Offers a top-level window message to the plug-ins' delegates; the first answer wins.
    std::optional<win::LResult> handleTopLevelWindowProc(win::NativeWindow window, quint32 message,
                                                         win::WParam wparam, win::LParam lparam);

    int frameCount() const { return m_frameCount; }

Q_SIGNALS:
    void frameRendered();
    void systemFontsReloaded();

private:
    friend class ViewController;
    friend class PluginRegistrar;
    explicit Engine(EngineProject project);
    bool start(int width, int height, const QString &baseDirectory, QString *errorMessage);
    void renderFrame();

    EngineProject m_project;
    std::unique_ptr<BinaryMessenger> m_messenger;
    QPointer<EngineView> m_view;
    std::vector<std::pair<QString, std::unique_ptr<PluginRegistrar>>> m_registrars;
    std::vector<TopLevelWindowProcDelegate> m_windowProcDelegates;
    std::vector<std::function<void()>> m_nextFrameCallbacks;
    bool m_frameScheduled = false;
    bool m_firstFrameDeferred = false;
    int m_frameCount = 0;
    struct ModuleState;
    std::unique_ptr<ModuleState> m_module;
};

// Creates the engine and its view. When the module cannot be loaded or started, engine() and view()
// are null and the reason is in errorMessage() (also written to standard error).
class ViewController {
public:
    // `baseDirectory` resolves a relative project folder; empty means the executable's folder (a
    // relative one is taken from the executable's folder too). The working directory never counts.
    // `width` and `height` are physical pixels (the host's client area).
    ViewController(int width, int height, const EngineProject &project, const QString &baseDirectory = {});
    // Shuts the engine down: the module's shutdown hook, the view (with the root widget), the
    // registrars and their plug-ins in reverse registration order, the messenger last. The module's
    // library stays loaded.
    ~ViewController();

    Engine *engine() const { return m_engine.get(); }
    EngineView *view() const { return m_engine ? m_engine->view() : nullptr; }
    const QString &errorMessage() const { return m_error; }

private:
    std::unique_ptr<Engine> m_engine;
    QString m_error;
};

} // namespace kav::engine
