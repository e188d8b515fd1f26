#include "platform/secure_storage.h"

#include "platform/channel_secure_storage.h"

namespace kav::app {

namespace {
SecureStorage *g_installed = nullptr;
} // namespace

SecureStorage &SecureStorage::instance()
{
    if (g_installed)
        return *g_installed;
    // The keyring through the secure-storage plug-in; never a plain-text fallback.
    static ChannelSecureStorage keyring;
    return keyring;
}

void SecureStorage::setInstance(SecureStorage *storage)
{
    g_installed = storage;
}

QCoro::Task<std::optional<QString>> InMemorySecureStorage::read(const QString &key)
{
    auto it = values.constFind(key);
    co_return it == values.cend() ? std::nullopt : std::optional<QString>(*it);
}

QCoro::Task<> InMemorySecureStorage::write(const QString &key, const QString &value)
{
    values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecureStorage::remove(const QString &key)
{
    values.remove(key);
    co_return;
}

QCoro::Task<bool> InMemorySecureStorage::containsKey(const QString &key)
{
    co_return values.contains(key);
}

QCoro::Task<QMap<QString, QString>> InMemorySecureStorage::readAll()
{
    co_return values;
}

QCoro::Task<> InMemorySecureStorage::deleteAll()
{
    values.clear();
    co_return;
}

} // namespace kav::app
