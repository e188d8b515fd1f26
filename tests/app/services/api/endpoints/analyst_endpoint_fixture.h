#pragma once
// Set-up shared by the endpoint tests of the dashboard, catalogue and analysis families: a client
// initialised against a fake backend with a stored device id (no registration), a manual clock for
// the response cache, and the sample answers under tests/data/api/.
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/kavandor_api_client.h"
#include "support/await.h"
#include "support/fake_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <optional>

namespace kav::test {

class AnalystEndpointFixture {
public:
    void setUp()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<app::PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        app::PreferenceStore::setInstance(m_prefs.get());
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        m_secure = std::make_unique<app::InMemorySecureStorage>();
        app::SecureStorage::setInstance(m_secure.get());
        m_clock = std::make_unique<app::ManualClock>();
        app::Clock::setInstance(m_clock.get());
        m_backend = std::make_unique<FakeBackend>();
        app::KavandorApiClient::resetInstance();
        client().setRetrySleep([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        await(client().init(m_backend->baseUrl().toString()));
    }

    void tearDown()
    {
        app::KavandorApiClient::resetInstance();
        m_backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::Clock::setInstance(nullptr);
        m_clock.reset();
        app::SecureStorage::setInstance(nullptr);
        m_secure.reset();
        app::PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
    }

    app::KavandorApiClient &client() { return app::KavandorApiClient::instance(); }
    FakeBackend &backend() { return *m_backend; }
    app::ManualClock &clock() { return *m_clock; }

    // The raw bytes of tests/data/api/<relativePath>; an empty array when it cannot be read.
    static QByteArray sampleBytes(const QString &relativePath)
    {
        QFile file(qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/tests/data/api/") +
                   relativePath);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Cannot read sample %s", qPrintable(file.fileName()));
        return file.readAll();
    }
    static QJsonValue sample(const QString &relativePath)
    {
        const QJsonDocument document = QJsonDocument::fromJson(sampleBytes(relativePath));
        return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    }

    // The exception a task ended with, or nullopt when it succeeded.
    template<typename E, typename T> static std::optional<E> errorOf(QCoro::Task<T> &&task)
    {
        try {
            await(task);
        } catch (const E &error) {
            return error;
        }
        return std::nullopt;
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<app::PreferenceStore> m_prefs;
    std::unique_ptr<app::InMemorySecureStorage> m_secure;
    std::unique_ptr<app::ManualClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
};

} // namespace kav::test
