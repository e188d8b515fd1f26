#pragma once
// The operating system's secure credential storage as the application uses it: text values under
// keys. The process-wide instance talks to the secure-storage plug-in; tests install an in-memory
// one. Failures of the platform (no keyring, locked keyring) are thrown as
// engine::PlatformException; a missing plug-in as engine::MissingPluginException.
#include <QCoro/QCoroTask>
#include <QMap>
#include <QString>

#include <optional>

namespace kav::app {

class SecureStorage {
public:
    virtual ~SecureStorage() = default;

    virtual QCoro::Task<std::optional<QString>> read(const QString &key) = 0;
    virtual QCoro::Task<> write(const QString &key, const QString &value) = 0;
    virtual QCoro::Task<> remove(const QString &key) = 0;
    virtual QCoro::Task<bool> containsKey(const QString &key) = 0;
    virtual QCoro::Task<QMap<QString, QString>> readAll() = 0;
    virtual QCoro::Task<> deleteAll() = 0;

    // The process-wide storage (the plug-in's client) unless a test installed another.
    static SecureStorage &instance();
    // Installs `storage` (not owned); nullptr restores the plug-in's client.
    static void setInstance(SecureStorage *storage);
};

// Keeps values in memory; for tests and for code paths that must not touch the keyring.
class InMemorySecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<bool> containsKey(const QString &key) override;
    QCoro::Task<QMap<QString, QString>> readAll() override;
    QCoro::Task<> deleteAll() override;

    QMap<QString, QString> values; // direct access for tests
};

} // namespace kav::app
