#include "platform/wifi_channel.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {

[[noreturn]] void malformed(const QString &method, const char *what)
{
    throw WifiChannelError(
        WifiFailure::malformed, method,
        QStringLiteral("%1: the native side answered %2").arg(method, QString::fromLatin1(what)));
}

QCoro::Task<QVariant> call(QString method)
{
    try {
        co_return co_await platform::channel(WifiChannel::kName).invokeMethod(method, QVariant());
    } catch (const engine::MissingPluginException &error) {
        throw WifiChannelError(WifiFailure::missingHandler, method, error.message());
    } catch (const engine::PlatformException &error) {
        throw WifiChannelError(WifiFailure::platformError, method, error.message(), error.code());
    } catch (const engine::CodecError &error) {
        throw WifiChannelError(WifiFailure::malformed, method, QString::fromUtf8(error.what()));
    }
}

bool isNone(const QVariant &reply)
{
    return !reply.isValid() || reply.isNull();
}

// A method answering a list of records; no answer gives none.
QCoro::Task<std::optional<QList<QVariantMap>>> recordList(QString method)
{
    const QVariant reply = co_await call(method);
    if (isNone(reply))
        co_return std::nullopt;
    if (reply.typeId() != QMetaType::QVariantList)
        malformed(method, "something other than a list");
    QList<QVariantMap> entries;
    for (const QVariant &element : reply.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            malformed(method, "a list element that is not a record");
        entries << element.toMap();
    }
    co_return entries;
}

} // namespace

WifiChannelError::WifiChannelError(WifiFailure failure, QString method, QString message, QString code)
    : std::runtime_error((message.isEmpty() ? method + QStringLiteral(" failed") : message).toStdString()),
      m_failure(failure), m_method(std::move(method)), m_message(std::move(message)), m_code(std::move(code))
{
}

QCoro::Task<std::optional<QList<QVariantMap>>> WifiChannel::scanNetworks()
{
    co_return co_await recordList(QStringLiteral("scanNetworks"));
}

QCoro::Task<std::optional<QList<QVariantMap>>> WifiChannel::scanWifiNetworks()
{
    co_return co_await recordList(QStringLiteral("scanWifiNetworks"));
}

QCoro::Task<std::optional<QVariantMap>> WifiChannel::getCurrentNetwork()
{
    const QString method = QStringLiteral("getCurrentNetwork");
    const QVariant reply = co_await call(method);
    if (isNone(reply))
        co_return std::nullopt;
    if (reply.typeId() != QMetaType::QVariantMap)
        malformed(method, "something other than a record");
    co_return reply.toMap();
}

QCoro::Task<std::optional<QStringList>> WifiChannel::getDnsServers()
{
    const QString method = QStringLiteral("getDnsServers");
    const QVariant reply = co_await call(method);
    if (isNone(reply))
        co_return std::nullopt;
    if (reply.typeId() != QMetaType::QVariantList)
        malformed(method, "something other than a list");
    QStringList servers;
    for (const QVariant &item : reply.toList())
        servers << item.toString();
    co_return servers;
}

} // namespace kav::app
