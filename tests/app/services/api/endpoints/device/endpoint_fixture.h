#pragma once
// What the endpoint-family tests share: a backend client set up against a fake backend (temporary
// preference store, in-memory secure storage, manual clock), the answer samples of tests/data/api and
// a uniform way to run any typed method and compare its result as JSON.
#include "core/clock.h"
#include "core/preference_store.h"
#include "models/api/json_number_types.h"
#include "platform/secure_storage.h"
#include "services/api/kavandor_api_client.h"
#include "support/await.h"
#include "support/fake_backend.h"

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
    QFile file(qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/tests/data/api/") + family +
               u'/' + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sample %s/%s", qPrintable(family), qPrintable(name));
    return file.readAll();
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
    // Sets up the client with `deviceId` stored (none: the start-up registration is answered without
    // an id, so the client holds none).
    explicit EndpointFixture(std::optional<QString> deviceId = QStringLiteral("dev-1"))
        : m_prefs(m_dir.filePath(QStringLiteral("prefs.json")))
    {
        app::PreferenceStore::setInstance(&m_prefs);
        app::SecureStorage::setInstance(&m_secure);
        app::Clock::setInstance(&m_clock);
        if (deviceId)
            m_prefs.setString(QStringLiteral("kavandor_device_id"), *deviceId);
        m_secure.values.insert(QStringLiteral("kavandor_auth_token"), QStringLiteral("tok-A"));
        m_backend.on("POST", QStringLiteral("/api/v1/auth/device"), FakeResponse::json(QJsonObject{}, 500));
        app::KavandorApiClient::resetInstance();
        client().setDeviceInfoProvider([] {
            return app::DeviceInfo{QStringLiteral("machine-1"), QStringLiteral("DESKTOP-1"),
                                   QStringLiteral("23H2"), QStringLiteral("Windows 11 Pro"),
                                   QStringLiteral("1.0.0")};
        });
        client().setRetrySleep([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        auto started = client().init(m_backend.baseUrl().toString());
        await(started);
        m_backend.clearRequests();
    }

    ~EndpointFixture()
    {
        app::KavandorApiClient::resetInstance();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::Clock::setInstance(nullptr);
        app::SecureStorage::setInstance(nullptr);
        app::PreferenceStore::setInstance(nullptr);
    }

    app::KavandorApiClient &client() { return app::KavandorApiClient::instance(); }
    FakeBackend &backend() { return m_backend; }
    app::ManualClock &clock() { return m_clock; }
    app::InMemorySecureStorage &secure() { return m_secure; }
    app::PreferenceStore &prefs() { return m_prefs; }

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

private:
    QTemporaryDir m_dir;
    app::PreferenceStore m_prefs;
    app::InMemorySecureStorage m_secure;
    app::ManualClock m_clock;
    FakeBackend m_backend;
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
