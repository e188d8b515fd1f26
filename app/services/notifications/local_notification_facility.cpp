#include "services/notifications/local_notification_facility.h"

#include <kavengine/codec.h>

#include <QCoro/QCoroSignal>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace kav::app {

namespace {

const QString kUnavailable = QStringLiteral("unavailable");

// Waits for `call` on the event loop and returns its reply (or error) message.
QCoro::Task<QDBusMessage> awaitReply(QDBusPendingCall call)
{
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(call);
    if (!watcher->isFinished())
        co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
    co_return watcher->reply();
}

// The errors that mean nobody is there to show the notification.
bool meansNoServer(QDBusError::ErrorType type)
{
    switch (type) {
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        return true;
    default:
        return false;
    }
}

engine::PlatformException replyError(const QDBusMessage &reply)
{
    const QDBusError error(reply);
    if (meansNoServer(error.type()))
        return engine::PlatformException(
            kUnavailable, QStringLiteral("no desktop notification server: %1").arg(error.message()));
    return engine::PlatformException(error.name(), error.message());
}

} // namespace

DBusNotificationFacility::DBusNotificationFacility(QDBusConnection connection)
    : m_connection(std::move(connection))
{
}

QString DBusNotificationFacility::appName()
{
    return QStringLiteral("Kavandor");
}

uchar DBusNotificationFacility::urgencyFor(const std::optional<NotificationChannel> &channel)
{
    return channel && channel->id == NotificationChannel::high().id ? 2 : 1;
}

QCoro::Task<> DBusNotificationFacility::initialize()
{
    // The server is asked per notification; there is nothing to prepare.
    co_return;
}

QCoro::Task<> DBusNotificationFacility::show(LocalNotificationRequest request)
{
    if (!m_connection.isConnected())
        throw engine::PlatformException(
            kUnavailable, QStringLiteral("no session bus: %1").arg(m_connection.lastError().message()));

    // A server that renders markup in the body would turn text from outside (a network name, an
    // owner's message) into links or images: such text is escaped so that it shows as written.
    const QDBusMessage capabilities = co_await awaitReply(m_connection.asyncCall(
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                       QString::fromLatin1(Interface), QStringLiteral("GetCapabilities"))));
    if (capabilities.type() == QDBusMessage::ErrorMessage && meansNoServer(QDBusError(capabilities).type()))
        throw replyError(capabilities);
    // Without an answer the server is taken to render markup: escaped text still reads correctly.
    const bool bodyIsMarkup =
        capabilities.type() != QDBusMessage::ReplyMessage ||
        capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup"));
    QString body = request.hideContent ? QString() : request.body;
    if (bodyIsMarkup)
        body = body.toHtmlEscaped();

    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgencyFor(request.channel)));
    if (!request.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);

    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                       QString::fromLatin1(Interface), QStringLiteral("Notify"));
    call << appName()     // app_name
         << uint(0)       // replaces_id: always a new notification
         << QString()     // app_icon
         << request.title // summary
         << body          // body
         << QStringList() // actions
         << hints         // hints
         << int(-1);      // expire_timeout: the server's default

    const QDBusMessage reply = co_await awaitReply(m_connection.asyncCall(call));
    if (reply.type() == QDBusMessage::ErrorMessage)
        throw replyError(reply);
}

QCoro::Task<bool> DBusNotificationFacility::requestPermission()
{
    if (!m_connection.isConnected())
        co_return false;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(Service), QString::fromLatin1(Path),
                                       QString::fromLatin1(Interface), QStringLiteral("GetCapabilities"));
    const QDBusMessage reply = co_await awaitReply(m_connection.asyncCall(call));
    co_return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace kav::app
