#pragma once
// The secure storage over the secure-storage plug-in (the user's keyring). The process-wide
// SecureStorage::instance() is one of these unless a test installed another.
#include "platform/secure_storage.h"

namespace kav::app {

class ChannelSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &key) override;
    QCoro::Task<> write(const QString &key, const QString &value) override;
    QCoro::Task<> remove(const QString &key) override;
    QCoro::Task<bool> containsKey(const QString &key) override;
    QCoro::Task<QMap<QString, QString>> readAll() override;
    QCoro::Task<> deleteAll() override;
};

} // namespace kav::app
