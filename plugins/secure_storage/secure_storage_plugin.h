#pragma once
// Text values under keys, kept in the user's keyring under the service "kavandor". The keyring cannot
// list its entries, so the plug-in keeps the names of the stored keys in one more keyring entry of
// its own (never the values). Operations run one after another, so the name list never races.
// When the keyring is unavailable every operation fails with the keyring's message; nothing is ever
// kept outside it.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace kav::plugins {

inline constexpr char kSecureStorageChannel[] = "kavandor/secure_storage";
inline constexpr char kSecureStorageService[] = "kavandor";

class SecureStoragePlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // `service` is the keyring service name (tests use their own).
    explicit SecureStoragePlugin(engine::BinaryMessenger *messenger,
                                 QString service = QString::fromLatin1(kSecureStorageService),
                                 QObject *parent = nullptr);
    ~SecureStoragePlugin() override;

private:
    using Operation = std::function<QCoro::Task<QVariant>()>;
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void enqueue(Operation operation, engine::MethodResult result);
    QCoro::Task<> drain();

    // Keyring access; failures are thrown as engine::PlatformException.
    QCoro::Task<std::optional<QString>> readEntry(const QString &name);
    QCoro::Task<> writeEntry(const QString &name, const QString &value);
    QCoro::Task<> deleteEntry(const QString &name);
    QCoro::Task<QStringList> readIndex();
    QCoro::Task<> writeIndex(const QStringList &keys);

    QCoro::Task<QVariant> read(QString key);
    QCoro::Task<QVariant> write(QString key, QString value);
    QCoro::Task<QVariant> remove(QString key);
    QCoro::Task<QVariant> containsKey(QString key);
    QCoro::Task<QVariant> readAll();
    QCoro::Task<QVariant> deleteAll();

    engine::MethodChannel m_channel;
    QString m_service;
    std::deque<std::pair<Operation, engine::MethodResult>> m_queue;
    bool m_draining = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void
KavSecureStoragePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
