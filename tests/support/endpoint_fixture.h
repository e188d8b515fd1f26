#pragma once
// What the endpoint-family tests share: a backend client set up against a fake backend (temporary
// preference store, in-memory secure storage holding a token, manual clock, registration answered with
// an error so a stored device id stays in use), the answer samples of tests/data/api and a uniform way
// to run any typed method and compare its result as JSON.
//
// The fixture is set up on construction and torn down on destruction; a test class that keeps one as a
// member constructs it `deferred` and calls setUp() in init() and tearDown() in cleanup().
#include "core/clock.h"
#include "core/preference_store.h"
#include "models/api/json_number_types.h"
#include "platform/secure_storage.h"
#include "services/api/kavandor_api_client.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/json_samples.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaType>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace kav::test {

// A typed method call whose result is turned into JSON (null for methods without a result).
using EndpointCall = std::function<QCoro::Task<QJsonValue>(app::KavandorApiClient &)>;

inline QJsonValue resultJson(const QJsonObject &value)
{
    return value;
}
inline QJsonValue resultJson(const QJsonArray &value)
{
    return value;
}
inline QJsonValue resultJson(bool value)
{
    return value;
}
inline QJsonValue resultJson(const app::JsonListWithNumbers &value)
{
    return value.items;
}
inline QJsonValue resultJson(const QList<QJsonObject> &value)
{
    QJsonArray array;
    for (const QJsonObject &item : value)
        array.append(item);
    return array;
}

template<typename T> QCoro::Task<QJsonValue> asJson(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        co_await task;
        co_return QJsonValue(QJsonValue::Null);
    } else {
        const T value = co_await task;
        co_return resultJson(value);
    }
}

// Wraps a member call: call(&Client::method, args...).
template<typename Method, typename... Args> EndpointCall call(Method method, Args... args)
{
    return [=](app::KavandorApiClient &client) { return asJson((client.*method)(args...)); };
}

// The bytes of tests/data/api/<family>/<name>.
inline QByteArray sample(const QString &family, const QString &name)
{
    return sampleBytes(family + u'/' + name);
}

inline FakeResponse rawJson(const QByteArray &body, int status = 200)
{
    FakeResponse response;
    response.status = status;
    response.body = body;
    return response;
}

inline QJsonValue parseJson(const QByteArray &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    return QJsonDocument::fromJson("[" + text + "]").array().first();
}

class EndpointFixture {
public:
    struct Deferred {};
    static constexpr Deferred deferred{};

    // Sets up the client with `deviceId` stored (none: the start-up registration is answered without
    // an id, so the client holds none).
    explicit EndpointFixture(std::optional<QString> deviceId = QStringLiteral("dev-1"))
    {
        setUp(std::move(deviceId));
    }
    explicit EndpointFixture(Deferred) {}
    ~EndpointFixture() { tearDown(); }
    EndpointFixture(const EndpointFixture &) = delete;
    EndpointFixture &operator=(const EndpointFixture &) = delete;

    void setUp(std::optional<QString> deviceId = QStringLiteral("dev-1"))
    {
        tearDown();
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<app::PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        m_secure = std::make_unique<app::InMemorySecureStorage>();
        m_clock = std::make_unique<app::ManualClock>();
        m_backend = std::make_unique<FakeBackend>();
        app::PreferenceStore::setInstance(m_prefs.get());
        app::SecureStorage::setInstance(m_secure.get());
        app::Clock::setInstance(m_clock.get());
        if (deviceId)
            m_prefs->setString(QStringLiteral("kavandor_device_id"), *deviceId);
        m_secure->values.insert(QStringLiteral("kavandor_auth_token"), QStringLiteral("tok-A"));
        m_backend->on("POST", QStringLiteral("/api/v1/auth/device"), FakeResponse::json(QJsonObject{}, 500));
        app::KavandorApiClient::resetInstance();
        client().setDeviceInfoProvider([] {
            return app::DeviceInfo{QStringLiteral("machine-1"), QStringLiteral("DESKTOP-1"),
                                   QStringLiteral("23H2"), QStringLiteral("Windows 11 Pro"),
                                   QStringLiteral("1.0.0")};
        });
        client().setRetrySleep([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        auto started = client().init(m_backend->baseUrl().toString());
        await(started);
        await(client().registrationSettled());
        m_backend->clearRequests();
    }

    void tearDown()
    {
        if (!m_backend)
            return;
        app::KavandorApiClient::resetInstance();
        m_backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::Clock::setInstance(nullptr);
        app::SecureStorage::setInstance(nullptr);
        app::PreferenceStore::setInstance(nullptr);
        m_clock.reset();
        m_secure.reset();
        m_prefs.reset();
        m_dir.reset();
    }

    app::KavandorApiClient &client() { return app::KavandorApiClient::instance(); }
    FakeBackend &backend() { return *m_backend; }
    app::ManualClock &clock() { return *m_clock; }
    app::InMemorySecureStorage &secure() { return *m_secure; }
    app::PreferenceStore &prefs() { return *m_prefs; }

    // The one request the backend saw (fails the test run when there were more or none).
    RecordedRequest onlyRequest()
    {
        const auto requests = m_backend->requests();
        if (requests.size() != 1)
            qFatal("expected one request, got %lld", qlonglong(requests.size()));
        return requests.first();
    }

    // Calls `call` (a GET of `path`) around the end of the answer's cache lifetime: a second call
    // after `seconds` is answered from the cache, a third one second later reaches the backend again.
    void verifyCacheLifetime(const QString &path, int seconds, const std::function<void()> &call)
    {
        call();
        m_clock->advance(std::chrono::seconds(seconds));
        call();
        QCOMPARE(m_backend->count("GET", path), 1);
        m_clock->advance(std::chrono::seconds(1));
        call();
        QCOMPARE(m_backend->count("GET", path), 2);
    }

    QJsonValue run(const EndpointCall &endpoint)
    {
        auto task = endpoint(client());
        return await(task);
    }

    // The ApiError the call ended with (nullopt when it succeeded or failed otherwise).
    std::optional<app::ApiError> apiError(const EndpointCall &endpoint)
    {
        try {
            run(endpoint);
        } catch (const app::ApiError &error) {
            return error;
        }
        return std::nullopt;
    }

    // The exception of type E a task ended with, or nullopt when it succeeded.
    template<typename E, typename T> static std::optional<E> errorOf(QCoro::Task<T> &&task)
    {
        try {
            await(task);
        } catch (const E &error) {
            return error;
        }
        return std::nullopt;
    }

    static QJsonValue sample(const QString &relativePath) { return sampleJson(relativePath); }
    static QByteArray sampleBytes(const QString &relativePath) { return test::sampleBytes(relativePath); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<app::PreferenceStore> m_prefs;
    std::unique_ptr<app::InMemorySecureStorage> m_secure;
    std::unique_ptr<app::ManualClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
};

// Checks one recorded request against the expected method, wire path, query and JSON body
// (undefined: no body).
inline void verifyRequest(const RecordedRequest &request, const QByteArray &method, const QString &path,
                          const QString &query, const QJsonValue &body)
{
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, path);
    QCOMPARE(request.query, query);
    if (body.isUndefined())
        QVERIFY2(request.body.isEmpty(), request.body.constData());
    else
        QCOMPARE(request.json(), body);
}

} // namespace kav::test

Q_DECLARE_METATYPE(kav::test::EndpointCall)
