#include "win32_window.h"

#include <algorithm>

namespace kav::host {

namespace {

QString WindowClassName()
{
    return QString::fromUtf16(Win32Window::kWindowClassName);
}

// Logical to physical pixels; the product is truncated toward zero.
int Scale(int value, double scale)
{
    return static_cast<int>(value * scale);
}

} // namespace

Win32Window::Win32Window(NativeWindowSystem &system) : m_system(system)
{
    ++s_liveWindows;
}

Win32Window::~Win32Window()
{
    --s_liveWindows;
    Close();
}

win::Rect Win32Window::FitToWorkArea(const win::Rect &wanted, const win::Rect &area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return wanted;
    const int width = std::min(wanted.width(), area.width());
    const int height = std::min(wanted.height(), area.height());
    const int left = std::clamp(wanted.left, area.left, area.right - width);
    const int top = std::clamp(wanted.top, area.top, area.bottom - height);
    return {left, top, left + width, top + height};
}

win::Size Win32Window::FitMinimumSize(win::Size minimum, const win::Rect &area)
{
    if (area.width() <= 0 || area.height() <= 0)
        return minimum;
    return {std::min(minimum.width, area.width()), std::min(minimum.height, area.height())};
}

void Win32Window::ApplyMinimumSize(win::NativeWindow window, int dpi, const win::Rect &area)
{
    if (m_minimumSize.width <= 0 && m_minimumSize.height <= 0)
        return;
    const double scale = dpi / 96.0;
    m_system.setMinimumSize(
        window,
        FitMinimumSize({Scale(m_minimumSize.width, scale), Scale(m_minimumSize.height, scale)}, area));
}

bool Win32Window::Open(const QString &title, win::Point origin, win::Size size, win::Size minimumSize)
{
    Close();

    if (!s_classRegistered) {
        WindowClass windowClass;
        windowClass.name = WindowClassName();
        windowClass.procedure = &Win32Window::WindowProcedure;
        windowClass.iconResource = QString::fromLatin1(kIconResource);
        windowClass.redrawOnResize = true;
        m_system.registerWindowClass(windowClass);
        s_classRegistered = true;
    }

    const int dpi = m_system.dpiForMonitorNearest(origin);
    const double scale = dpi / 96.0;

    const win::Point scaledOrigin{Scale(origin.x, scale), Scale(origin.y, scale)};
    const win::Rect area = m_system.workAreaForMonitorNearest(scaledOrigin);
    const win::Rect placed =
        FitToWorkArea({scaledOrigin.x, scaledOrigin.y, scaledOrigin.x + Scale(size.width, scale),
                       scaledOrigin.y + Scale(size.height, scale)},
                      area);

    const win::NativeWindow window = m_system.createWindow(
        WindowClassName(), title, {placed.left, placed.top}, {placed.width(), placed.height()}, this);
    if (!window)
        return false;

    m_minimumSize = minimumSize;
    ApplyMinimumSize(window, dpi, area);
    ApplySystemTheme(m_system, window);
    return OnOpened();
}

void Win32Window::Close()
{
    OnClosing();
    if (m_window) {
        const win::NativeWindow window = m_window;
        m_window = 0;
        m_system.destroyWindow(window);
    }
    m_content = 0; // a child window goes with its parent
    // The system refuses while a window of the class still exists (a Close nested in the window's
    // own kDestroy); the flag stays set then, so the outer Close unregisters once the window is gone.
    if (s_liveWindows == 0 && s_classRegistered && m_system.unregisterWindowClass(WindowClassName()))
        s_classRegistered = false;
}

void Win32Window::SetContentWindow(win::NativeWindow content)
{
    m_content = content;
    m_system.setParent(content, m_window);
    m_system.moveWindow(content, ClientArea(), true);
    m_system.setFocus(content);
}

win::Rect Win32Window::ClientArea() const
{
    return m_window ? m_system.clientRect(m_window) : win::Rect{};
}

bool Win32Window::ShowNormal()
{
    return m_window ? m_system.showNormal(m_window) : false;
}

void Win32Window::ApplySystemTheme(NativeWindowSystem &system, win::NativeWindow window)
{
    const std::optional<quint32> appsUseLightTheme = system.appsUseLightTheme();
    if (!appsUseLightTheme)
        return;
    system.setDarkTitleBar(window, *appsUseLightTheme == 0);
}

win::LResult Win32Window::WindowProcedure(NativeWindowSystem &system, win::NativeWindow window,
                                          quint32 message, win::WParam wparam, win::LParam lparam)
{
    if (message == win::kNcCreate) {
        auto *self = reinterpret_cast<Win32Window *>(lparam);
        system.setWindowUserData(window, quintptr(self));
        system.enableNonClientDpiScaling(window);
        if (self)
            self->m_window = window;
        return system.defaultWindowProcedure(window, message, wparam, lparam);
    }
    if (auto *self = reinterpret_cast<Win32Window *>(system.windowUserData(window)))
        return self->HandleMessage(window, message, wparam, lparam);
    return system.defaultWindowProcedure(window, message, wparam, lparam);
}

win::LResult Win32Window::HandleMessage(win::NativeWindow window, quint32 message, win::WParam wparam,
                                        win::LParam lparam)
{
    switch (message) {
    case win::kDestroy:
        m_window = 0;
        Close();
        if (m_quitWhenClosed)
            m_system.postQuitMessage(0);
        return 0;
    case win::kDpiChanged:
        if (const auto *suggested = reinterpret_cast<const win::Rect *>(lparam)) {
            const win::Point origin{suggested->left, suggested->top};
            ApplyMinimumSize(window, int(wparam & 0xFFFF), m_system.workAreaForMonitorNearest(origin));
            m_system.setWindowPosition(window, *suggested);
        }
        return 0;
    case win::kSize:
        if (m_content)
            m_system.moveWindow(m_content, ClientArea(), true);
        return 0;
    case win::kActivate:
        if (m_content)
            m_system.setFocus(m_content);
        return 0;
    case win::kDwmColorizationColorChanged:
        ApplySystemTheme(m_system, window);
        return 0;
    default:
        return m_system.defaultWindowProcedure(m_window, message, wparam, lparam);
    }
}

bool Win32Window::OnOpened()
{
    return true;
}

void Win32Window::OnClosing() {}

} // namespace kav::host
