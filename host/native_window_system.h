#pragma once
// The services of the desktop window system that the host program uses, behind one interface so
// that the window logic runs on any platform and in unit tests. Geometry is in physical pixels,
// messages are the ids of kavengine/window_message.h.
#include <kavengine/window_message.h>

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kav::host {

class NativeWindowSystem;

// The procedure a window class routes its messages to. The window system passes itself, so that
// the procedure reaches the window's user data and default processing.
using WindowProcedureFunction = win::LResult (*)(NativeWindowSystem &system, win::NativeWindow window,
                                                 quint32 message, win::WParam wparam, win::LParam lparam);

struct WindowClass {
    QString name;
    WindowProcedureFunction procedure = nullptr;
    QString iconResource; // the icon of every window of the class: a picture, or a folder of them
    bool redrawOnResize = true;
};

// Messages whose parameters carry more than two numbers:
// - kNcCreate: lparam is the creation parameter given to createWindow.
// - kDpiChanged: wparam holds the new DPI in both 16-bit halves (low = x, high = y); lparam points to a
//   win::Rect, the suggested outer rectangle in physical pixels, valid only while the message is
//   delivered.
// - kSize: wparam is kSizeRestored / kSizeMinimized / kSizeMaximized; lparam holds the new client width
//   (low 16 bits) and height (next 16 bits) in physical pixels.
// - kActivate: wparam is 1 when the window became active, 0 when it lost activation.
inline constexpr win::WParam kSizeRestored = 0;
inline constexpr win::WParam kSizeMinimized = 1;
inline constexpr win::WParam kSizeMaximized = 2;

inline constexpr win::WParam MakeWParam(quint16 low, quint16 high)
{
    return win::WParam(low) | (win::WParam(high) << 16);
}
inline constexpr win::LParam MakeLParam(quint16 low, quint16 high)
{
    return win::LParam(quint32(low) | (quint32(high) << 16));
}

class NativeWindowSystem {
public:
    virtual ~NativeWindowSystem() = default;

    // Window classes.
    virtual bool registerWindowClass(const WindowClass &windowClass) = 0;
    virtual bool unregisterWindowClass(const QString &className) = 0;

    // Creates a hidden overlapped top-level window of a registered class. Before returning, the
    // class procedure receives kNcCreate with `creationParameter` in lparam. Returns 0 on failure.
    virtual win::NativeWindow createWindow(const QString &className, const QString &title, win::Point origin,
                                           win::Size size, void *creationParameter) = 0;
    // Delivers kDestroy to the window's procedure, then removes the window.
    virtual bool destroyWindow(win::NativeWindow window) = 0;
    virtual win::LResult defaultWindowProcedure(win::NativeWindow window, quint32 message, win::WParam wparam,
                                                win::LParam lparam) = 0;
    virtual void setWindowUserData(win::NativeWindow window, quintptr data) = 0;
    virtual quintptr windowUserData(win::NativeWindow window) const = 0;
    // Turns on DPI scaling of the window frame; false when the system has no such service.
    virtual bool enableNonClientDpiScaling(win::NativeWindow window) = 0;

    // The DPI of the monitor nearest to `point` (96 = 100 %).
    virtual int dpiForMonitorNearest(win::Point point) const = 0;
    // The part of the monitor nearest to `point` that a top-level window may take (the monitor less
    // its task bars and panels): the largest outer rectangle of a window that stays wholly on screen.
    virtual win::Rect workAreaForMonitorNearest(win::Point point) const = 0;

    // Geometry and state.
    virtual bool setWindowPosition(win::NativeWindow window,
                                   const win::Rect &rect) = 0; // no z-order, no activation
    virtual win::Rect clientRect(win::NativeWindow window) const = 0;
    virtual bool moveWindow(win::NativeWindow window, const win::Rect &rect, bool repaint) = 0;
    // The smallest outer size the user can resize a top-level window to.
    virtual bool setMinimumSize(win::NativeWindow window, win::Size size) = 0;
    virtual void setParent(win::NativeWindow child, win::NativeWindow parent) = 0;
    virtual void setFocus(win::NativeWindow window) = 0;
    // Shows the window in its normal state; returns whether it was visible before.
    virtual bool showNormal(win::NativeWindow window) = 0;

    // The handle under which a widget created elsewhere (the engine's view) takes part as a window.
    virtual win::NativeWindow windowForWidget(QWidget *widget) = 0;

    // Appearance: the user's "AppsUseLightTheme" value (nothing when it cannot be read), and the
    // dark title bar of a window.
    virtual std::optional<quint32> appsUseLightTheme() const = 0;
    virtual bool setDarkTitleBar(win::NativeWindow window, bool dark) = 0;

    // Process set-up.
    virtual bool attachParentConsole() = 0;
    virtual bool isDebuggerPresent() const = 0;
    virtual bool allocConsole() = 0;
    // The device that standard output and error are reopened on after allocConsole.
    virtual QString consoleOutputDevice() const = 0;
    virtual void comInitialize() = 0;
    virtual void comUninitialize() = 0;

    // Runs the message loop until a quit message is posted; returns the quit code.
    virtual int runMessageLoop() = 0;
    virtual void postQuitMessage(int exitCode) = 0;

    // The process command line split into arguments (index 0 is the program), in UTF-16;
    // nothing when it cannot be split.
    virtual std::optional<std::vector<std::u16string>> commandLineArguments() const = 0;
};

} // namespace kav::host
