#pragma once
// The program's top-level window: registers the window class, creates the window scaled to the
// monitor's DPI, follows the user's light or dark title-bar setting, keeps one child "content"
// window filling its client area and posts the quit message when destroyed (if asked to).
#include "native_window_system.h"

#include <QString>

namespace kav::host {

class Win32Window {
public:
    static constexpr const char16_t *kWindowClassName = u"KAVANDOR_RUNNER_WINDOW";
    static constexpr const char *kIconResource = ":/kavandor/window_icon"; // one picture per size

    explicit Win32Window(NativeWindowSystem &system);
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Origin, size and minimum size in logical pixels; they are scaled to the DPI of the monitor
    // nearest to the origin. A window that would not fit that monitor's work area is fitted into it
    // (see FitToWorkArea). An empty minimum leaves the system's. True when the native window exists
    // and OnOpened succeeded. The window stays hidden.
    bool Open(const QString &title, win::Point origin, win::Size size, win::Size minimumSize = {});
    // Destroys the native window and releases what OnClosing releases.
    void Close();

    void SetContentWindow(win::NativeWindow content);
    win::Rect ClientArea() const;
    bool ShowNormal();
    void SetQuitWhenClosed(bool quitWhenClosed) { m_quitWhenClosed = quitWhenClosed; }

    win::NativeWindow GetHandle() const { return m_window; }
    win::NativeWindow GetContentWindow() const { return m_content; }
    NativeWindowSystem &system() const { return m_system; }

    // The outer rectangle `wanted` as it opens on a monitor whose work area is `area` (physical
    // pixels): unchanged when it lies within the area; otherwise no larger than the area and moved
    // the least distance that brings it inside, so its title bar and close button stay reachable.
    static win::Rect FitToWorkArea(const win::Rect &wanted, const win::Rect &area);
    // A minimum size (physical pixels) never larger than the work area.
    static win::Size FitMinimumSize(win::Size minimum, const win::Rect &area);

    static void ApplySystemTheme(NativeWindowSystem &system, win::NativeWindow window);
    static win::LResult WindowProcedure(NativeWindowSystem &system, win::NativeWindow window, quint32 message,
                                        win::WParam wparam, win::LParam lparam);

    static int LiveWindowCount() { return s_liveWindows; }
    static bool IsClassRegistered() { return s_classRegistered; }

protected:
    virtual win::LResult HandleMessage(win::NativeWindow window, quint32 message, win::WParam wparam,
                                       win::LParam lparam);
    virtual bool OnOpened();
    virtual void OnClosing();

private:
    void ApplyMinimumSize(win::NativeWindow window, int dpi, const win::Rect &area);

    NativeWindowSystem &m_system;
    win::NativeWindow m_window = 0;
    win::NativeWindow m_content = 0;
    bool m_quitWhenClosed = false;
    win::Size m_minimumSize; // logical pixels; empty when none was asked for

    static inline int s_liveWindows = 0;
    static inline bool s_classRegistered = false;
};

} // namespace kav::host
