#include "platform/channel_secure_storage.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/secure_storage";

QVariantMap keyArgs(const QString &key)
{
    return {{QStringLiteral("key"), key}};
}
} // namespace

QCoro::Task<std::optional<QString>> ChannelSecureStorage::read(const QString &key)
{
    const QString method = QStringLiteral("read");
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, keyArgs(key));
    if (reply.isNull())
        co_return std::nullopt;
    co_return platform::expectString(reply, method);
}

QCoro::Task<> ChannelSecureStorage::write(const QString &key, const QString &value)
{
    const QVariantMap args{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("write"), args);
}

QCoro::Task<> ChannelSecureStorage::remove(const QString &key)
{
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("delete"), keyArgs(key));
}

QCoro::Task<bool> ChannelSecureStorage::containsKey(const QString &key)
{
    const QString method = QStringLiteral("containsKey");
    co_return platform::expectBool(co_await platform::channel(kChannel).invokeMethod(method, keyArgs(key)),
                                   method);
}

QCoro::Task<QMap<QString, QString>> ChannelSecureStorage::readAll()
{
    const QString method = QStringLiteral("readAll");
    const QVariantMap all =
        platform::expectMap(co_await platform::channel(kChannel).invokeMethod(method), method);
    QMap<QString, QString> values;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        values.insert(it.key(), platform::expectString(it.value(), method));
    co_return values;
}

QCoro::Task<> ChannelSecureStorage::deleteAll()
{
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("deleteAll"));
}

} // namespace kav::app
