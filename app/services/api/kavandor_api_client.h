#pragma once
// The one client of the backend's REST interface: set-up, device registration, the generic
// operations and the helpers every typed endpoint method is built from.
//
// Typed endpoint methods follow one convention:
//   1. argument checks first, throwing ApiError "INVALID_ARGUMENT" (ApiEndpoints does this for
//      path parameters);
//   2. the path from a literal or an ApiEndpoints builder; device-scoped paths take
//      requiredDeviceId() before anything is sent;
//   3. query parameters in the method's order, only those the caller gave;
//   4. a JSON body where the method has one;
//   5. a fixed cache lifetime through ApiRequest::withCacheTtl;
//   6. the answer read by readObject / readObjectOrEmpty / asList / readRequiredList;
//   7. every HTTP-client failure rethrown as ApiError (call() does this).
// For example:
//   QCoro::Task<QJsonObject> KavandorApiClient::getEnterpriseStats()
//   {
//       const auto body = co_await call(ApiRequest::get("/api/v1/enterprise/stats").withCacheTtl(300));
//       co_return readObject(body);
//   }
#include "services/api/api_config.h"
#include "services/api/api_endpoints.h"
#include "services/api/api_error.h"
#include "services/api/device_info.h"
#include "services/api/endpoints/analytics_endpoints.h"
#include "services/api/endpoints/dashboard_endpoints.h"
#include "services/api/endpoints/desktop_endpoints.h"
#include "services/api/endpoints/device_endpoints.h"
#include "services/api/endpoints/enterprise_endpoints.h"
#include "services/api/endpoints/exposure_endpoints.h"
#include "services/api/endpoints/intelligence_endpoints.h"
#include "services/api/endpoints/links_endpoints.h"
#include "services/api/endpoints/messages_endpoints.h"
#include "services/api/endpoints/network_endpoints.h"
#include "services/api/interceptors.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>
#include <memory>

namespace kav::app {

class KavandorApiClient : public DashboardEndpoints,
                          public IntelligenceEndpoints,
                          public AnalyticsEndpoints,
                          public MessageEndpoints,
                          public LinkEndpoints,
                          public ExposureEndpoints,
                          public NetworkEndpoints,
                          public DeviceEndpoints,
                          public DesktopEndpoints,
                          public EnterpriseEndpoints {
public:
    // The process-wide client, created on first use with nothing set up (no I/O).
    static KavandorApiClient &instance();
    // Destroys the process-wide client; the next instance() creates a fresh one. For tests.
    static void resetInstance();

    KavandorApiClient();
    ~KavandorApiClient();
    KavandorApiClient(const KavandorApiClient &) = delete;
    KavandorApiClient &operator=(const KavandorApiClient &) = delete;

    // One-time set-up; later calls return at once (a call made while the first one runs waits for
    // it). An absent baseUrl means ApiConfig::baseUrl. A base URL that acceptedBackendUrl() refuses
    // is replaced by the built-in one. Only local work is awaited (the stored identity, the
    // interceptors): when no device id is stored the registration starts in the background, and
    // requests made meanwhile wait for it. Never throws: registration failures are swallowed.
    QCoro::Task<> init(std::optional<QString> baseUrl = std::nullopt, bool enableLogging = false);
    // Returns when no start-up registration is running (at once before init).
    QCoro::Task<> registrationSettled();
    bool isInitialized() const { return m_initialized; }
    QString baseUrl() const;

    // Generic operations: the HTTP client's own failures (HttpFailure) reach the caller unmapped;
    // a body of another JSON type than T throws JsonTypeError. Before init they throw ApiError
    // "NOT_INITIALIZED".
    template<typename T = QJsonValue> QCoro::Task<T> get(QString path);
    template<typename T = QJsonValue> QCoro::Task<T> post(QString path, QJsonValue body);
    template<typename T = QJsonValue> QCoro::Task<T> del(QString path);

    // GET /api/v1/health (5 s send and receive time-outs, never from the cache): true on 200,
    // false on anything else; never throws.
    QCoro::Task<bool> testConnection();

    // ---- helpers of the typed endpoint methods

    // Sends `request` through the chain and returns the answer body (nullopt for none). Every
    // HTTP-client failure is rethrown as ApiError::fromClientError.
    QCoro::Task<std::optional<QJsonValue>> call(ApiRequest request);
    // The raw answer; HttpFailure passes unmapped. Throws ApiError "NOT_INITIALIZED" before init.
    QCoro::Task<ApiResponse> fetch(ApiRequest request);

    // The stored device id, or ApiError "NO_DEVICE_ID" when it is absent or empty.
    QString requiredDeviceId() const;
    // requiredDeviceId() once a running start-up registration has ended; device-scoped paths use it.
    QCoro::Task<QString> settledDeviceId();

    // Answer forms.
    static QJsonObject readObject(const std::optional<QJsonValue> &body);        // JsonTypeError
    static QJsonObject readObjectOrEmpty(const std::optional<QJsonValue> &body); // JsonTypeError
    static QJsonArray asList(const std::optional<QJsonValue> &body, const QString &key);
    // The array under `key`; ApiError "BAD_RESPONSE" with `message` when it is not an array,
    // JsonTypeError when there is no body or it is not an object.
    static QJsonArray readRequiredList(const std::optional<QJsonValue> &body, const QString &key,
                                       const QString &message);
    template<typename T> static T jsonAs(const std::optional<QJsonValue> &body);

    // The registration body of this machine.
    QJsonObject collectDeviceData() const;
    // Takes "device_id" and "api_key"/"refresh_token" of a registration answer.
    QCoro::Task<> storeRegistrationCredentials(const QJsonObject &answer);

    // Set-up parts, valid after init (nullptr before).
    AuthInterceptor *authInterceptor() const { return m_auth; }
    CacheInterceptor *cacheInterceptor() const { return m_cache; }

    // Test hooks; take effect at the next init.
    void setDeviceInfoProvider(std::function<DeviceInfo()> provider) { m_deviceInfo = std::move(provider); }
    void setRetrySleep(RetryInterceptor::Sleep sleep) { m_retrySleep = std::move(sleep); }

private:
    void ensureInitialized() const;
    QCoro::Task<> registerAtStartup(); // DeviceEndpoints::registerDevice is the explicit one
    QCoro::Task<> registerInBackground();

    std::unique_ptr<ApiHttpClient> m_http;
    AuthInterceptor *m_auth = nullptr;
    CacheInterceptor *m_cache = nullptr;
    bool m_initialized = false;
    bool m_initializing = false;
    WaitList<bool> m_initWaiters;
    std::function<DeviceInfo()> m_deviceInfo;
    RetryInterceptor::Sleep m_retrySleep;
};

// ---- template definitions

template<> QJsonValue KavandorApiClient::jsonAs<QJsonValue>(const std::optional<QJsonValue> &body);
template<>
std::optional<QJsonValue>
KavandorApiClient::jsonAs<std::optional<QJsonValue>>(const std::optional<QJsonValue> &body);
template<> QJsonObject KavandorApiClient::jsonAs<QJsonObject>(const std::optional<QJsonValue> &body);
template<> QJsonArray KavandorApiClient::jsonAs<QJsonArray>(const std::optional<QJsonValue> &body);
template<> QString KavandorApiClient::jsonAs<QString>(const std::optional<QJsonValue> &body);
template<> bool KavandorApiClient::jsonAs<bool>(const std::optional<QJsonValue> &body);
template<> double KavandorApiClient::jsonAs<double>(const std::optional<QJsonValue> &body);

template<typename T> QCoro::Task<T> KavandorApiClient::get(QString path)
{
    const ApiResponse response = co_await fetch(ApiRequest::get(path));
    co_return jsonAs<T>(response.body);
}

template<typename T> QCoro::Task<T> KavandorApiClient::post(QString path, QJsonValue body)
{
    const ApiResponse response = co_await fetch(ApiRequest::post(path, body));
    co_return jsonAs<T>(response.body);
}

template<typename T> QCoro::Task<T> KavandorApiClient::del(QString path)
{
    const ApiResponse response = co_await fetch(ApiRequest::del(path));
    co_return jsonAs<T>(response.body);
}

} // namespace kav::app
