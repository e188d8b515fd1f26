#include "services/api/kavandor_api_client.h"

#include "core/async.h"
#include "services/api/api_log.h"

namespace kav::app {

namespace {
std::unique_ptr<KavandorApiClient> &storage()
{
    static std::unique_ptr<KavandorApiClient> client;
    return client;
}

QString jsonTypeName(const std::optional<QJsonValue> &body)
{
    if (!body)
        return QStringLiteral("no body");
    switch (body->type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("no value");
}

[[noreturn]] void typeMismatch(const char *expected, const std::optional<QJsonValue> &body)
{
    throw JsonTypeError(QStringLiteral("Expected %1 in the answer, got %2")
                            .arg(QString::fromLatin1(expected), jsonTypeName(body)));
}
} // namespace

KavandorApiClient &KavandorApiClient::instance()
{
    auto &client = storage();
    if (!client)
        client = std::make_unique<KavandorApiClient>();
    return *client;
}

void KavandorApiClient::resetInstance()
{
    storage().reset();
}

KavandorApiClient::KavandorApiClient() = default;
KavandorApiClient::~KavandorApiClient() = default;

QString KavandorApiClient::baseUrl() const
{
    return m_http ? m_http->options().baseUrl : QString();
}

QCoro::Task<> KavandorApiClient::init(std::optional<QString> baseUrl, bool enableLogging)
{
    if (m_initialized)
        co_return;
    if (m_initializing) {
        co_await m_initWaiters.wait();
        co_return;
    }
    m_initializing = true;

    QString base = baseUrl.value_or(ApiConfig::baseUrl);
    if (base != ApiConfig::builtInBaseUrl()) {
        const auto accepted = acceptedBackendUrl(base);
        base = accepted ? *accepted : ApiConfig::builtInBaseUrl();
    }
    using std::chrono::milliseconds;
    HttpClientOptions options{base,
                              milliseconds(ApiConfig::connectTimeout),
                              milliseconds(ApiConfig::sendTimeout),
                              milliseconds(ApiConfig::receiveTimeout),
                              {{"Content-Type", "application/json"}, {"Accept", "application/json"}}};
    m_http = std::make_unique<ApiHttpClient>(std::move(options));

    auto auth = std::make_unique<AuthInterceptor>(*m_http);
    m_auth = auth.get();
    try {
        m_auth->init();
    } catch (const std::exception &error) {
        qCWarning(lcKavandorApi) << "KavandorApiClient: could not load the stored identity:" << error.what();
    } catch (...) {
        qCWarning(lcKavandorApi) << "KavandorApiClient: could not load the stored identity";
    }
    auto cache = std::make_unique<CacheInterceptor>();
    m_cache = cache.get();
    m_auth->setAccessTokenChanged([cachePtr = m_cache] { cachePtr->clear(); });

    if (enableLogging)
        m_http->addInterceptor(std::make_unique<LoggingInterceptor>());
    m_http->addInterceptor(std::move(auth));
    m_http->addInterceptor(
        std::make_unique<RetryInterceptor>(*m_http, 3, std::chrono::milliseconds(1000), m_retrySleep));
    m_http->addInterceptor(std::move(cache));

    m_initialized = true;
    m_initializing = false;
    // The registration (with its retries) goes on in the background: the first screen never waits
    // for the network. Requests made meanwhile wait for it at the identity hook.
    if (!m_auth->deviceId()) {
        m_auth->beginRegistration();
        startDetached(registerInBackground(), "KavandorApiClient: device registration");
    }
    m_initWaiters.wake(true);
}

QCoro::Task<> KavandorApiClient::registerInBackground()
{
    try {
        co_await registerAtStartup();
    } catch (const std::exception &error) {
        // The device stays unregistered until a later start.
        qCInfo(lcKavandorApi) << "KavandorApiClient: device registration failed:" << error.what();
    } catch (...) {
        qCInfo(lcKavandorApi) << "KavandorApiClient: device registration failed";
    }
    m_auth->endRegistration();
}

QCoro::Task<> KavandorApiClient::registrationSettled()
{
    if (m_auth)
        co_await m_auth->registrationSettled();
}

QCoro::Task<QString> KavandorApiClient::settledDeviceId()
{
    ensureInitialized();
    co_await m_auth->registrationSettled();
    co_return requiredDeviceId();
}

QJsonObject KavandorApiClient::collectDeviceData() const
{
    const DeviceInfo info = m_deviceInfo ? m_deviceInfo() : DeviceInfo::current();
    return info.toRegistrationBody();
}

QCoro::Task<> KavandorApiClient::registerAtStartup()
{
    const QJsonObject body = collectDeviceData();
    if (body.value(QStringLiteral("device_id")).toString().isEmpty())
        co_return;
    ApiRequest request = ApiRequest::post(ApiEndpoints::authDevice, body);
    request.extra.insert(QString::fromLatin1(RequestExtra::NoRegistrationWait), true);
    const ApiResponse response = co_await m_http->fetch(std::move(request));
    if ((response.statusCode == 200 || response.statusCode == 201) && response.body &&
        response.body->isObject())
        co_await storeRegistrationCredentials(response.body->toObject());
}

QCoro::Task<> KavandorApiClient::storeRegistrationCredentials(const QJsonObject &answer)
{
    if (!m_auth)
        throw ApiError(QStringLiteral("The backend client is not initialised."), std::nullopt,
                       ApiError::NotInitialized);
    const QJsonValue deviceId = answer.value(QStringLiteral("device_id"));
    if (deviceId.isString() && !deviceId.toString().isEmpty())
        m_auth->setDeviceId(deviceId.toString());
    const QJsonValue apiKey = answer.value(QStringLiteral("api_key"));
    if (apiKey.isString() && !apiKey.toString().isEmpty()) {
        const QJsonValue refresh = answer.value(QStringLiteral("refresh_token"));
        std::optional<QString> refreshToken;
        if (refresh.isString())
            refreshToken = refresh.toString();
        co_await m_auth->saveTokens(apiKey.toString(), refreshToken);
    }
}

void KavandorApiClient::ensureInitialized() const
{
    if (!m_initialized)
        throw ApiError(QStringLiteral("The backend client is not initialised."), std::nullopt,
                       ApiError::NotInitialized);
}

QCoro::Task<ApiResponse> KavandorApiClient::fetch(ApiRequest request)
{
    ensureInitialized();
    co_return co_await m_http->fetch(std::move(request));
}

QCoro::Task<std::optional<QJsonValue>> KavandorApiClient::call(ApiRequest request)
{
    ensureInitialized();
    try {
        const ApiResponse response = co_await m_http->fetch(std::move(request));
        co_return response.body;
    } catch (const HttpFailure &failure) {
        throw ApiError::fromClientError(failure);
    }
}

QCoro::Task<bool> KavandorApiClient::testConnection()
{
    if (!m_initialized)
        co_return false;
    ApiRequest request = ApiRequest::get(ApiEndpoints::health);
    request.sendTimeout = std::chrono::milliseconds(5000);
    request.receiveTimeout = std::chrono::milliseconds(5000);
    request.withForceRefresh();
    // The health check needs no identity: a registration in progress must not hold it past its
    // own time-outs.
    request.extra.insert(QString::fromLatin1(RequestExtra::NoRegistrationWait), true);
    bool ok = false;
    try {
        const ApiResponse response = co_await m_http->fetch(std::move(request));
        ok = response.statusCode == 200;
    } catch (...) {
        ok = false;
    }
    co_return ok;
}

QString KavandorApiClient::requiredDeviceId() const
{
    ensureInitialized();
    const auto &deviceId = m_auth->deviceId();
    if (!deviceId || deviceId->isEmpty()) {
        throw ApiError(
            QStringLiteral(
                "Device is not registered with the backend; device-scoped endpoints are unavailable."),
            std::nullopt, ApiError::NoDeviceId);
    }
    return *deviceId;
}

QJsonObject KavandorApiClient::readObject(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isObject())
        typeMismatch("an object", body);
    return body->toObject();
}

QJsonObject KavandorApiClient::readObjectOrEmpty(const std::optional<QJsonValue> &body)
{
    if (!body)
        return {};
    return readObject(body);
}

QJsonArray KavandorApiClient::asList(const std::optional<QJsonValue> &body, const QString &key)
{
    if (!body)
        return {};
    if (body->isArray())
        return body->toArray();
    if (body->isObject()) {
        const QJsonValue value = body->toObject().value(key);
        if (value.isArray())
            return value.toArray();
    }
    return {};
}

QJsonArray KavandorApiClient::readRequiredList(const std::optional<QJsonValue> &body, const QString &key,
                                               const QString &message)
{
    const QJsonValue value = readObject(body).value(key);
    if (!value.isArray())
        throw ApiError(message, std::nullopt, ApiError::BadResponse);
    return value.toArray();
}

template<> QJsonValue KavandorApiClient::jsonAs<QJsonValue>(const std::optional<QJsonValue> &body)
{
    return body.value_or(QJsonValue(QJsonValue::Null));
}

template<>
std::optional<QJsonValue>
KavandorApiClient::jsonAs<std::optional<QJsonValue>>(const std::optional<QJsonValue> &body)
{
    return body;
}

template<> QJsonObject KavandorApiClient::jsonAs<QJsonObject>(const std::optional<QJsonValue> &body)
{
    return readObject(body);
}

template<> QJsonArray KavandorApiClient::jsonAs<QJsonArray>(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isArray())
        typeMismatch("an array", body);
    return body->toArray();
}

template<> QString KavandorApiClient::jsonAs<QString>(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isString())
        typeMismatch("a string", body);
    return body->toString();
}

template<> bool KavandorApiClient::jsonAs<bool>(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isBool())
        typeMismatch("a boolean", body);
    return body->toBool();
}

template<> double KavandorApiClient::jsonAs<double>(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isDouble())
        typeMismatch("a number", body);
    return body->toDouble();
}

} // namespace kav::app
