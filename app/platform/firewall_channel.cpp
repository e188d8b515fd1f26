#include "platform/firewall_channel.h"

#include "core/platform_messenger.h"
#include "platform/platform_reply.h"

#include <QVariantMap>

namespace kav::app {
namespace {

QCoro::Task<> call(const char *channelName, QString method, QVariant arguments = {})
{
    try {
        co_await platform::channel(channelName).invokeMethod(method, arguments);
    } catch (const engine::MissingPluginException &error) {
        throw FirewallChannelError(FirewallChannelFailure::missingHandler, method, {}, error.message());
    } catch (const engine::PlatformException &error) {
        throw FirewallChannelError(FirewallChannelFailure::platformError, method, error.code(),
                                   error.message());
    }
}

QVariant lists(const QStringList &domains, const QStringList &ips)
{
    return QVariantMap{{QStringLiteral("domains"), domains}, {QStringLiteral("ips"), ips}};
}

} // namespace

FirewallChannelError::FirewallChannelError(FirewallChannelFailure failure, QString method, QString code,
                                           QString message)
    : std::runtime_error(
          (method + QStringLiteral(": ") + (message.isEmpty() ? code : message)).toStdString()),
      m_failure(failure), m_method(std::move(method)), m_code(std::move(code)), m_message(std::move(message))
{
}

QCoro::Task<> FirewallChannel::initialize()
{
    return call(kName, QStringLiteral("initialize"));
}

QCoro::Task<> FirewallChannel::enable()
{
    return call(kName, QStringLiteral("enable"));
}

QCoro::Task<> FirewallChannel::disable()
{
    return call(kName, QStringLiteral("disable"));
}

QCoro::Task<> FirewallChannel::updateBlockLists(QStringList domains, QStringList ips)
{
    return call(kName, QStringLiteral("updateBlockLists"), lists(domains, ips));
}

QCoro::Task<> FirewallChannel::syncContentFilter(QStringList domains, QStringList ips)
{
    return call(kContentFilter, QStringLiteral("syncBlocklist"), lists(domains, ips));
}

std::unique_ptr<engine::EventSubscription> FirewallChannel::listenToConnections(QObject *context)
{
    engine::EventChannel events(platformMessenger(), QString::fromLatin1(kEvents));
    return events.listen({}, context);
}

} // namespace kav::app
