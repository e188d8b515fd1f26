#include "qt_window_system.h"

#include "first_frame_report.h"
#include "host_utilities.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kav::host {

namespace {

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString kColorSchemeKey = QStringLiteral("color-scheme");
constexpr int kPortalTimeoutMs = 1000;

int ToLogical(int physical, qreal ratio)
{
    return int(std::lround(physical / ratio));
}

int ToPhysical(int logical, qreal ratio)
{
    return int(std::lround(logical * ratio));
}

// A screen's area in physical pixels: its origin as Qt places it, its size scaled by its ratio.
QRect PhysicalArea(const QScreen *screen)
{
    const QRect area = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return {area.topLeft(), QSize(ToPhysical(area.width(), ratio), ToPhysical(area.height(), ratio))};
}

QScreen *ScreenNearest(win::Point point)
{
    const QPoint p(point.x, point.y);
    QScreen *nearest = QGuiApplication::primaryScreen();
    qint64 best = -1;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect area = PhysicalArea(screen);
        if (area.contains(p))
            return screen;
        const qint64 dx = p.x() < area.left() ? area.left() - p.x() : std::max(0, p.x() - area.right());
        const qint64 dy = p.y() < area.top() ? area.top() - p.y() : std::max(0, p.y() - area.bottom());
        const qint64 distance = dx * dx + dy * dy;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = screen;
        }
    }
    return nearest;
}

// The value of the desktop's "color-scheme" setting: 0 no preference, 1 prefer dark, 2 prefer light.
std::optional<quint32> ReadColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << kAppearanceGroup << kColorSchemeKey;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kPortalTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().constFirst();
    // Read answers a variant that holds the variant of the value.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    return scheme;
}

bool IsNullDevice(int fd)
{
    struct stat target = {};
    struct stat null = {};
    if (::fstat(fd, &target) != 0)
        return false;
    return S_ISCHR(target.st_mode) && ::stat("/dev/null", &null) == 0 && target.st_rdev == null.st_rdev;
}

// A picture, or a folder of PNG pictures of one icon at several sizes. The pictures are read as PNG
// without format detection, which would load every image format plug-in to ask it first.
QIcon WindowIcon(const QString &resource)
{
    const QFileInfo info(resource);
    if (!info.isDir())
        return QIcon(resource);
    QIcon icon;
    const QFileInfoList files =
        QDir(resource).entryInfoList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        QImageReader reader(file.filePath(), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

QtWindowSystem::QtWindowSystem(std::optional<std::vector<QByteArray>> commandLine, QObject *parent)
    : QObject(parent), m_commandLine(std::move(commandLine))
{
    Q_ASSERT(qApp);
    // Only the quit message ends the message loop, as on every other window system.
    QGuiApplication::setQuitOnLastWindowClosed(false);

    connect(qApp, &QGuiApplication::fontDatabaseChanged, this, [this] { broadcast(win::kFontChange); });
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &QtWindowSystem::watchScreen);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                    SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
    }
}

QtWindowSystem::~QtWindowSystem()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_ownedWidgets)) {
        if (widget) {
            widget->removeEventFilter(this);
            delete widget.data();
        }
    }
}

QWidget *QtWindowSystem::widget(win::NativeWindow window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : it->second.widget.data();
}

bool QtWindowSystem::registerWindowClass(const WindowClass &windowClass)
{
    if (windowClass.name.isEmpty() || !windowClass.procedure || m_classes.contains(windowClass.name))
        return false;
    m_classes.insert(windowClass.name, windowClass);
    return true;
}

bool QtWindowSystem::unregisterWindowClass(const QString &className)
{
    for (const auto &[handle, window] : m_windows) {
        if (window.className == className)
            return false; // still in use
    }
    return m_classes.remove(className) > 0;
}

win::NativeWindow QtWindowSystem::createWindow(const QString &className, const QString &title,
                                               win::Point origin, win::Size size, void *creationParameter)
{
    const auto windowClass = m_classes.constFind(className);
    if (windowClass == m_classes.constEnd())
        return 0;

    auto *widget = new QWidget(nullptr, Qt::Window);
    widget->setWindowTitle(title);
    if (!windowClass->iconResource.isEmpty())
        widget->setWindowIcon(WindowIcon(windowClass->iconResource));
    const qreal ratio = ScreenNearest(origin)->devicePixelRatio();
    widget->move(ToLogical(origin.x, ratio), ToLogical(origin.y, ratio));
    widget->resize(ToLogical(size.width, ratio), ToLogical(size.height, ratio));

    const win::NativeWindow handle = m_nextHandle++;
    m_windows[handle] = Window{widget, className, 0, ratio};
    m_handles.insert(widget, handle);
    m_ownedWidgets.append(widget);
    connect(widget, &QObject::destroyed, this, [this](QObject *object) {
        const win::NativeWindow gone = m_handles.take(object);
        if (gone)
            m_windows.erase(gone);
    });

    const std::optional<win::LResult> created =
        deliver(handle, win::kNcCreate, 0, reinterpret_cast<win::LParam>(creationParameter));
    if (!created || *created == 0) {
        m_handles.remove(widget);
        m_windows.erase(handle);
        delete widget;
        return 0;
    }

    widget->installEventFilter(this);
    Q_EMIT windowCreated(handle, widget);
    return handle;
}

bool QtWindowSystem::destroyWindow(win::NativeWindow window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return false;
    const bool ownWindow = !it->second.className.isEmpty();
    if (ownWindow)
        deliver(window, win::kDestroy, 0, 0);

    const auto remaining = m_windows.find(window);
    if (remaining == m_windows.end())
        return true;
    QPointer<QWidget> widget = remaining->second.widget;
    m_windows.erase(remaining);
    if (widget) {
        m_handles.remove(widget.data());
        widget->removeEventFilter(this);
        widget->hide();
        // The window may be destroyed from inside one of its own events.
        if (ownWindow)
            widget->deleteLater();
    }
    return true;
}

win::LResult QtWindowSystem::defaultWindowProcedure(win::NativeWindow, quint32 message, win::WParam,
                                                    win::LParam)
{
    return message == win::kNcCreate ? 1 : 0; // creation goes on
}

void QtWindowSystem::setWindowUserData(win::NativeWindow window, quintptr data)
{
    const auto it = m_windows.find(window);
    if (it != m_windows.end())
        it->second.userData = data;
}

quintptr QtWindowSystem::windowUserData(win::NativeWindow window) const
{
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? 0 : it->second.userData;
}

bool QtWindowSystem::enableNonClientDpiScaling(win::NativeWindow)
{
    return false; // the window manager draws and scales the frame
}

int QtWindowSystem::dpiForMonitorNearest(win::Point point) const
{
    const QScreen *screen = ScreenNearest(point);
    return screen ? int(std::lround(96 * screen->devicePixelRatio())) : 96;
}

win::Rect QtWindowSystem::workAreaForMonitorNearest(win::Point point) const
{
    const QScreen *screen = ScreenNearest(point);
    if (!screen)
        return {};
    // Qt places windows by their frame but sizes them by their client area, and the window manager's
    // frame is not known before the window is mapped: leave room for a title bar and borders.
    constexpr int kFrameWidth = 16;
    constexpr int kFrameHeight = 48;
    const QRect available = screen->availableGeometry();
    const qreal ratio = screen->devicePixelRatio();
    const int width = std::max(0, ToPhysical(available.width() - kFrameWidth, ratio));
    const int height = std::max(0, ToPhysical(available.height() - kFrameHeight, ratio));
    return {available.left(), available.top(), available.left() + width, available.top() + height};
}

bool QtWindowSystem::setMinimumSize(win::NativeWindow window, win::Size size)
{
    QWidget *target = widget(window);
    if (!target)
        return false;
    const qreal ratio = pixelRatioOf(target);
    target->setMinimumSize(ToLogical(size.width, ratio), ToLogical(size.height, ratio));
    return true;
}

qreal QtWindowSystem::pixelRatioOf(const QWidget *widget)
{
    const QScreen *screen = widget->screen();
    return screen ? screen->devicePixelRatio() : widget->devicePixelRatioF();
}

bool QtWindowSystem::setWindowPosition(win::NativeWindow window, const win::Rect &rect)
{
    QWidget *target = widget(window);
    if (!target)
        return false;
    const qreal ratio = pixelRatioOf(target);
    target->move(ToLogical(rect.left, ratio), ToLogical(rect.top, ratio));
    target->resize(ToLogical(rect.width(), ratio), ToLogical(rect.height(), ratio));
    return true;
}

win::Rect QtWindowSystem::clientRect(win::NativeWindow window) const
{
    const QWidget *target = widget(window);
    if (!target)
        return {};
    const qreal ratio = pixelRatioOf(target);
    return {0, 0, ToPhysical(target->width(), ratio), ToPhysical(target->height(), ratio)};
}

bool QtWindowSystem::moveWindow(win::NativeWindow window, const win::Rect &rect, bool repaint)
{
    QWidget *target = widget(window);
    if (!target)
        return false;
    if (target->isWindow())
        return setWindowPosition(window, rect);
    const qreal ratio = pixelRatioOf(target);
    target->setGeometry(ToLogical(rect.left, ratio), ToLogical(rect.top, ratio),
                        ToLogical(rect.width(), ratio), ToLogical(rect.height(), ratio));
    if (repaint)
        target->update();
    return true;
}

void QtWindowSystem::setParent(win::NativeWindow child, win::NativeWindow parent)
{
    QWidget *childWidget = widget(child);
    if (!childWidget)
        return;
    childWidget->setParent(widget(parent));
    if (childWidget->parentWidget())
        childWidget->show(); // a content window is visible within its parent
}

void QtWindowSystem::setFocus(win::NativeWindow window)
{
    if (QWidget *target = widget(window))
        target->setFocus(Qt::ActiveWindowFocusReason);
}

namespace {

// A window coming on screen is painted whole at its first expose. Qt also queues a repaint for every
// child shown with it, which would paint the window a second time right after the first; that
// second paint waits for the display to take the first frame, and holds up everything queued behind
// it. Repaints asked for after this point (content changed once on screen) are not affected.
void DropRepaintsOfShownChildren(QWidget *window)
{
    QCoreApplication::removePostedEvents(window, QEvent::UpdateLater);
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *child : children)
        QCoreApplication::removePostedEvents(child, QEvent::UpdateLater);
}

} // namespace

bool QtWindowSystem::showNormal(win::NativeWindow window)
{
    QWidget *target = widget(window);
    if (!target)
        return false;
    const bool wasVisible = target->isVisible();
    if (!wasVisible && target->isWindow())
        ReportFirstFrameOf(target);
    target->showNormal();
    if (!wasVisible && target->isWindow())
        DropRepaintsOfShownChildren(target);
    return wasVisible;
}

win::NativeWindow QtWindowSystem::windowForWidget(QWidget *widget)
{
    if (!widget)
        return 0;
    if (const win::NativeWindow known = m_handles.value(widget))
        return known;
    const win::NativeWindow handle = m_nextHandle++;
    m_windows[handle] = Window{widget, {}, 0, pixelRatioOf(widget)};
    m_handles.insert(widget, handle);
    connect(widget, &QObject::destroyed, this, [this](QObject *object) {
        const win::NativeWindow gone = m_handles.take(object);
        if (gone)
            m_windows.erase(gone);
    });
    return handle;
}

std::optional<quint32> QtWindowSystem::appsUseLightTheme() const
{
    const std::optional<quint32> scheme = ReadColorScheme();
    if (!scheme)
        return std::nullopt;
    return *scheme == 1 ? 0u : 1u;
}

bool QtWindowSystem::setDarkTitleBar(win::NativeWindow window, bool dark)
{
    QWidget *target = widget(window);
    if (!target)
        return false;
    target->setProperty(kDarkTitleBarProperty, dark);
    return true;
}

bool QtWindowSystem::attachParentConsole()
{
    // Started from a terminal or with its output captured: standard error already leads somewhere.
    return ::fcntl(STDERR_FILENO, F_GETFD) != -1 && !IsNullDevice(STDERR_FILENO);
}

bool QtWindowSystem::isDebuggerPresent() const
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toLongLong() != 0;
    }
    return false;
}

bool QtWindowSystem::allocConsole()
{
    const int fd = ::open("/dev/tty", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString QtWindowSystem::consoleOutputDevice() const
{
    return QStringLiteral("/dev/tty");
}

int QtWindowSystem::runMessageLoop()
{
    if (!m_quitPending)
        QApplication::exec();
    m_quitPending = false;
    return m_quitCode;
}

void QtWindowSystem::postQuitMessage(int exitCode)
{
    // Like a posted quit message, this also ends a loop that starts later.
    m_quitPending = true;
    m_quitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

std::optional<std::vector<std::u16string>> QtWindowSystem::commandLineArguments() const
{
    std::vector<QByteArray> raw;
    if (m_commandLine) {
        raw = *m_commandLine;
    } else {
        QFile file(QStringLiteral("/proc/self/cmdline"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        QByteArray all = file.readAll();
        if (all.isEmpty())
            return std::nullopt;
        if (all.endsWith('\0'))
            all.chop(1);
        for (const QByteArray &argument : all.split('\0'))
            raw.push_back(argument);
    }

    std::vector<std::u16string> arguments;
    arguments.reserve(raw.size());
    for (const QByteArray &argument : raw)
        arguments.push_back(DecodeArgumentBytes(std::string_view(argument.constData(), argument.size())));
    return arguments;
}

std::optional<win::LResult> QtWindowSystem::deliver(win::NativeWindow window, quint32 message,
                                                    win::WParam wparam, win::LParam lparam)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return std::nullopt;
    const auto windowClass = m_classes.constFind(it->second.className);
    if (windowClass == m_classes.constEnd())
        return std::nullopt;
    const WindowProcedureFunction procedure = windowClass->procedure;
    return procedure(*this, window, message, wparam, lparam);
}

void QtWindowSystem::broadcast(quint32 message)
{
    std::vector<win::NativeWindow> targets;
    for (const auto &[handle, window] : m_windows) {
        if (!window.className.isEmpty())
            targets.push_back(handle);
    }
    for (const win::NativeWindow handle : targets)
        deliver(handle, message, 0, 0);
}

void QtWindowSystem::checkPixelRatio(win::NativeWindow window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end() || it->second.className.isEmpty() || !it->second.widget)
        return;
    QWidget *target = it->second.widget;
    const qreal ratio = pixelRatioOf(target);
    if (qFuzzyCompare(ratio, it->second.pixelRatio))
        return;
    it->second.pixelRatio = ratio;

    // Qt keeps the logical geometry across the change; suggest it in the new physical pixels.
    const QPoint origin = target->frameGeometry().topLeft();
    const int left = ToPhysical(origin.x(), ratio);
    const int top = ToPhysical(origin.y(), ratio);
    const win::Rect suggested{left, top, left + ToPhysical(target->width(), ratio),
                              top + ToPhysical(target->height(), ratio)};
    const int dpi = int(std::lround(96 * ratio));
    deliver(window, win::kDpiChanged, MakeWParam(quint16(dpi), quint16(dpi)),
            reinterpret_cast<win::LParam>(&suggested));
}

void QtWindowSystem::watchScreen(QScreen *screen)
{
    const auto recheck = [this] {
        std::vector<win::NativeWindow> targets;
        for (const auto &[handle, window] : m_windows)
            targets.push_back(handle);
        for (const win::NativeWindow handle : targets)
            checkPixelRatio(handle);
    };
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, recheck);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, recheck);
}

win::NativeWindow QtWindowSystem::handleOf(const QObject *widget) const
{
    return m_handles.value(widget);
}

bool QtWindowSystem::eventFilter(QObject *watched, QEvent *event)
{
    const win::NativeWindow handle = handleOf(watched);
    if (!handle)
        return false;
    auto *target = static_cast<QWidget *>(watched);

    switch (event->type()) {
    case QEvent::Close:
        // Closing a window destroys it; the window decides what else happens on kDestroy.
        event->ignore();
        destroyWindow(handle);
        return true;
    case QEvent::Resize: {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        const qreal ratio = pixelRatioOf(target);
        const win::WParam kind = target->isMinimized()   ? kSizeMinimized
                                 : target->isMaximized() ? kSizeMaximized
                                                         : kSizeRestored;
        deliver(
            handle, win::kSize, kind,
            MakeLParam(quint16(ToPhysical(size.width(), ratio)), quint16(ToPhysical(size.height(), ratio))));
        return false;
    }
    case QEvent::WindowActivate:
        deliver(handle, win::kActivate, 1, 0);
        return false;
    case QEvent::WindowDeactivate:
        deliver(handle, win::kActivate, 0, 0);
        return false;
    case QEvent::ApplicationFontChange:
        deliver(handle, win::kFontChange, 0, 0);
        return false;
    case QEvent::ScreenChangeInternal:
        checkPixelRatio(handle);
        return false;
    case QEvent::ThemeChange:
    case QEvent::ApplicationPaletteChange:
        deliver(handle, win::kDwmColorizationColorChanged, 0, 0);
        return false;
    default:
        return false;
    }
}

void QtWindowSystem::onPortalSettingChanged(const QString &group, const QString &key, const QDBusVariant &)
{
    if (group == kAppearanceGroup && key == kColorSchemeKey)
        broadcast(win::kDwmColorizationColorChanged);
}

} // namespace kav::host
