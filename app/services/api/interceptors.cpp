#include "services/api/interceptors.h"

#include "core/async.h"
#include "core/client_identity.h"
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_endpoints.h"
#include "services/api/api_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>

namespace kav::app {

// ---------------------------------------------------------------------------------------------
// Logging

namespace {

const QString frameTop = QStringLiteral("┌") + QString(62, QChar(0x2500));
const QString frameBottom = QStringLiteral("└") + QString(62, QChar(0x2500));

void logBlock(const QStringList &lines)
{
    qCDebug(lcKavandorApi).noquote() << frameTop;
    for (const QString &line : lines)
        qCDebug(lcKavandorApi).noquote() << line;
    qCDebug(lcKavandorApi).noquote() << frameBottom;
}

bool isSecretKey(const QString &key)
{
    // Secrets, and what people wrote or whom they wrote to: message texts, senders, e-mail addresses.
    static const QStringList secrets{QStringLiteral("token"),         QStringLiteral("access_token"),
                                     QStringLiteral("refresh_token"), QStringLiteral("api_key"),
                                     QStringLiteral("password"),      QStringLiteral("body"),
                                     QStringLiteral("content"),       QStringLiteral("sender"),
                                     QStringLiteral("email"),         QStringLiteral("sender_email")};
    return secrets.contains(key);
}

QString addressOf(const ApiRequest &request)
{
    return request.url.toString(QUrl::RemoveUserInfo);
}

} // namespace

QString LoggingInterceptor::truncate(const QString &text)
{
    if (text.size() <= 500)
        return text;
    return text.left(500) + QStringLiteral("...");
}

QString LoggingInterceptor::sanitizeHeaders(const HeaderList &headers)
{
    QStringList parts;
    for (const auto &[name, value] : headers) {
        const bool secret = name.compare("Authorization", Qt::CaseInsensitive) == 0;
        parts.append(QString::fromLatin1(name) + QStringLiteral(": ") +
                     (secret ? QStringLiteral("***") : QString::fromUtf8(value)));
    }
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

QJsonValue LoggingInterceptor::maskSecrets(const QJsonValue &value)
{
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (isSecretKey(it.key()))
                it.value() = QStringLiteral("***");
            else if (it.value().isObject() || it.value().isArray())
                it.value() = maskSecrets(it.value());
        }
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = maskSecrets(*it);
        return array;
    }
    return value;
}

QString LoggingInterceptor::bodyText(const QJsonValue &body)
{
    QJsonValue value = body;
    if (body.isString()) {
        // A text answer may still carry JSON (a wrong content type): mask it as well.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(body.toString().toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return body.toString();
        value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    }
    const QJsonValue masked = maskSecrets(value);
    if (masked.isObject())
        return QString::fromUtf8(QJsonDocument(masked.toObject()).toJson(QJsonDocument::Compact));
    if (masked.isArray())
        return QString::fromUtf8(QJsonDocument(masked.toArray()).toJson(QJsonDocument::Compact));
    if (masked.isBool())
        return masked.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (masked.isDouble())
        return QString::number(masked.toDouble());
    return QStringLiteral("null");
}

QCoro::Task<std::optional<ApiResponse>> LoggingInterceptor::onRequest(ApiRequest &request)
{
    QStringList lines{QStringLiteral("│ REQUEST: ") + QString::fromLatin1(request.method) + u' ' +
                          addressOf(request),
                      QStringLiteral("│ Headers: ") + sanitizeHeaders(request.headers)};
    if (request.body)
        lines.append(QStringLiteral("│ Body: ") + truncate(bodyText(*request.body)));
    logBlock(lines);
    co_return std::nullopt;
}

QCoro::Task<> LoggingInterceptor::onResponse(ApiResponse &response)
{
    qint64 duration = 0;
    const QVariant start = response.request.extra.value(QString::fromLatin1(RequestExtra::StartTime));
    if (start.canConvert<QDateTime>() && start.toDateTime().isValid())
        duration = start.toDateTime().msecsTo(Clock::instance().now());
    QStringList lines{QStringLiteral("│ RESPONSE: ") + QString::number(response.statusCode) + u' ' +
                          addressOf(response.request),
                      QStringLiteral("│ Duration: ") + QString::number(duration) + QStringLiteral("ms")};
    if (response.body)
        lines.append(QStringLiteral("│ Body: ") + truncate(bodyText(*response.body)));
    logBlock(lines);
    co_return;
}

QCoro::Task<std::optional<ApiResponse>> LoggingInterceptor::onError(HttpFailure &failure)
{
    const auto &response = failure.response();
    logBlock({QStringLiteral("│ ERROR: ") + httpFailureKindName(failure.kind()) + u' ' +
                  addressOf(failure.request()),
              QStringLiteral("│ Status: ") +
                  (response ? QString::number(response->statusCode) : QStringLiteral("null")),
              QStringLiteral("│ Message: ") +
                  (failure.message().isNull() ? QStringLiteral("null") : failure.message())});
    co_return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Identity and token renewal

AuthInterceptor::AuthInterceptor(ApiHttpClient &client) : m_client(client) {}

void AuthInterceptor::init()
{
    // The device id first and apart: a keyring that cannot be read must not make a registered
    // device look unregistered (and register again at every start).
    m_deviceId = PreferenceStore::instance().getString(DeviceIdKey);
    m_loadingTokens = true;
    startDetached(loadTokens(m_alive), "AuthInterceptor: loading the stored tokens");
}

QCoro::Task<> AuthInterceptor::loadTokens(std::weak_ptr<bool> alive)
{
    const int saves = m_tokenSaves;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    try {
        SecureStorage &storage = SecureStorage::instance();
        accessToken = co_await storage.read(AccessTokenKey);
        if (alive.expired())
            co_return;
        refreshToken = co_await storage.read(RefreshTokenKey);
    } catch (const std::exception &error) {
        qCWarning(lcKavandorApi) << "KavandorApiClient: could not load the stored tokens:" << error.what();
    } catch (...) {
        qCWarning(lcKavandorApi) << "KavandorApiClient: could not load the stored tokens";
    }
    if (alive.expired())
        co_return;
    if (m_tokenSaves == saves) {
        m_accessToken = accessToken;
        m_refreshToken = refreshToken;
    }
    m_loadingTokens = false;
    m_tokenWaiters.wake(true);
}

QCoro::Task<> AuthInterceptor::saveTokens(const QString &accessToken, std::optional<QString> refreshToken)
{
    SecureStorage &storage = SecureStorage::instance();
    co_await storage.write(AccessTokenKey, accessToken);
    if (refreshToken)
        co_await storage.write(RefreshTokenKey, *refreshToken);

    ++m_tokenSaves;
    const bool changed = m_accessToken != accessToken;
    m_accessToken = accessToken;
    if (refreshToken)
        m_refreshToken = refreshToken;
    if (changed && m_tokenChanged)
        m_tokenChanged();
}

void AuthInterceptor::setDeviceId(const QString &deviceId)
{
    m_deviceId = deviceId;
    PreferenceStore::instance().setString(DeviceIdKey, deviceId);
}

void AuthInterceptor::endRegistration()
{
    m_registering = false;
    m_registrationWaiters.wake(true);
}

QCoro::Task<> AuthInterceptor::registrationSettled()
{
    if (m_registering)
        co_await m_registrationWaiters.wait();
}

QCoro::Task<std::optional<ApiResponse>> AuthInterceptor::onRequest(ApiRequest &request)
{
    if (m_loadingTokens)
        co_await m_tokenWaiters.wait();
    if (m_registering && !request.extra.value(QString::fromLatin1(RequestExtra::NoRegistrationWait)).toBool())
        co_await m_registrationWaiters.wait();
    if (m_accessToken)
        request.setHeader("Authorization", "Bearer " + m_accessToken->toUtf8());
    if (m_deviceId)
        request.setHeader("X-Device-ID", m_deviceId->toUtf8());
    request.setHeader("X-Client-Version", kAppVersion);
    request.setHeader("X-Platform", kBackendPlatform);
    co_return std::nullopt;
}

QCoro::Task<std::optional<ApiResponse>> AuthInterceptor::replay(const ApiRequest &request)
{
    ApiRequest again = request;
    again.setHeader("Authorization", "Bearer " + m_accessToken.value_or(QString()).toUtf8());
    again.extra.insert(QString::fromLatin1(RequestExtra::AuthReplay), true);
    try {
        co_return co_await m_client.fetch(std::move(again));
    } catch (const HttpFailure &) {
        // The caller receives its own first 401.
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<ApiResponse>> AuthInterceptor::onError(HttpFailure &failure)
{
    const auto &response = failure.response();
    const ApiRequest &request = failure.request();
    if (!response || response->statusCode != 401 || !m_refreshToken || m_refreshToken->isEmpty() ||
        request.path.endsWith(ApiEndpoints::authRefresh) ||
        request.extra.value(QString::fromLatin1(RequestExtra::AuthReplay)).toBool()) {
        co_return std::nullopt;
    }

    if (m_refreshing) {
        // Another request is renewing the token: wait for its outcome.
        const bool renewed = co_await m_parked.wait();
        if (!renewed)
            co_return std::nullopt;
        co_return co_await replay(request);
    }

    m_refreshing = true;
    std::optional<ApiResponse> result;
    std::exception_ptr error;
    bool renewed = false;
    try {
        renewed = (co_await refreshAccessToken()).has_value();
        if (renewed)
            result = co_await replay(request);
    } catch (...) {
        error = std::current_exception();
    }
    m_refreshing = false;
    m_parked.wake(renewed);
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

QCoro::Task<std::optional<QString>> AuthInterceptor::refreshAccessToken()
{
    try {
        const QJsonObject body{{QStringLiteral("refresh_token"), m_refreshToken.value_or(QString())}};
        ApiRequest renewal = ApiRequest::post(ApiEndpoints::authRefresh, body);
        // A renewal started by the registration's own 401 must not wait for the registration.
        renewal.extra.insert(QString::fromLatin1(RequestExtra::NoRegistrationWait), true);
        const ApiResponse response = co_await m_client.fetch(std::move(renewal));
        if (response.statusCode == 200 && response.body && response.body->isObject()) {
            const QJsonObject answer = response.body->toObject();
            const QJsonValue token = answer.value(QStringLiteral("token"));
            if (token.isString()) {
                const QJsonValue refresh = answer.value(QStringLiteral("refresh_token"));
                std::optional<QString> refreshToken;
                if (refresh.isString())
                    refreshToken = refresh.toString();
                co_await saveTokens(token.toString(), refreshToken);
                co_return token.toString();
            }
        }
    } catch (...) {
        // A failed request or a failed store: no new token.
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Retries

RetryInterceptor::RetryInterceptor(ApiHttpClient &client, int maxRetries, std::chrono::milliseconds baseDelay,
                                   Sleep sleep)
    : m_client(client), m_maxRetries(maxRetries), m_baseDelay(baseDelay), m_sleep(std::move(sleep))
{
    if (!m_sleep)
        m_sleep = [](std::chrono::milliseconds delay) { return Clock::instance().sleep(delay); };
}

bool RetryInterceptor::shouldRetry(const HttpFailure &failure)
{
    switch (failure.kind()) {
    case HttpFailureKind::ConnectionTimeout:
    case HttpFailureKind::SendTimeout:
    case HttpFailureKind::ReceiveTimeout:
    case HttpFailureKind::ConnectionError:
        return true;
    default:
        break;
    }
    if (!failure.response())
        return false;
    const int status = failure.response()->statusCode;
    return (status >= 500 && status <= 599) || status == 429;
}

QCoro::Task<std::optional<ApiResponse>> RetryInterceptor::onError(HttpFailure &failure)
{
    const QString countKey = QString::fromLatin1(RequestExtra::RetryCount);
    const int attempt = failure.request().extra.value(countKey, 0).toInt();
    if (!shouldRetry(failure) || attempt >= m_maxRetries)
        co_return std::nullopt;

    co_await m_sleep(m_baseDelay * (qint64(1) << attempt));
    ApiRequest again = failure.request();
    again.extra.insert(countKey, attempt + 1);
    try {
        co_return co_await m_client.fetch(std::move(again));
    } catch (const HttpFailure &latest) {
        failure = latest;
    } catch (...) {
        // Anything else: the failure that started this retry goes on.
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Response cache

bool CacheInterceptor::Entry::isExpired(const QDateTime &now) const
{
    return storedAt.secsTo(now) > ttlSeconds;
}

QString CacheInterceptor::cacheKey(const ApiRequest &request)
{
    QStringList items;
    for (const auto &[name, value] : request.query)
        items.append(name + u'=' + value);
    return QString::fromLatin1(request.method) + u':' + request.path + u'?' + items.join(u'&');
}

qint64 CacheInterceptor::ttlFor(const ApiRequest &request)
{
    const QVariant ttl = request.extra.value(QString::fromLatin1(RequestExtra::CacheTtl));
    const int type = ttl.typeId();
    if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::UInt ||
        type == QMetaType::ULongLong) {
        return ttl.toLongLong();
    }
    static const QList<QPair<QString, qint64>> rules{
        {QStringLiteral("/stats"), 300},       {QStringLiteral("/dashboard"), 300},
        {QStringLiteral("/indicators"), 3600}, {QStringLiteral("/rules"), 3600},
        {QStringLiteral("/mitre"), 86400},     {QStringLiteral("/trackers"), 86400},
    };
    for (const auto &[fragment, seconds] : rules) {
        if (request.path.contains(fragment))
            return seconds;
    }
    return 300;
}

bool CacheInterceptor::contains(const QString &key) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) { return e.key == key; });
}

QCoro::Task<std::optional<ApiResponse>> CacheInterceptor::onRequest(ApiRequest &request)
{
    if (request.method != "GET" ||
        request.extra.value(QString::fromLatin1(RequestExtra::ForceRefresh)).toBool())
        co_return std::nullopt;

    const QString key = cacheKey(request);
    const QDateTime now = Clock::instance().now();
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.key == key && !entry.isExpired(now)) {
            ApiResponse response;
            response.statusCode = 200;
            response.statusMessage = QStringLiteral("OK (cached)");
            response.body = entry.body;
            response.rawBody = entry.rawBody;
            response.request = request;
            co_return response;
        }
    }
    request.extra.insert(QString::fromLatin1(RequestExtra::StartTime), now);
    co_return std::nullopt;
}

QCoro::Task<> CacheInterceptor::onResponse(ApiResponse &response)
{
    const ApiRequest &request = response.request;
    if (response.statusCode < 200 || response.statusCode > 299)
        co_return;

    if (request.method != "GET") {
        static const QList<QByteArray> writes{"POST", "PUT", "PATCH", "DELETE"};
        if (writes.contains(request.method))
            invalidateResource(request.path);
        co_return;
    }

    if (m_entries.size() >= Capacity)
        evictOldest();
    Entry entry{cacheKey(request),       request.path,    response.body,
                Clock::instance().now(), ttlFor(request), response.rawBody};
    for (Entry &existing : m_entries) {
        if (existing.key == entry.key) {
            existing = std::move(entry);
            co_return;
        }
    }
    m_entries.append(std::move(entry));
}

void CacheInterceptor::evictOldest()
{
    if (m_entries.isEmpty())
        return;
    qsizetype oldest = 0;
    for (qsizetype i = 1; i < m_entries.size(); ++i) {
        if (m_entries.at(i).storedAt < m_entries.at(oldest).storedAt)
            oldest = i;
    }
    m_entries.removeAt(oldest);
}

void CacheInterceptor::clear()
{
    m_entries.clear();
}

namespace {
QString resourcePath(const QString &path)
{
    QString result = path.section(u'?', 0, 0);
    while (result.size() > 1 && result.endsWith(u'/'))
        result.chop(1);
    return result;
}
} // namespace

void CacheInterceptor::invalidateResource(const QString &path)
{
    const QString changed = resourcePath(path);
    if (changed.isEmpty())
        return;
    m_entries.removeIf([&](const Entry &entry) {
        const QString cached = resourcePath(entry.path);
        if (cached == changed || cached.startsWith(changed + u'/'))
            return true;
        // A collection above the changed resource, short of the API roots.
        const bool root =
            cached.isEmpty() || cached == u"/" || cached == ApiEndpoints::apiPrefix || cached == u"/taxii2";
        return !root && changed.startsWith(cached + u'/');
    });
}

} // namespace kav::app
