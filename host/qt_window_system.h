#pragma once
// The window layer on Qt: every top-level window is a QWidget behind a handle, and Qt's events are
// turned into the layer's window messages by an event filter. A QApplication must exist.
#include "native_window_system.h"

#include <QByteArray>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <map>

class QScreen;

namespace kav::host {

class QtWindowSystem : public QObject, public NativeWindowSystem {
    Q_OBJECT
public:
    // `commandLine`: the process's arguments as given to main (before Qt removes its own options);
    // nothing reads them from /proc/self/cmdline.
    explicit QtWindowSystem(std::optional<std::vector<QByteArray>> commandLine = std::nullopt,
                            QObject *parent = nullptr);
    ~QtWindowSystem() override;

    // The widget behind a handle (null when the handle is unknown or the widget is gone).
    QWidget *widget(win::NativeWindow window) const;

    // NativeWindowSystem
    bool registerWindowClass(const WindowClass &windowClass) override;
    bool unregisterWindowClass(const QString &className) override;
    win::NativeWindow createWindow(const QString &className, const QString &title, win::Point origin,
                                   win::Size size, void *creationParameter) override;
    bool destroyWindow(win::NativeWindow window) override;
    win::LResult defaultWindowProcedure(win::NativeWindow window, quint32 message, win::WParam wparam,
                                        win::LParam lparam) override;
    void setWindowUserData(win::NativeWindow window, quintptr data) override;
    quintptr windowUserData(win::NativeWindow window) const override;
    bool enableNonClientDpiScaling(win::NativeWindow window) override;
    int dpiForMonitorNearest(win::Point point) const override;
    win::Rect workAreaForMonitorNearest(win::Point point) const override;
    bool setWindowPosition(win::NativeWindow window, const win::Rect &rect) override;
    win::Rect clientRect(win::NativeWindow window) const override;
    bool moveWindow(win::NativeWindow window, const win::Rect &rect, bool repaint) override;
    bool setMinimumSize(win::NativeWindow window, win::Size size) override;
    void setParent(win::NativeWindow child, win::NativeWindow parent) override;
    void setFocus(win::NativeWindow window) override;
    bool showNormal(win::NativeWindow window) override;
    win::NativeWindow windowForWidget(QWidget *widget) override;
    std::optional<quint32> appsUseLightTheme() const override;
    bool setDarkTitleBar(win::NativeWindow window, bool dark) override;
    bool attachParentConsole() override;
    bool isDebuggerPresent() const override;
    bool allocConsole() override;
    QString consoleOutputDevice() const override;
    void comInitialize() override {}
    void comUninitialize() override {}
    int runMessageLoop() override;
    void postQuitMessage(int exitCode) override;
    std::optional<std::vector<std::u16string>> commandLineArguments() const override;

    // The window property that records the title bar's dark mode (the window manager draws it).
    static constexpr const char *kDarkTitleBarProperty = "kavandorDarkTitleBar";

Q_SIGNALS:
    void windowCreated(kav::win::NativeWindow window, QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    struct Window {
        QPointer<QWidget> widget;
        QString className; // empty for windows that were not created here (the engine's view)
        quintptr userData = 0;
        qreal pixelRatio = 1.0;
    };

    std::optional<win::LResult> deliver(win::NativeWindow window, quint32 message, win::WParam wparam,
                                        win::LParam lparam);
    void broadcast(quint32 message);
    void checkPixelRatio(win::NativeWindow window);
    void watchScreen(QScreen *screen);
    win::NativeWindow handleOf(const QObject *widget) const;
    static qreal pixelRatioOf(const QWidget *widget);

    std::optional<std::vector<QByteArray>> m_commandLine;
    QHash<QString, WindowClass> m_classes;
    std::map<win::NativeWindow, Window> m_windows;
    QHash<const QObject *, win::NativeWindow> m_handles;
    QList<QPointer<QWidget>> m_ownedWidgets;
    win::NativeWindow m_nextHandle = 0x10;
    bool m_quitPending = false;
    int m_quitCode = 0;
};

} // namespace kav::host
