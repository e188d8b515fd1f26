// The backend client against a fake backend: registration, identity headers, token renewal,
// retries, response cache, path encoding and the request log.
#include "core/async.h"
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_http_client.h"
#include "services/api/kavandor_api_client.h"
#include "support/fake_backend.h"
#include "support/secure_storage_fakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "support/await.h"

using namespace kav::app;
using kav::test::FakeBackend;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;
using namespace std::chrono_literals;

namespace {

QStringList *g_logLines = nullptr;

void captureApiLog(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (g_logLines && context.category && QByteArray(context.category) == "Kavandor.API")
        g_logLines->append(message);
}

QJsonObject parseObject(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

using kav::test::await;

// A keyring that is locked: every access fails.
class LockedSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &) override { throw locked(); }
    QCoro::Task<> write(const QString &, const QString &) override { throw locked(); }
    QCoro::Task<> remove(const QString &) override { throw locked(); }
    QCoro::Task<bool> containsKey(const QString &) override { throw locked(); }
    QCoro::Task<QMap<QString, QString>> readAll() override { throw locked(); }
    QCoro::Task<> deleteAll() override { throw locked(); }

private:
    static std::runtime_error locked() { return std::runtime_error("the keyring is locked"); }
};

// The ApiError a task ended with, or nullopt when it succeeded.
template<typename T> std::optional<ApiError> apiErrorOf(QCoro::Task<T> &task)
{
    try {
        await(task);
    } catch (const ApiError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<InMemorySecureStorage> m_secure;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<FakeBackend> m_backend;
    QList<qint64> m_sleeps; // retry waits asked for, in ms
    bool m_sleepOnClock = false;
    bool m_sleeping = false;

    KavandorApiClient &client() { return KavandorApiClient::instance(); }

    // Sets up the client against the fake backend with the given stored identity.
    KavandorApiClient &start(bool logging = false, std::optional<QString> deviceId = QStringLiteral("dev-1"),
                             std::optional<QString> access = QStringLiteral("tok-A"),
                             std::optional<QString> refresh = QStringLiteral("ref-A"))
    {
        if (deviceId)
            m_prefs->setString(QStringLiteral("kavandor_device_id"), *deviceId);
        if (access)
            m_secure->values.insert(QStringLiteral("kavandor_auth_token"), *access);
        if (refresh)
            m_secure->values.insert(QStringLiteral("kavandor_refresh_token"), *refresh);
        await(client().init(m_backend->baseUrl().toString(), logging));
        await(client().registrationSettled());
        return client();
    }

    ApiResponse fetch(ApiRequest request) { return await(client().fetch(std::move(request))); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_prefs.get());
        m_secure = std::make_unique<InMemorySecureStorage>();
        SecureStorage::setInstance(m_secure.get());
        m_clock = std::make_unique<ManualClock>();
        Clock::setInstance(m_clock.get());
        m_backend = std::make_unique<FakeBackend>();
        QVERIFY(m_backend->isListening());
        m_backend->setFallback([](const RecordedRequest &) {
            return FakeResponse::json(QJsonObject{{"ok", true}});
        });
        m_sleeps.clear();
        m_sleepOnClock = false;
        m_sleeping = false;

        KavandorApiClient::resetInstance();
        client().setDeviceInfoProvider([] {
            return DeviceInfo{QStringLiteral("machine-1"), QStringLiteral("DESKTOP-1"),
                              QStringLiteral("23H2"), QStringLiteral("Windows 11 Pro"),
                              QStringLiteral("1.0.0")};
        });
        // Retry waits are recorded; they pass at once unless a test drives them by the clock.
        client().setRetrySleep([this](std::chrono::milliseconds delay) -> QCoro::Task<> {
            m_sleeps.append(delay.count());
            if (m_sleepOnClock) {
                m_sleeping = true;
                co_await Clock::instance().sleep(delay);
                m_sleeping = false;
            }
        });
    }

    void cleanup()
    {
        KavandorApiClient::resetInstance();
        m_backend.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Clock::setInstance(nullptr);
        m_clock.reset();
        SecureStorage::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
    }

    void useBeforeInitIsACatchableError()
    {
        auto get = client().get(QStringLiteral("/api/v1/stats"));
        const auto error = apiErrorOf(get);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), QStringLiteral("NOT_INITIALIZED"));
        QVERIFY_THROWS_EXCEPTION(ApiError, client().requiredDeviceId());
        QCOMPARE(await(client().testConnection()), false);
        QCOMPARE(m_backend->requests().size(), 0);
    }

    void registration_data()
    {
        QTest::addColumn<QString>("storedDeviceId"); // "<none>": not stored
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<QString>("storedRefresh"); // "<none>": not stored
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("deviceId"); // expected afterwards, "<none>": absent
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");

        const QString none = QStringLiteral("<none>");
        QTest::newRow("first start, 201 with all credentials")
            << none << "machine-1" << none << 201
            << QByteArray(R"({"device_id":"dev-9","api_key":"key-9","refresh_token":"ref-9"})") << true
            << "dev-9"
            << "key-9"
            << "ref-9";
        QTest::newRow("200 without refresh token keeps the stored one")
            << none << "machine-1"
            << "ref-old" << 200 << QByteArray(R"({"device_id":"dev-9","api_key":"key-9"})") << true << "dev-9"
            << "key-9"
            << "ref-old";
        QTest::newRow("202 stores nothing")
            << none << "machine-1" << none << 202 << QByteArray(R"({"device_id":"dev-9","api_key":"key-9"})")
            << true << none << none << none;
        QTest::newRow("empty api_key stores no token")
            << none << "machine-1" << none << 201 << QByteArray(R"({"device_id":"dev-9","api_key":""})")
            << true << "dev-9" << none << none;
        QTest::newRow("failure is swallowed")
            << none << "machine-1" << none << 500 << QByteArray(R"({"message":"down"})") << true << none
            << none << none;
        QTest::newRow("no machine identifier: nothing sent")
            << none << "" << none << 201 << QByteArray(R"({"device_id":"dev-9"})") << false << none << none
            << none;
        QTest::newRow("stored empty device id: nothing sent")
            << ""
            << "machine-1" << none << 201 << QByteArray(R"({"device_id":"dev-9"})") << false << "" << none
            << none;
    }

    void registration()
    {
        QFETCH(QString, storedDeviceId);
        QFETCH(QString, machineId);
        QFETCH(QString, storedRefresh);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(bool, sent);
        QFETCH(QString, deviceId);
        QFETCH(QString, access);
        QFETCH(QString, refresh);

        const QString none = QStringLiteral("<none>");
        client().setDeviceInfoProvider([machineId] {
            return DeviceInfo{machineId, QStringLiteral("DESKTOP-1"), QStringLiteral("23H2"),
                              QStringLiteral("Windows 11 Pro"), QStringLiteral("1.0.0")};
        });
        m_backend->on("POST", QStringLiteral("/api/v1/auth/device"),
                      FakeResponse::json(parseObject(answer), status));
        start(false, storedDeviceId == none ? std::nullopt : std::optional<QString>(storedDeviceId),
              std::nullopt, storedRefresh == none ? std::nullopt : std::optional<QString>(storedRefresh));

        QVERIFY(client().isInitialized());
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/device")) > 0, sent);
        QCOMPARE(m_prefs->getString(QStringLiteral("kavandor_device_id")).value_or(none), deviceId);
        QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_auth_token"), none), access);
        QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_refresh_token"), none), refresh);
        if (deviceId == none || deviceId.isEmpty()) {
            try {
                client().requiredDeviceId();
                QFAIL("a device id was reported");
            } catch (const ApiError &error) {
                QCOMPARE(error.code().value_or(QString()), QStringLiteral("NO_DEVICE_ID"));
            }
        } else {
            QCOMPARE(client().requiredDeviceId(), deviceId);
        }
    }

    void registeredDeviceIdentifiesItself()
    {
        m_backend->on("POST", QStringLiteral("/api/v1/auth/device"),
                      FakeResponse::json(QJsonObject{{"device_id", "dev-9"}, {"api_key", "key-9"}}, 201));
        start(false, std::nullopt, std::nullopt, std::nullopt);

        const RecordedRequest registration = m_backend->requests().at(0);
        const QJsonObject body = registration.json().toObject();
        QCOMPARE(body.keys(), (QStringList{"app_version", "device_id", "device_name", "manufacturer", "model",
                                           "os_version", "platform"}));
        QCOMPARE(body.value("platform").toString(), QStringLiteral("windows"));
        QCOMPARE(body.value("manufacturer").toString(), QString());
        QCOMPARE(body.value("device_id").toString(), QStringLiteral("machine-1"));
        QCOMPARE(body.value("model").toString(), QStringLiteral("Windows 11 Pro"));
        QVERIFY(registration.header("Authorization").isEmpty());
        QVERIFY(registration.header("X-Device-ID").isEmpty());

        await(client().get(QStringLiteral("/api/v1/stats")));
        const RecordedRequest later = m_backend->requests().last();
        QCOMPARE(later.path, QStringLiteral("/api/v1/stats"));
        QCOMPARE(later.header("Authorization"), QByteArray("Bearer key-9"));
        QCOMPARE(later.header("X-Device-ID"), QByteArray("dev-9"));
        QCOMPARE(later.header("X-Client-Version"), QByteArray("1.0.0"));
        QCOMPARE(later.header("X-Platform"), QByteArray("android"));
        QCOMPARE(later.header("Accept"), QByteArray("application/json"));

        // A second init changes nothing, whatever it is given.
        await(client().init(QStringLiteral("https://other.example"), true));
        QCOMPARE(client().baseUrl(), m_backend->baseUrl().toString());
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/device")), 1);
    }

    void startUpDoesNotWaitForASilentBackend()
    {
        // The backend takes the registration and never answers; the client's clock stands still, so
        // no time-out ends the wait either.
        m_backend->on("POST", QStringLiteral("/api/v1/auth/device"),
                      FakeResponse::json(QJsonObject{{"device_id", "dev-9"}}, 201).after(1h));
        await(client().init(m_backend->baseUrl().toString()), 5000);
        QVERIFY(client().isInitialized());
        QVERIFY(m_backend->waitForRequests(1));
        QVERIFY(client().authInterceptor()->isRegistering());

        // A request made meanwhile is held back until the registration ends.
        auto stats = client().get(QStringLiteral("/api/v1/stats"));
        QTest::qWait(100);
        QCOMPARE(m_backend->count("GET", QStringLiteral("/api/v1/stats")), 0);
        QCOMPARE(m_backend->requests().size(), 1);

        // The connection test needs no identity and does not wait.
        QCOMPARE(await(client().testConnection(), 5000), true);
        QCOMPARE(m_backend->count("GET", QStringLiteral("/api/v1/stats")), 0);

        // The held request never ends here; it stays with the other tasks still waiting at exit.
        startDetached([](QCoro::Task<QJsonValue> pending) -> QCoro::Task<> { co_await std::move(pending); }(
                                                              std::move(stats)),
                      "test.heldRequest");
    }

    void requestsDuringRegistrationWaitForItsIdentity()
    {
        m_backend->on(
            "POST", QStringLiteral("/api/v1/auth/device"),
            FakeResponse::json(QJsonObject{{"device_id", "dev-9"}, {"api_key", "key-9"}}, 201).after(300ms));
        m_backend->on("GET", QStringLiteral("/api/v1/device/dev-9/security-status"),
                      FakeResponse::json(QJsonObject{{"score", 80}}));
        await(client().init(m_backend->baseUrl().toString()));
        QVERIFY(client().authInterceptor()->isRegistering());

        auto stats = client().get(QStringLiteral("/api/v1/stats"));
        auto security = client().getDeviceSecurityStatus(false);
        await(client().init(m_backend->baseUrl().toString())); // a second init starts nothing
        await(stats);
        QCOMPARE(await(security).value("score").toInt(), 80);

        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/device")), 1);
        const auto requests = m_backend->requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests.at(0).path, QStringLiteral("/api/v1/auth/device"));
        for (qsizetype i = 1; i < requests.size(); ++i) {
            QCOMPARE(requests.at(i).header("X-Device-ID"), QByteArray("dev-9"));
            QCOMPARE(requests.at(i).header("Authorization"), QByteArray("Bearer key-9"));
        }
        QVERIFY(!client().authInterceptor()->isRegistering());
    }

    void lockedKeyringKeepsTheRegisteredDevice()
    {
        // The tokens cannot be read, but the stored device id still counts: no second registration.
        LockedSecureStorage locked;
        SecureStorage::setInstance(&locked);
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        await(client().init(m_backend->baseUrl().toString()));

        QVERIFY(client().isInitialized());
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/device")), 0);
        QCOMPARE(client().requiredDeviceId(), QStringLiteral("dev-1"));
        await(client().get(QStringLiteral("/api/v1/stats")));
        QCOMPARE(m_backend->requests().last().header("X-Device-ID"), QByteArray("dev-1"));
        QVERIFY(m_backend->requests().last().header("Authorization").isEmpty());
    }

    void slowKeyringDoesNotHoldUpStartUp()
    {
        // The keyring takes a second of the clock per read; the clock stands still at first.
        kav::test::SlowSecureStorage slow;
        slow.inner.values.insert(QStringLiteral("kavandor_auth_token"), QStringLiteral("tok-A"));
        slow.inner.values.insert(QStringLiteral("kavandor_refresh_token"), QStringLiteral("ref-A"));
        SecureStorage::setInstance(&slow);
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        await(client().init(m_backend->baseUrl().toString()), 5000);
        QVERIFY(client().isInitialized());
        QVERIFY(client().authInterceptor()->isLoadingTokens());

        // A request made meanwhile leaves only with the stored token.
        auto stats = client().get(QStringLiteral("/api/v1/stats"));
        QTest::qWait(50);
        QCOMPARE(m_backend->requests().size(), 0);
        for (int read = 0; read < 2; ++read) {
            m_clock->advance(1s);
            QCoreApplication::processEvents();
        }
        await(stats);
        QVERIFY(!client().authInterceptor()->isLoadingTokens());
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(m_backend->requests().last().header("Authorization"), QByteArray("Bearer tok-A"));
        QCOMPARE(client().authInterceptor()->refreshToken(), std::optional<QString>(QStringLiteral("ref-A")));
        SecureStorage::setInstance(m_secure.get());
    }

    void insecureBaseUrlFallsBackToBuiltIn()
    {
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        await(client().init(QStringLiteral("http://api.example.org"), false));
        QCOMPARE(client().baseUrl(), ApiConfig::builtInBaseUrl());
    }

    void pathParameterIsOneEncodedSegment_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("wirePath");
        QTest::newRow("traversal and query") << "a/../b?x"
                                             << "/api/v1/webhooks/a%2F..%2Fb%3Fx";
        QTest::newRow("fragment") << "x#y"
                                  << "/api/v1/webhooks/x%23y";
        QTest::newRow("encoded slash stays encoded") << "a%2Fb"
                                                     << "/api/v1/webhooks/a%252Fb";
    }

    void pathParameterIsOneEncodedSegment()
    {
        QFETCH(QString, value);
        QFETCH(QString, wirePath);
        start();
        await(client().del(ApiEndpoints::webhookDelete(value)));
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(m_backend->requests().at(0).path, wirePath);
        QCOMPARE(m_backend->requests().at(0).method, QByteArray("DELETE"));
    }

    void concurrentUnauthorizedRequestsRenewOnce_data()
    {
        QTest::addColumn<QByteArray>("renewalAnswer");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("new token") << QByteArray(R"({"token":"tok-new","refresh_token":"ref-new"})") << true;
        QTest::newRow("200 without token") << QByteArray(R"({"status":"ok"})") << false;
    }

    void concurrentUnauthorizedRequestsRenewOnce()
    {
        QFETCH(QByteArray, renewalAnswer);
        QFETCH(bool, renewed);

        // Only the new bearer is accepted; the second 401 comes a little later, so that it arrives
        // while the renewal (answered after 150 ms) is in flight.
        m_backend->on(
            "GET", QRegularExpression(QStringLiteral("/api/v1/(one|two)")), [](const RecordedRequest &r) {
                if (r.header("Authorization") == "Bearer tok-new")
                    return FakeResponse::json(QJsonObject{{"path", r.path}});
                const FakeResponse denied = FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
                return r.path.endsWith(u"two") ? denied.after(50ms) : denied;
            });
        m_backend->on("POST", QStringLiteral("/api/v1/auth/refresh"),
                      FakeResponse::json(parseObject(renewalAnswer)).after(150ms));
        start();

        auto first = client().call(ApiRequest::get(QStringLiteral("/api/v1/one")));
        auto second = client().call(ApiRequest::get(QStringLiteral("/api/v1/two")));
        std::optional<ApiError> firstError;
        std::optional<QJsonValue> firstBody;
        try {
            firstBody = await(first);
        } catch (const ApiError &error) {
            firstError = error;
        }
        const auto secondError = apiErrorOf(second);

        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/refresh")), 1);
        const RecordedRequest renewal =
            m_backend->requests("POST", QStringLiteral("/api/v1/auth/refresh")).at(0);
        QCOMPARE(renewal.json().toObject(), (QJsonObject{{"refresh_token", "ref-A"}}));

        QStringList gets;
        for (const RecordedRequest &r : m_backend->requests()) {
            if (r.method == "GET")
                gets.append(r.path.section(u'/', -1) + u' ' + QString::fromUtf8(r.header("Authorization")));
        }
        if (renewed) {
            QVERIFY(!firstError);
            QVERIFY(!secondError);
            QCOMPARE(firstBody->toObject().value("path").toString(), QStringLiteral("/api/v1/one"));
            QCOMPARE(gets.mid(2), (QStringList{"one Bearer tok-new", "two Bearer tok-new"}));
            QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_auth_token")),
                     QStringLiteral("tok-new"));
            QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_refresh_token")),
                     QStringLiteral("ref-new"));
        } else {
            QVERIFY(firstError && secondError);
            QCOMPARE(firstError->statusCode().value_or(0), 401);
            QCOMPARE(secondError->statusCode().value_or(0), 401);
            QCOMPARE(firstError->message(), QStringLiteral("expired"));
            QCOMPARE(gets.size(), 2); // nothing re-sent
            QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_auth_token")), QStringLiteral("tok-A"));
            QCOMPARE(m_secure->values.value(QStringLiteral("kavandor_refresh_token")),
                     QStringLiteral("ref-A"));
            QVERIFY(!client().authInterceptor()->isRefreshing());

            // The next 401 starts a new renewal.
            auto again = client().call(ApiRequest::get(QStringLiteral("/api/v1/one")));
            QVERIFY(apiErrorOf(again));
            QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/refresh")), 2);
        }
    }

    void unauthorizedWithoutRenewal_data()
    {
        QTest::addColumn<QString>("refreshToken"); // "<none>": not held
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("renewals");
        QTest::newRow("no refresh token") << "<none>"
                                          << "/api/v1/one" << 0;
        QTest::newRow("401 on the renewal itself") << "ref-A"
                                                   << "/api/v1/auth/refresh" << 1;
    }

    void unauthorizedWithoutRenewal()
    {
        QFETCH(QString, refreshToken);
        QFETCH(QString, path);
        QFETCH(int, renewals);
        m_backend->setFallback(
            [](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}, 401); });
        start(false, QStringLiteral("dev-1"), QStringLiteral("tok-A"),
              refreshToken == u"<none>" ? std::nullopt : std::optional<QString>(refreshToken));

        auto task = client().call(ApiRequest::post(path, QJsonObject{}));
        const auto error = apiErrorOf(task);
        QVERIFY(error);
        QCOMPARE(error->statusCode().value_or(0), 401);
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/auth/refresh")), renewals);
        QCOMPARE(m_backend->requests().size(), 1);
    }

    void retriesTransientFailures_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("expectedStatus"); // 0: success
        QTest::addColumn<QList<qint64>>("waits");

        QTest::newRow("503 three times, then 200")
            << QList<int>{503, 503, 503, 200} << 0 << QList<qint64>{1000, 2000, 4000};
        QTest::newRow("503 four times")
            << QList<int>{503, 503, 503, 503, 200} << 503 << QList<qint64>{1000, 2000, 4000};
        QTest::newRow("404 is not retried") << QList<int>{404, 200} << 404 << QList<qint64>{};
        QTest::newRow("429 is retried") << QList<int>{429, 200} << 0 << QList<qint64>{1000};
        QTest::newRow("500 then 502 then 200") << QList<int>{500, 502, 200} << 0 << QList<qint64>{1000, 2000};
        QTest::newRow("400 is not retried") << QList<int>{400, 200} << 400 << QList<qint64>{};
    }

    void retriesTransientFailures()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(int, expectedStatus);
        QFETCH(QList<qint64>, waits);

        QList<FakeResponse> answers;
        for (int status : statuses)
            answers.append(FakeResponse::json(QJsonObject{{"status", status}}, status));
        m_backend->onSequence("POST", QStringLiteral("/api/v1/url/check"), answers);
        start();

        auto task = client().call(ApiRequest::post(QStringLiteral("/api/v1/url/check"), QJsonObject{}));
        const auto error = apiErrorOf(task);
        QCOMPARE(m_sleeps, waits);
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/url/check")), waits.size() + 1);
        if (expectedStatus == 0) {
            QVERIFY(!error);
        } else {
            QVERIFY(error);
            QCOMPARE(error->statusCode().value_or(0), expectedStatus);
        }
    }

    // The backend reads the request, then drops the connection without an answer. The network
    // layer would send the request again on a new connection by itself; a request that is not safe
    // to repeat reaches the backend once per attempt of the retry rule, and no more.
    void droppedConnectionReachesBackendOncePerAttempt_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<bool>("withBody");
        QTest::newRow("POST with a body") << QByteArray("POST") << true;
        QTest::newRow("POST without a body") << QByteArray("POST") << false;
        QTest::newRow("PATCH") << QByteArray("PATCH") << true;
        QTest::newRow("DELETE") << QByteArray("DELETE") << false;
    }
    void droppedConnectionReachesBackendOncePerAttempt()
    {
        QFETCH(QByteArray, method);
        QFETCH(bool, withBody);
        const QString path = QStringLiteral("/api/v1/devices/dev-1/wipe");
        m_backend->on(method, path, FakeResponse::drop());
        start();

        ApiRequest request = ApiRequest::post(path);
        request.method = method;
        if (withBody)
            request.body = QJsonObject{{"confirm", true}};
        auto task = client().call(std::move(request));
        const auto error = apiErrorOf(task);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::ConnectionError);
        QTest::qWait(50); // a late copy would arrive now
        QCOMPARE(m_backend->count(method, path), 4);
        QCOMPARE(m_sleeps, (QList<qint64>{1000, 2000, 4000}));
    }

    // A redirect that keeps the method sends the body once more, to the new place.
    void unsafeRequestFollowsRedirectWithItsBody()
    {
        FakeResponse redirect = FakeResponse::empty(307);
        redirect.headers.append({QByteArray("Location"), m_backend->baseUrl().toEncoded() + "/api/v1/moved"});
        m_backend->on("POST", QStringLiteral("/api/v1/old"), redirect);
        m_backend->on("POST", QStringLiteral("/api/v1/moved"),
                      FakeResponse::json(QJsonObject{{"moved", true}}));
        start();
        auto task = client().call(ApiRequest::post(QStringLiteral("/api/v1/old"), QJsonObject{{"n", 1}}));
        QVERIFY(!apiErrorOf(task));
        QCOMPARE(m_backend->count("POST", QStringLiteral("/api/v1/old")), 1);
        const auto moved = m_backend->requests("POST", QStringLiteral("/api/v1/moved"));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first().json(), QJsonValue(QJsonObject{{"n", 1}}));
    }

    // An answer over the size limit ends as soon as the limit is passed, announced or not, with an
    // error of its own that is not retried.
    void oversizedAnswerIsRefused_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with a length") << true;
        QTest::newRow("chunked") << false;
    }
    void oversizedAnswerIsRefused()
    {
        QFETCH(bool, announced);
        const QString path = QStringLiteral("/api/v1/taxii/collections");
        QByteArray body = "[\"" + QByteArray(ApiHttpClient::MaxResponseBytes, 'x') + "\"]";
        FakeResponse answer = FakeResponse::json(QJsonArray{});
        answer.body = body;
        if (!announced)
            answer.headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
        m_backend->on("GET", path, answer);
        start();

        auto task = client().call(ApiRequest::get(path));
        const auto error = apiErrorOf(task);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::ResponseTooLarge);
        QCOMPARE(error->message(), QStringLiteral("The server's answer is larger than 32 MiB."));
        QVERIFY(m_sleeps.isEmpty());
        QCOMPARE(m_backend->count("GET", path), 1);
    }

    void retryWaitsRunOnTheClock()
    {
        m_sleepOnClock = true;
        m_backend->onSequence("GET", QStringLiteral("/api/v1/health"),
                              {FakeResponse::empty(503), FakeResponse::empty(503), FakeResponse::empty(503),
                               FakeResponse::json(QJsonObject{{"status", "ok"}})});
        start();
        auto task = client().fetch(ApiRequest::get(QStringLiteral("/api/v1/health")));
        const QList<std::chrono::milliseconds> waits{1000ms, 2000ms, 4000ms};
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QTRY_VERIFY(m_sleeping);
            QCOMPARE(m_backend->requests().size(), attempt);
            m_clock->advance(waits.at(attempt - 1) - 1ms);
            QTest::qWait(20);
            QCOMPARE(m_backend->requests().size(), attempt); // not a millisecond early
            m_clock->advance(1ms);
            QVERIFY(m_backend->waitForRequests(attempt + 1));
        }
        QCOMPARE(await(task).statusCode, 200);
    }

    void redirectsStayWithinTheBackend_data()
    {
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("same origin is followed") << true;
        QTest::newRow("another origin is refused") << false;
    }

    void redirectsStayWithinTheBackend()
    {
        QFETCH(bool, sameOrigin);
        FakeBackend elsewhere;
        QVERIFY(elsewhere.isListening());
        elsewhere.setFallback([](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
        // "localhost" is another origin than the backend's "127.0.0.1".
        const QString target =
            sameOrigin ? m_backend->baseUrl().toString() + QStringLiteral("/api/v1/moved")
                       : QStringLiteral("http://localhost:%1/api/v1/moved").arg(elsewhere.baseUrl().port());
        FakeResponse redirect = FakeResponse::empty(302);
        redirect.headers.append({"Location", target.toUtf8()});
        m_backend->on("GET", QStringLiteral("/api/v1/old"), redirect);
        m_backend->on("GET", QStringLiteral("/api/v1/moved"),
                      FakeResponse::json(QJsonObject{{"moved", true}}));
        start();

        auto task = client().call(ApiRequest::get(QStringLiteral("/api/v1/old")));
        const auto error = apiErrorOf(task);
        QCOMPARE(error.has_value(), !sameOrigin);
        if (sameOrigin) {
            QCOMPARE(m_backend->requests().last().path, QStringLiteral("/api/v1/moved"));
            QCOMPARE(m_backend->requests().last().header("Authorization"), QByteArray("Bearer tok-A"));
        } else {
            QTest::qWait(50);
            QCOMPARE(elsewhere.requests().size(), 0); // the token never left the backend
            QVERIFY(m_sleeps.isEmpty());              // and the refusal is not retried
        }
    }

    void failuresReachCallersAsApiError()
    {
        // A port nothing listens on.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        m_prefs->setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        await(client().init(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
        auto refused = client().call(ApiRequest::get(QStringLiteral("/api/v1/stats")));
        auto error = apiErrorOf(refused);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), QStringLiteral("CONNECTION_ERROR"));
        QVERIFY(!error->statusCode());
        QCOMPARE(m_sleeps, (QList<qint64>{1000, 2000, 4000}));
        QCOMPARE(await(client().testConnection()), false);

        // The generic operations pass the client's own failure on.
        KavandorApiClient::resetInstance();
        client().setRetrySleep([](std::chrono::milliseconds) -> QCoro::Task<> { co_return; });
        m_backend->on("GET", QStringLiteral("/api/v1/gateway"), FakeResponse::text("upstream down", 502));
        start();
        auto text = client().call(ApiRequest::get(QStringLiteral("/api/v1/gateway")));
        error = apiErrorOf(text);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), QStringLiteral("UNKNOWN"));
        QCOMPARE(error->statusCode().value_or(0), 502);
        QVERIFY_THROWS_EXCEPTION(HttpFailure, await(client().get(QStringLiteral("/api/v1/gateway"))));
    }

    void timedOutRequestIsRetriedThenReported()
    {
        m_backend->on("GET", QStringLiteral("/api/v1/slow"), FakeResponse::json(QJsonObject{}).after(60s));
        start();
        auto task = client().call(ApiRequest::get(QStringLiteral("/api/v1/slow")));
        for (int attempt = 1; attempt <= 4; ++attempt) {
            QVERIFY(m_backend->waitForRequests(attempt));
            QTest::qWait(10);
            m_clock->advance(30s);
        }
        const auto error = apiErrorOf(task);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), QStringLiteral("TIMEOUT"));
        QCOMPARE(
            error->toString(),
            QStringLiteral("ApiError(null): Connection timed out. Please check your internet connection."));
    }

    // A server that sends its answer a byte at a time: the configured receive time-out bounds the
    // whole answer, however steadily the bytes come; an answer that is slow but complete within it
    // is kept.
    void trickledAnswerMeetsItsDeadline_data()
    {
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("completes");
        QTest::newRow("trickle past the deadline") << 100 << false;
        QTest::newRow("slow but within the deadline") << 5 << true;
    }
    void trickledAnswerMeetsItsDeadline()
    {
        QFETCH(int, bodyBytes);
        QFETCH(bool, completes);
        constexpr auto deadline = 2000ms;
        constexpr auto perByte = 250ms;
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QPointer<QTcpSocket> peer;
        QByteArray received;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            peer = server.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, this, [&] { received += peer->readAll(); });
        });

        HttpClientOptions options;
        options.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        options.receiveTimeout = deadline;
        ApiHttpClient http(options);
        bool done = false;
        std::optional<HttpFailureKind> failure;
        std::chrono::milliseconds failedAfter{0};
        QByteArray body;
        const std::chrono::milliseconds started = m_clock->elapsed();
        auto run = [&]() -> QCoro::Task<> {
            try {
                const ApiResponse response = co_await http.fetch(ApiRequest::get(QStringLiteral("/slow")));
                body = response.rawBody;
            } catch (const HttpFailure &error) {
                failure = error.kind();
                failedAfter = m_clock->elapsed() - started;
            }
            done = true;
        };
        auto task = run();
        QTRY_VERIFY(received.contains("\r\n\r\n"));
        peer->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                    QByteArray::number(bodyBytes) + "\r\n\r\n");
        for (int sent = 0; sent < bodyBytes && !done && peer; ++sent) {
            peer->write("x");
            peer->flush();
            QTest::qWait(5); // the byte reaches the client before the clock moves on
            m_clock->advance(perByte);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(done);
        if (completes) {
            QVERIFY(!failure);
            QCOMPARE(body, QByteArray(bodyBytes, 'x'));
        } else {
            QCOMPARE(failure, std::optional(HttpFailureKind::ReceiveTimeout));
            QCOMPARE(failedAfter, deadline);
        }
    }

    void cacheLifetimes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("cacheTtl"); // -1: none given
        QTest::addColumn<int>("lifetime");
        QTest::newRow("stats") << "/api/v1/stats" << -1 << 300;
        QTest::newRow("enterprise stats") << "/api/v1/enterprise/stats" << -1 << 300;
        QTest::newRow("no rule matches") << "/api/v1/network/rogue-ap/trusted" << -1 << 300;
        QTest::newRow("indicators") << "/api/v1/indicators" << -1 << 3600;
        QTest::newRow("mitre") << "/api/v1/mitre/techniques" << -1 << 86400;
        QTest::newRow("cacheTtl 0") << "/api/v1/health" << 0 << 0;
        QTest::newRow("cacheTtl wins over the path") << "/api/v1/stats" << 3600 << 3600;
    }

    void cacheLifetimes()
    {
        QFETCH(QString, path);
        QFETCH(int, cacheTtl);
        QFETCH(int, lifetime);
        start();
        auto request = ApiRequest::get(path);
        if (cacheTtl >= 0)
            request.withCacheTtl(cacheTtl);

        QCOMPARE(fetch(request).statusMessage.contains(u"cached"), false);
        // Valid up to the end of its last whole second.
        m_clock->advance(std::chrono::seconds(lifetime) + 999ms);
        const ApiResponse cached = fetch(request);
        QCOMPARE(cached.statusCode, 200);
        QCOMPARE(cached.statusMessage, QStringLiteral("OK (cached)"));
        QCOMPARE(cached.body->toObject().value("ok").toBool(), true);
        QCOMPARE(m_backend->requests().size(), 1);

        m_clock->advance(1ms);
        QCOMPARE(fetch(request).statusMessage.contains(u"cached"), false);
        QCOMPARE(m_backend->requests().size(), 2);
    }

    void cacheEvictsTheOldestEntry()
    {
        start();
        for (int i = 0; i <= 100; ++i)
            fetch(ApiRequest::get(QStringLiteral("/api/v1/items"), {{"page", QString::number(i)}}));
        QCOMPARE(client().cacheInterceptor()->size(), 100);
        QVERIFY(client().cacheInterceptor()->contains(QStringLiteral("GET:/api/v1/items?page=100")));
        QVERIFY(!client().cacheInterceptor()->contains(QStringLiteral("GET:/api/v1/items?page=0")));

        m_backend->clearRequests();
        fetch(ApiRequest::get(QStringLiteral("/api/v1/items"), {{"page", "1"}}));
        QCOMPARE(m_backend->requests().size(), 0);
        fetch(ApiRequest::get(QStringLiteral("/api/v1/items"), {{"page", "0"}}));
        QCOMPARE(m_backend->requests().size(), 1);
        QCOMPARE(m_backend->requests().at(0).query, QStringLiteral("page=0"));
    }

    void cacheKeyKeepsParameterOrder()
    {
        QCOMPARE(CacheInterceptor::cacheKey(ApiRequest::get(QStringLiteral("/api/v1/stats"))),
                 QStringLiteral("GET:/api/v1/stats?"));
        QCOMPARE(CacheInterceptor::cacheKey(ApiRequest::get(QStringLiteral("/api/v1/indicators"),
                                                            {{"page", "1"}, {"limit", "100"}})),
                 QStringLiteral("GET:/api/v1/indicators?page=1&limit=100"));
    }

    void writeDropsCachedReadsOfItsResource_data()
    {
        QTest::addColumn<int>("writeStatus");
        QTest::addColumn<QStringList>("refetched");
        const QStringList all{"/api/v1/webhooks", "/api/v1/webhooks/5", "/api/v1/webhooks/5/deliveries",
                              "/api/v1/webhooks/6", "/api/v1/stats"};
        QTest::newRow("successful delete")
            << 200 << QStringList{"/api/v1/webhooks", "/api/v1/webhooks/5", "/api/v1/webhooks/5/deliveries"};
        QTest::newRow("failed delete") << 404 << QStringList{};
    }

    void writeDropsCachedReadsOfItsResource()
    {
        QFETCH(int, writeStatus);
        QFETCH(QStringList, refetched);
        const QStringList paths{"/api/v1/webhooks", "/api/v1/webhooks/5", "/api/v1/webhooks/5/deliveries",
                                "/api/v1/webhooks/6", "/api/v1/stats"};
        m_backend->on("DELETE", QStringLiteral("/api/v1/webhooks/5"),
                      FakeResponse::json(QJsonObject{}, writeStatus));
        start();
        for (const QString &path : paths)
            fetch(ApiRequest::get(path));

        auto write = client().call(ApiRequest::del(ApiEndpoints::webhookDelete(QStringLiteral("5"))));
        QCOMPARE(apiErrorOf(write).has_value(), writeStatus != 200);

        m_backend->clearRequests();
        for (const QString &path : paths)
            fetch(ApiRequest::get(path));
        QStringList sent;
        for (const RecordedRequest &r : m_backend->requests())
            sent.append(r.path);
        QCOMPARE(sent, refetched);
    }

    void newAccessTokenClearsTheCache()
    {
        start();
        fetch(ApiRequest::get(QStringLiteral("/api/v1/stats")));
        fetch(ApiRequest::get(QStringLiteral("/api/v1/stats")));
        QCOMPARE(m_backend->requests().size(), 1);

        await(client().authInterceptor()->saveTokens(QStringLiteral("tok-A"), std::nullopt));
        fetch(ApiRequest::get(QStringLiteral("/api/v1/stats")));
        QCOMPARE(m_backend->requests().size(), 1); // same token: kept

        await(client().authInterceptor()->saveTokens(QStringLiteral("tok-B"), std::nullopt));
        fetch(ApiRequest::get(QStringLiteral("/api/v1/stats")));
        QCOMPARE(m_backend->requests().size(), 2);
        QCOMPARE(m_backend->requests().last().header("Authorization"), QByteArray("Bearer tok-B"));
    }

    void testConnection_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("expected");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << false;
        QTest::newRow("404") << 404 << false;
    }

    void testConnection()
    {
        QFETCH(int, status);
        QFETCH(bool, expected);
        m_backend->on("GET", QStringLiteral("/api/v1/health"),
                      status == 204 ? FakeResponse::empty(204) : FakeResponse::json(QJsonObject{}, status));
        start();
        QCOMPARE(await(client().testConnection()), expected);
        QCOMPARE(await(client().testConnection()), expected);
        QCOMPARE(m_backend->count("GET", QStringLiteral("/api/v1/health")), 2); // never from the cache
    }

    void logMasksSecretsAndFramesBlocks()
    {
        QStringList lines;
        g_logLines = &lines;
        const QtMessageHandler previous = qInstallMessageHandler(captureApiLog);
        auto restore = qScopeGuard([&] {
            qInstallMessageHandler(previous);
            g_logLines = nullptr;
        });

        m_backend->onSequence(
            "GET", QStringLiteral("/api/v1/profile"),
            {FakeResponse::json(QJsonObject{}, 401),
             FakeResponse::json(QJsonObject{{"api_key", "key-SECRET"},
                                            {"nested", QJsonObject{{"password", "pw-SECRET"}}}})});
        m_backend->on("POST", QStringLiteral("/api/v1/auth/refresh"),
                      FakeResponse::json(
                          QJsonObject{{"token", "tok-SECRET-NEW"}, {"refresh_token", "ref-SECRET-NEW"}}));
        start(true, QStringLiteral("dev-1"), QStringLiteral("tok-SECRET-OLD"),
              QStringLiteral("ref-SECRET-OLD"));
        await(client().get(QStringLiteral("/api/v1/profile")));
        const QString longNote(600, u'n');
        await(client().post(QStringLiteral("/api/v1/notes"),
                            QJsonObject{{"access_token", "at-SECRET"}, {"note", longNote}}));
        // What people wrote and to whom stays out of the log as well.
        await(client().post(QStringLiteral("/api/v1/notes"), QJsonObject{{"body", "text-SECRET"},
                                                                         {"content", "pasted-SECRET"},
                                                                         {"sender", "+1555-SECRET"},
                                                                         {"email", "ceo-SECRET@corp.test"}}));

        QVERIFY(!lines.isEmpty());
        for (const QString &line : std::as_const(lines))
            QVERIFY2(!line.contains(u"SECRET"), qPrintable(line));

        const QString top = QStringLiteral("┌") + QString(62, QChar(0x2500));
        const QString bottom = QStringLiteral("└") + QString(62, QChar(0x2500));
        QCOMPARE(lines.first(), top);
        QCOMPARE(lines.last(), bottom);
        QCOMPARE(lines.count(top), lines.count(bottom));

        // The replay after the renewal carries the header, masked.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l.startsWith(u"│ Headers: ") && l.contains(u"Authorization: ***");
        }));
        QVERIFY(lines.contains(QStringLiteral("│ Duration: 0ms")));
        QVERIFY(lines.contains(QStringLiteral("│ Status: 401")));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l.startsWith(u"│ ERROR: badResponse http://127.0.0.1:") && l.endsWith(u"/api/v1/profile");
        }));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l.startsWith(u"│ Body: ") && l.contains(u"\"api_key\":\"***\"") &&
                   l.contains(u"\"password\":\"***\"");
        }));
        const auto postBody = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) {
            return l.startsWith(u"│ Body: {\"access_token\"");
        });
        QVERIFY(postBody != lines.cend());
        QCOMPARE(postBody->size(), QStringLiteral("│ Body: ").size() + 500 + 3);
        QVERIFY(postBody->endsWith(u"nnn..."));
    }
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
