#pragma once
// Secure storage stand-ins for tests that need it to be slow or to fail.
#include "core/clock.h"
#include "platform/secure_storage.h"

#include <kavengine/codec.h>

#include <chrono>

namespace kav::test {

// Secure storage whose reads take a second of the installed clock, so a test can act while whatever
// reads it (the settings, say) is still loading, and move on by advancing the clock.
class SlowSecureStorage final : public app::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override
    {
        co_await app::Clock::instance().sleep(std::chrono::seconds(1));
        std::optional<QString> value = co_await inner.read(key);
        co_return value;
    }
    QCoro::Task<> write(const QString &key, const QString &value) override { return inner.write(key, value); }
    QCoro::Task<> remove(const QString &key) override { return inner.remove(key); }
    QCoro::Task<bool> containsKey(const QString &key) override { return inner.containsKey(key); }
    QCoro::Task<QMap<QString, QString>> readAll() override { return inner.readAll(); }
    QCoro::Task<> deleteAll() override { return inner.deleteAll(); }

    app::InMemorySecureStorage inner;
};

// Secure storage that holds nothing and refuses to remove anything (a locked keyring), so clearing
// fails at that step.
class UndeletableSecureStorage final : public app::SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &) override { co_return std::nullopt; }
    QCoro::Task<> write(const QString &, const QString &) override { co_return; }
    QCoro::Task<> remove(const QString &) override
    {
        throw engine::PlatformException(QStringLiteral("locked"), QStringLiteral("keyring is locked"));
        co_return;
    }
    QCoro::Task<bool> containsKey(const QString &) override { co_return false; }
    QCoro::Task<QMap<QString, QString>> readAll() override { co_return {}; }
    QCoro::Task<> deleteAll() override { co_return; }
};

} // namespace kav::test
