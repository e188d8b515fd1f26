#pragma once
// The main window hosting the UI engine: once the native window exists it starts the engine (which
// loads the application module), registers the plug-ins, makes the engine's view its content and
// shows itself when the engine has rendered its first frame.
#include "win32_window.h"

#include <kavengine/engine.h>
#include <kavengine/project.h>

#include <memory>

namespace kav::host {

class EngineViewWindow : public Win32Window {
public:
    // `engineBaseDirectory` is where the engine resolves a relative project folder; empty means the
    // folder of the running executable.
    EngineViewWindow(NativeWindowSystem &system, const kav::engine::EngineProject &project,
                     QString engineBaseDirectory = {});
    ~EngineViewWindow() override;

    kav::engine::ViewController *viewController() const { return m_controller.get(); }

protected:
    win::LResult HandleMessage(win::NativeWindow window, quint32 message, win::WParam wparam,
                               win::LParam lparam) override;
    bool OnOpened() override;
    void OnClosing() override;

private:
    kav::engine::Engine *engine() const { return m_controller ? m_controller->engine() : nullptr; }

    std::unique_ptr<kav::engine::EngineProject> m_project;
    QString m_engineBaseDirectory;
    std::unique_ptr<kav::engine::ViewController> m_controller;
};

} // namespace kav::host
