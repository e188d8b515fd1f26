#include "deep_links/deep_links_plugin.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QSysInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDeepLinks, "Kavandor.DeepLinks")

namespace kav::plugins {

namespace {
constexpr qsizetype kMaxPendingLinks = 32;
constexpr int kPeerTimeoutMs = 3000;
// How long a second start waits for the running instance (which may be busy starting up).
constexpr int kHandOffTimeoutMs = 10000;
const QByteArray kAccepted = QByteArrayLiteral("OK\n");
const QByteArray kRefused = QByteArrayLiteral("REFUSED\n");

// The instance lock, held until the process ends, and the socket path it was taken for: a lock on
// an open file, which the system drops with the process however it ends, so no lock is ever stale,
// and nothing waits for a disk at start-up.
struct InstanceLock {
    QString socketPath;
    int fd = -1;
};
InstanceLock &instanceLock()
{
    static InstanceLock held;
    return held;
}
// The plug-ins of this process that listen (tests run several in one process).
int g_listeningPlugins = 0;

// A short tag of the profile: the user's data folder, where the preferences live.
QString profileTag()
{
    const QString data =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(data), QCryptographicHash::Sha256).toHex().left(12));
}

// Shows the application's windows: brought back from the task bar, raised and activated.
void raiseWindows()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (!window->isVisible())
            continue;
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
    }
}

// A folder that only this user can enter: a real directory (not a link), owned by us, mode 700.
bool isPrivateFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

bool peerIsSameUser(const QLocalSocket *socket)
{
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}
} // namespace

bool isApplicationLink(const QString &link)
{
    // The limit is the hand-off protocol's, in UTF-8 bytes, so every accepted link can be handed over.
    if (link.size() > kMaxHandOffLinkBytes || link.toUtf8().size() > kMaxHandOffLinkBytes)
        return false;
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(u"kavandor", Qt::CaseInsensitive) == 0;
}

std::optional<QString> applicationLinkFromArguments(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (isApplicationLink(arguments.at(i)))
            return arguments.at(i);
    }
    return std::nullopt;
}

HandOffLine readHandOffLine(QByteArrayView received)
{
    using Action = HandOffLine::Action;
    const qsizetype end = received.indexOf('\n');
    if (end < 0)
        return {received.size() > kMaxHandOffLinkBytes ? Action::Drop : Action::Wait, 0, {}};
    const QByteArrayView line = received.first(end);
    const qsizetype consumed = end + 1;
    if (line.size() > kMaxHandOffLinkBytes)
        return {Action::Refuse, consumed, {}};
    const QByteArrayView bytes = line.trimmed();
    if (bytes.isEmpty())
        return {Action::Show, consumed, {}};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString link = utf8.decode(bytes);
    if (utf8.hasError() || !isApplicationLink(link))
        return {Action::Refuse, consumed, {}};
    return {Action::Deliver, consumed, std::move(link)};
}

QString deepLinkSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime))
        return QDir(runtime).filePath(QStringLiteral("kavandor-links-") + profileTag());

    const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("kavandor-%1").arg(::getuid()));
    const QByteArray encoded = QFile::encodeName(folder);
    if (::mkdir(encoded.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!isPrivateFolder(folder)) {
        qCWarning(lcDeepLinks) << "link hand-off disabled: folder is not private:" << folder;
        return {};
    }
    return QDir(folder).filePath(QStringLiteral("links-") + profileTag());
}

bool claimInstance()
{
    const QString path = deepLinkSocketPath();
    if (path.isEmpty())
        return true; // nothing to coordinate through: every start goes on by itself
    InstanceLock &held = instanceLock();
    if (held.fd >= 0 && held.socketPath == path)
        return true;
    const QByteArray lockPath = QFile::encodeName(path + QStringLiteral(".lock"));
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qCWarning(lcDeepLinks) << "cannot open the instance lock:" << qt_error_string(errno);
        return true; // as with no folder to coordinate through: this start goes on by itself
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Who holds it, in the lines a `QLockFile` reads (process id, program name, host name), so that
    // an earlier version of the program, which took the lock that way, can still tell a lock left by
    // an instance that is gone from a live one. Not synced to disk: only a live process's lock
    // matters, and it is readable at once.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QString();
    const QByteArray holder = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                              program.toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, holder.constData(), size_t(holder.size()), 0) != holder.size())
        qCWarning(lcDeepLinks) << "cannot write the instance lock's holder:" << qt_error_string(errno);
    if (held.fd >= 0)
        ::close(held.fd);
    held = InstanceLock{path, fd};
    return true;
}

HandOffResult handOff(const std::optional<QString> &link, int timeoutMs)
{
    if (link && !isApplicationLink(*link))
        return HandOffResult::Refused;
    const QString path = deepLinkSocketPath();
    if (path.isEmpty())
        return HandOffResult::NoAnswer;
    const QByteArray line = (link ? link->toUtf8() : QByteArray()) + '\n';
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (!socket.waitForConnected(int(deadline.remainingTime()))) {
            // Not listening yet (or its backlog is full): try again shortly.
            QThread::msleep(50);
            continue;
        }
        socket.write(line);
        QByteArray reply;
        while (!reply.contains('\n') && !deadline.hasExpired() &&
               socket.state() == QLocalSocket::ConnectedState) {
            socket.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
            reply += socket.readAll();
        }
        reply += socket.readAll();
        if (reply == kAccepted)
            return HandOffResult::Accepted;
        if (reply == kRefused)
            return HandOffResult::Refused;
        // Dropped without an answer (its peer time-out): ask again while time is left.
    }
    return HandOffResult::NoAnswer;
}

bool handOffLink(const QString &link, int timeoutMs)
{
    return handOff(link, timeoutMs) == HandOffResult::Accepted;
}

DeepLinksPlugin::DeepLinksPlugin(engine::BinaryMessenger *messenger, const QStringList &arguments,
                                 QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kDeepLinksChannel)),
      m_events(messenger, QString::fromLatin1(kDeepLinksEventChannel)),
      m_initialLink(applicationLinkFromArguments(arguments))
{
    m_channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
        if (call.method == u"getInitialLink")
            result.success(m_initialLink ? QVariant(*m_initialLink) : QVariant());
        else
            result.notImplemented();
    });

    engine::StreamHandler handler;
    handler.onListen =
        [this](const QVariant &,
               std::shared_ptr<engine::EventSink> sink) -> std::optional<engine::PlatformException> {
        m_sinks.append(sink);
        const QStringList pending = std::exchange(m_pending, {});
        for (const QString &link : pending)
            sink->success(link);
        return std::nullopt;
    };
    // A cancelled listener's sink expires when the engine drops it; nothing else to do here (the
    // arguments do not say which listener went, and the others must keep their links).
    handler.onCancel = [](const QVariant &) -> std::optional<engine::PlatformException> {
        return std::nullopt;
    };
    m_events.setStreamHandler(handler);

    startServer();
}

DeepLinksPlugin::~DeepLinksPlugin()
{
    m_channel.setMethodCallHandler({});
    m_events.setStreamHandler(std::nullopt);
    if (m_server) {
        m_server->close();
        --g_listeningPlugins;
    }
}

void DeepLinksPlugin::startServer()
{
    const QString path = deepLinkSocketPath();
    if (path.isEmpty())
        return;
    // The socket belongs to whoever holds the instance lock. While another live process holds it,
    // its socket is never touched, however slow that process is to answer.
    if (!claimInstance()) {
        qCInfo(lcDeepLinks) << "another instance receives links; this one does not listen";
        return;
    }
    if (g_listeningPlugins > 0) {
        qCInfo(lcDeepLinks) << "links are already received in this process";
        return;
    }
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(8);
    connect(m_server.get(), &QLocalServer::newConnection, this, &DeepLinksPlugin::onNewConnection);
    bool listening = m_server->listen(path);
    if (!listening && m_server->serverError() == QAbstractSocket::AddressInUseError) {
        // This process holds the lock: the socket was left behind by an instance that is gone.
        QLocalServer::removeServer(path);
        listening = m_server->listen(path);
    }
    if (listening) {
        ++g_listeningPlugins;
        return;
    }
    qCWarning(lcDeepLinks) << "cannot listen for links:" << m_server->errorString();
    m_server.reset();
}

void DeepLinksPlugin::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            qCWarning(lcDeepLinks) << "refused a link connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A peer that never finishes its line is dropped, whatever state its socket is in.
        QTimer::singleShot(kPeerTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLink(socket); });
        // Data may have arrived before the connection was taken.
        if (socket->bytesAvailable() > 0)
            readLink(socket);
    }
}

void DeepLinksPlugin::readLink(QLocalSocket *socket)
{
    if (socket->property("kavAnswered").toBool())
        return;
    const HandOffLine line = readHandOffLine(socket->peek(socket->bytesAvailable()));
    switch (line.action) {
    case HandOffLine::Action::Wait:
        return;
    case HandOffLine::Action::Drop:
        socket->abort();
        return;
    case HandOffLine::Action::Refuse:
    case HandOffLine::Action::Show:
    case HandOffLine::Action::Deliver:
        break;
    }
    socket->setProperty("kavAnswered", true);
    socket->skip(line.consumed);
    const bool ok = line.action != HandOffLine::Action::Refuse;
    if (!ok)
        qCInfo(lcDeepLinks) << "refused a handed-over link that is not an application link";
    socket->write(ok ? kAccepted : kRefused);
    socket->flush();
    socket->disconnectFromServer();
    if (!ok)
        return;
    if (line.action == HandOffLine::Action::Deliver)
        deliver(line.link);
    raiseWindows();
    Q_EMIT activationRequested();
}

void DeepLinksPlugin::deliver(const QString &link)
{
    Q_EMIT linkReceived(link);
    bool delivered = false;
    for (auto it = m_sinks.begin(); it != m_sinks.end();) {
        if (auto sink = it->lock()) {
            sink->success(link);
            delivered = true;
            ++it;
        } else {
            it = m_sinks.erase(it);
        }
    }
    if (delivered)
        return;
    if (m_pending.size() >= kMaxPendingLinks)
        m_pending.removeFirst();
    m_pending.append(link);
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavDeepLinksPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::DeepLinksPlugin>(registrar->messenger(),
                                                                         QCoreApplication::arguments()));
}

extern "C" KAV_EXPORT int KavDeepLinksHandOff(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (kav::plugins::claimInstance())
        return 0;
    // Another instance of this profile runs: it takes the link, if any, and shows itself. Other
    // arguments mean nothing to a running instance and are not handed over.
    const auto link = kav::plugins::applicationLinkFromArguments(arguments);
    switch (kav::plugins::handOff(link, kav::plugins::kHandOffTimeoutMs)) {
    case kav::plugins::HandOffResult::Accepted:
    case kav::plugins::HandOffResult::Refused:
        return 1;
    case kav::plugins::HandOffResult::NoAnswer:
        break;
    }
    qCWarning(lcDeepLinks) << "another instance of this profile runs but did not answer";
    return 2;
}
