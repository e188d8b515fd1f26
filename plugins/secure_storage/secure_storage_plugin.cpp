#include "secure_storage/secure_storage_plugin.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <qt6keychain/keychain.h>

#include <memory>

Q_LOGGING_CATEGORY(lcSecureStorage, "Kavandor.SecureStorage")

namespace kav::plugins {

namespace {
// Entry names in the keyring: values under "value:<key>", the list of keys under "index".
const QString kIndexEntry = QStringLiteral("index");
QString valueEntry(const QString &key)
{
    return QStringLiteral("value:") + key;
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};
template<typename T> using JobPtr = std::unique_ptr<T, DeleteLater>;

template<typename T> JobPtr<T> makeJob(const QString &service, const QString &name)
{
    JobPtr<T> job(new T(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(name);
    return job;
}

// Starts `job` and waits for it to finish.
QCoro::Task<> runJob(QKeychain::Job *job)
{
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
}

[[noreturn]] void throwKeychainError(const QKeychain::Job &job)
{
    const QString code =
        job.error() == QKeychain::NoBackendAvailable ? QStringLiteral("UNAVAILABLE")
        : job.error() == QKeychain::AccessDeniedByUser || job.error() == QKeychain::AccessDenied
            ? QStringLiteral("ACCESS_DENIED")
            : QStringLiteral("KEYCHAIN_ERROR");
    throw engine::PlatformException(code, job.errorString());
}

void throwIfClosed(const std::shared_ptr<bool> &alive)
{
    if (!*alive)
        throw engine::PlatformException(QStringLiteral("CLOSED"),
                                        QStringLiteral("secure storage was closed"));
}

// The key, or empty (refused) when it is missing or not text: a number or a byte array is not
// silently turned into some other key.
QString keyArgument(const QVariant &arguments)
{
    const QVariant key = arguments.toMap().value(QStringLiteral("key"));
    return key.typeId() == QMetaType::QString ? key.toString() : QString();
}
} // namespace

SecureStoragePlugin::SecureStoragePlugin(engine::BinaryMessenger *messenger, QString service, QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kSecureStorageChannel)),
      m_service(std::move(service))
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

SecureStoragePlugin::~SecureStoragePlugin()
{
    *m_alive = false;
    m_channel.setMethodCallHandler({});
}

void SecureStoragePlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const QVariantMap args = call.arguments.toMap();
    const QString key = keyArgument(call.arguments);
    const bool needsKey = call.method == u"read" || call.method == u"write" || call.method == u"delete" ||
                          call.method == u"containsKey";
    if (needsKey && key.isEmpty()) {
        result.error(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("a non-empty text key is required"));
        return;
    }
    if (call.method == u"read") {
        enqueue([this, key] { return read(key); }, result);
    } else if (call.method == u"write") {
        const QVariant value = args.value(QStringLiteral("value"));
        if (value.typeId() != QMetaType::QString) {
            result.error(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("the value must be text"));
            return;
        }
        enqueue([this, key, text = value.toString()] { return write(key, text); }, result);
    } else if (call.method == u"delete") {
        enqueue([this, key] { return remove(key); }, result);
    } else if (call.method == u"containsKey") {
        enqueue([this, key] { return containsKey(key); }, result);
    } else if (call.method == u"readAll") {
        enqueue([this] { return readAll(); }, result);
    } else if (call.method == u"deleteAll") {
        enqueue([this] { return deleteAll(); }, result);
    } else {
        result.notImplemented();
    }
}

void SecureStoragePlugin::enqueue(Operation operation, engine::MethodResult result)
{
    m_queue.emplace_back(std::move(operation), std::move(result));
    if (!m_draining)
        drain();
}

QCoro::Task<> SecureStoragePlugin::drain()
{
    auto alive = m_alive;
    m_draining = true;
    while (*alive && !m_queue.empty()) {
        auto [operation, result] = std::move(m_queue.front());
        m_queue.pop_front();
        try {
            const QVariant value = co_await operation();
            result.success(value);
        } catch (const engine::PlatformException &e) {
            // The message is the keyring's; it never carries a stored value.
            qCWarning(lcSecureStorage) << "keyring operation failed:" << e.code() << e.message();
            result.error(e.code(), e.message());
        } catch (const std::exception &e) {
            result.error(QStringLiteral("KEYCHAIN_ERROR"), QString::fromUtf8(e.what()));
        }
        if (!*alive)
            co_return;
    }
    m_draining = false;
}

QCoro::Task<std::optional<QString>> SecureStoragePlugin::readEntry(const QString &name)
{
    auto alive = m_alive;
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, name);
    co_await runJob(job.get());
    throwIfClosed(alive);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throwKeychainError(*job);
    co_return job->textData();
}

QCoro::Task<> SecureStoragePlugin::writeEntry(const QString &name, const QString &value)
{
    auto alive = m_alive;
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, name);
    job->setTextData(value);
    co_await runJob(job.get());
    throwIfClosed(alive);
    if (job->error() != QKeychain::NoError)
        throwKeychainError(*job);
}

QCoro::Task<> SecureStoragePlugin::deleteEntry(const QString &name)
{
    auto alive = m_alive;
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, name);
    co_await runJob(job.get());
    throwIfClosed(alive);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throwKeychainError(*job);
}

QCoro::Task<QStringList> SecureStoragePlugin::readIndex()
{
    const auto text = co_await readEntry(kIndexEntry);
    if (!text)
        co_return QStringList{};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        throw engine::PlatformException(
            QStringLiteral("KEYCHAIN_ERROR"),
            QStringLiteral("the list of stored keys in the keyring is unreadable"));
    QStringList keys;
    for (const QJsonValue &value : doc.array()) {
        if (value.isString() && !keys.contains(value.toString()))
            keys << value.toString();
    }
    co_return keys;
}

QCoro::Task<> SecureStoragePlugin::writeIndex(const QStringList &keys)
{
    if (keys.isEmpty()) {
        co_await deleteEntry(kIndexEntry);
        co_return;
    }
    co_await writeEntry(
        kIndexEntry,
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact)));
}

QCoro::Task<QVariant> SecureStoragePlugin::read(QString key)
{
    const auto value = co_await readEntry(valueEntry(key));
    co_return value ? QVariant(*value) : QVariant();
}

QCoro::Task<QVariant> SecureStoragePlugin::write(QString key, QString value)
{
    // The name goes into the list before the value is stored: the list may name a key whose value is
    // missing (read answers none), but a stored value is never left out of readAll/deleteAll.
    QStringList keys = co_await readIndex();
    if (!keys.contains(key)) {
        keys << key;
        co_await writeIndex(keys);
    }
    co_await writeEntry(valueEntry(key), value);
    co_return QVariant();
}

QCoro::Task<QVariant> SecureStoragePlugin::remove(QString key)
{
    co_await deleteEntry(valueEntry(key));
    QStringList keys = co_await readIndex();
    if (keys.removeAll(key) > 0)
        co_await writeIndex(keys);
    co_return QVariant();
}

QCoro::Task<QVariant> SecureStoragePlugin::containsKey(QString key)
{
    const auto value = co_await readEntry(valueEntry(key));
    co_return QVariant(value.has_value());
}

QCoro::Task<QVariant> SecureStoragePlugin::readAll()
{
    QVariantMap all;
    const QStringList keys = co_await readIndex();
    for (const QString &key : keys) {
        const auto value = co_await readEntry(valueEntry(key));
        if (value)
            all.insert(key, *value);
    }
    co_return all;
}

QCoro::Task<QVariant> SecureStoragePlugin::deleteAll()
{
    QStringList keys = co_await readIndex();
    while (!keys.isEmpty()) {
        co_await deleteEntry(valueEntry(keys.constFirst()));
        keys.removeFirst();
        // Keep the list true after each step, so a failure half-way leaves no value unlisted.
        co_await writeIndex(keys);
    }
    co_return QVariant();
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void
KavSecureStoragePluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::SecureStoragePlugin>(registrar->messenger()));
}
