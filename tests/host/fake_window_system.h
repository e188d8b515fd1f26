#pragma once
// A window layer for unit tests: records every call as a line of text, lets the test choose the
// monitor DPI, the theme setting and the command line, make window creation fail, and send messages
// to windows as the system would.
#include "native_window_system.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

namespace kav::test {

using kav::host::NativeWindowSystem;
using kav::host::WindowClass;
namespace win = kav::win;

class FakeWindowSystem : public NativeWindowSystem {
public:
    struct Window {
        QString className; // empty for adopted widgets
        QString title;
        win::Rect rect; // outer rectangle; the client area is its size at (0, 0)
        quintptr userData = 0;
        win::NativeWindow parent = 0;
        bool visible = false;
        std::optional<bool> darkTitleBar;
        win::Size minimumSize{0, 0};
        QPointer<QWidget> widget;
    };

    // What the test controls.
    int dpi = 96;
    // The monitor's work area; large enough for every window unless a test says otherwise.
    win::Rect workArea{-32768, -32768, 32767, 32767};
    bool failCreate = false;
    bool nonClientDpiScalingAvailable = true;
    std::optional<quint32> lightTheme;
    bool consoleAttachable = false;
    bool debuggerPresent = false;
    bool consoleAllocatable = false;
    std::optional<std::vector<std::u16string>> commandLine = std::vector<std::u16string>{u"kavandor"};
    // Runs inside runMessageLoop until a quit is posted (the loop returns right after it).
    std::function<void()> onMessageLoop;

    // What the test reads.
    mutable QStringList calls;
    std::map<win::NativeWindow, Window> windows;
    QHash<QString, WindowClass> classes;
    std::optional<int> postedQuitCode;

    // Sends a message to a window's class procedure, as the system does; nothing for unknown ones.
    std::optional<win::LResult> send(win::NativeWindow window, quint32 message, win::WParam wparam = 0,
                                     win::LParam lparam = 0)
    {
        const auto it = windows.find(window);
        if (it == windows.end() || !classes.contains(it->second.className))
            return std::nullopt;
        return classes.value(it->second.className).procedure(*this, window, message, wparam, lparam);
    }

    QStringList callsNamed(const QString &name) const
    {
        QStringList matching;
        for (const QString &call : calls) {
            if (call == name || call.startsWith(name + QLatin1Char(' ')))
                matching << call;
        }
        return matching;
    }

    // NativeWindowSystem
    bool registerWindowClass(const WindowClass &windowClass) override
    {
        calls << QStringLiteral("registerWindowClass %1").arg(windowClass.name);
        if (classes.contains(windowClass.name))
            return false;
        classes.insert(windowClass.name, windowClass);
        return true;
    }
    bool unregisterWindowClass(const QString &className) override
    {
        calls << QStringLiteral("unregisterWindowClass %1").arg(className);
        // Like the real system: refused while a window of the class exists.
        for (const auto &[handle, window] : windows) {
            if (window.className == className)
                return false;
        }
        return classes.remove(className) > 0;
    }
    win::NativeWindow createWindow(const QString &className, const QString &title, win::Point origin,
                                   win::Size size, void *creationParameter) override
    {
        calls << QStringLiteral("createWindow %1 %2 %3,%4 %5x%6")
                     .arg(className, title)
                     .arg(origin.x)
                     .arg(origin.y)
                     .arg(size.width)
                     .arg(size.height);
        if (failCreate || !classes.contains(className))
            return 0;
        const win::NativeWindow handle = m_next++;
        Window window;
        window.className = className;
        window.title = title;
        window.rect = {origin.x, origin.y, origin.x + size.width, origin.y + size.height};
        windows[handle] = window;
        send(handle, win::kNcCreate, 0, reinterpret_cast<win::LParam>(creationParameter));
        return handle;
    }
    bool destroyWindow(win::NativeWindow window) override
    {
        calls << QStringLiteral("destroyWindow %1").arg(window);
        if (!windows.count(window))
            return false;
        send(window, win::kDestroy);
        windows.erase(window);
        return true;
    }
    win::LResult defaultWindowProcedure(win::NativeWindow window, quint32 message, win::WParam,
                                        win::LParam) override
    {
        calls << QStringLiteral("defaultWindowProcedure %1 0x%2").arg(window).arg(message, 0, 16);
        return 0;
    }
    void setWindowUserData(win::NativeWindow window, quintptr data) override
    {
        if (windows.count(window))
            windows[window].userData = data;
    }
    quintptr windowUserData(win::NativeWindow window) const override
    {
        const auto it = windows.find(window);
        return it == windows.end() ? 0 : it->second.userData;
    }
    bool enableNonClientDpiScaling(win::NativeWindow window) override
    {
        calls << QStringLiteral("enableNonClientDpiScaling %1").arg(window);
        return nonClientDpiScalingAvailable;
    }
    int dpiForMonitorNearest(win::Point point) const override
    {
        calls << QStringLiteral("dpiForMonitorNearest %1,%2").arg(point.x).arg(point.y);
        return dpi;
    }
    win::Rect workAreaForMonitorNearest(win::Point) const override { return workArea; }
    bool setMinimumSize(win::NativeWindow window, win::Size size) override
    {
        calls << QStringLiteral("setMinimumSize %1 %2x%3").arg(window).arg(size.width).arg(size.height);
        if (!windows.count(window))
            return false;
        windows[window].minimumSize = size;
        return true;
    }
    bool setWindowPosition(win::NativeWindow window, const win::Rect &rect) override
    {
        calls << QStringLiteral("setWindowPosition %1 %2").arg(window).arg(format(rect));
        if (!windows.count(window))
            return false;
        windows[window].rect = rect;
        return true;
    }
    win::Rect clientRect(win::NativeWindow window) const override
    {
        const auto it = windows.find(window);
        if (it == windows.end())
            return {};
        return {0, 0, it->second.rect.width(), it->second.rect.height()};
    }
    bool moveWindow(win::NativeWindow window, const win::Rect &rect, bool repaint) override
    {
        calls
            << QStringLiteral("moveWindow %1 %2%3").arg(window).arg(format(rect), repaint ? " repaint" : "");
        if (!windows.count(window))
            return false;
        windows[window].rect = rect;
        return true;
    }
    void setParent(win::NativeWindow child, win::NativeWindow parent) override
    {
        calls << QStringLiteral("setParent %1 %2").arg(child).arg(parent);
        if (windows.count(child))
            windows[child].parent = parent;
    }
    void setFocus(win::NativeWindow window) override { calls << QStringLiteral("setFocus %1").arg(window); }
    bool showNormal(win::NativeWindow window) override
    {
        calls << QStringLiteral("showNormal %1").arg(window);
        if (!windows.count(window))
            return false;
        return std::exchange(windows[window].visible, true);
    }
    win::NativeWindow windowForWidget(QWidget *widget) override
    {
        for (const auto &[handle, window] : windows) {
            if (window.className.isEmpty() && window.widget == widget)
                return handle;
        }
        const win::NativeWindow handle = m_next++;
        Window window;
        window.widget = widget;
        windows[handle] = window;
        calls << QStringLiteral("windowForWidget %1").arg(handle);
        return handle;
    }
    std::optional<quint32> appsUseLightTheme() const override
    {
        calls << QStringLiteral("appsUseLightTheme");
        return lightTheme;
    }
    bool setDarkTitleBar(win::NativeWindow window, bool dark) override
    {
        calls << QStringLiteral("setDarkTitleBar %1 %2").arg(window).arg(dark ? "dark" : "light");
        if (!windows.count(window))
            return false;
        windows[window].darkTitleBar = dark;
        return true;
    }
    bool attachParentConsole() override
    {
        calls << QStringLiteral("attachParentConsole");
        return consoleAttachable;
    }
    bool isDebuggerPresent() const override
    {
        calls << QStringLiteral("isDebuggerPresent");
        return debuggerPresent;
    }
    bool allocConsole() override
    {
        calls << QStringLiteral("allocConsole");
        return consoleAllocatable;
    }
    QString consoleOutputDevice() const override { return QStringLiteral("/dev/null"); }
    void comInitialize() override { calls << QStringLiteral("comInitialize"); }
    void comUninitialize() override { calls << QStringLiteral("comUninitialize"); }
    int runMessageLoop() override
    {
        calls << QStringLiteral("runMessageLoop");
        if (!postedQuitCode && onMessageLoop)
            onMessageLoop();
        calls << QStringLiteral("messageLoopEnded");
        return postedQuitCode.value_or(0);
    }
    void postQuitMessage(int exitCode) override
    {
        calls << QStringLiteral("postQuitMessage %1").arg(exitCode);
        postedQuitCode = exitCode;
    }
    std::optional<std::vector<std::u16string>> commandLineArguments() const override
    {
        calls << QStringLiteral("commandLineArguments");
        return commandLine;
    }

    static QString format(const win::Rect &rect)
    {
        return QStringLiteral("%1,%2 %3x%4")
            .arg(rect.left)
            .arg(rect.top)
            .arg(rect.width())
            .arg(rect.height());
    }

private:
    win::NativeWindow m_next = 0x100;
};

} // namespace kav::test
