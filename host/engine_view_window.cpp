#include "engine_view_window.h"

#include "plugin_registrant.h"

namespace kav::host {

EngineViewWindow::EngineViewWindow(NativeWindowSystem &system, const kav::engine::EngineProject &project,
                                   QString engineBaseDirectory)
    : Win32Window(system), m_project(std::make_unique<kav::engine::EngineProject>(project)),
      m_engineBaseDirectory(std::move(engineBaseDirectory))
{
}

EngineViewWindow::~EngineViewWindow()
{
    m_controller.reset();
    m_project.reset();
}

bool EngineViewWindow::OnOpened()
{
    if (!Win32Window::OnOpened())
        return false;

    const win::Rect frame = ClientArea();
    // Only one engine at a time: the module keeps process-wide state.
    m_controller.reset();
    m_controller = std::make_unique<kav::engine::ViewController>(frame.width(), frame.height(), *m_project,
                                                                 m_engineBaseDirectory);
    if (!m_controller->engine() || !m_controller->view())
        return false;

    RegisterPlugins(m_controller->engine());
    SetContentWindow(system().windowForWidget(m_controller->view()));

    // The engine renders off screen, so the first frame comes while the window is still hidden.
    m_controller->engine()->setNextFrameCallback([this] { ShowNormal(); });
    m_controller->engine()->forceRedraw();
    return true;
}

win::LResult EngineViewWindow::HandleMessage(win::NativeWindow window, quint32 message, win::WParam wparam,
                                             win::LParam lparam)
{
    if (kav::engine::Engine *running = engine()) {
        if (const std::optional<win::LResult> result =
                running->handleTopLevelWindowProc(window, message, wparam, lparam))
            return *result;
    }

    if (message == win::kFontChange) {
        if (kav::engine::Engine *running = engine())
            running->reloadSystemFonts();
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void EngineViewWindow::OnClosing()
{
    m_controller.reset();
}

} // namespace kav::host
