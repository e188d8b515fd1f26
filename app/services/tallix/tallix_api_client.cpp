#include "services/tallix/tallix_api_client.h"

#include "models/api/json_reader.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/api_http_client.h"

#include <QJsonArray>
#include <QUrl>

namespace kav::app {

namespace {

TallixApiClient *installedClient = nullptr;

constexpr auto kSkipAuth = "skipAuth";
constexpr auto kAccountReplay = "accountReplay";
const QString kAuthTokenKey = QStringLiteral("auth_token");

// Whether a bearer token may travel to this base URL: https, or http on this machine.
bool mayCarryToken(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QCoro::Task<std::optional<QString>> storedToken()
{
    std::optional<QString> token = co_await SecureStorage::instance().read(kAuthTokenKey);
    if (token && token->isEmpty())
        token.reset();
    co_return token;
}

} // namespace

// The request step and the error step of the account client.
class TallixAuthStep final : public Interceptor {
public:
    explicit TallixAuthStep(TallixApiClient &owner) : m_owner(owner) {}

    QCoro::Task<std::optional<ApiResponse>> onRequest(ApiRequest &request) override
    {
        if (TallixApiClient::isPublicEndpoint(request.path) ||
            request.extra.value(QString::fromLatin1(kSkipAuth)).toBool())
            co_return std::nullopt;
        if (!mayCarryToken(request.url)) {
            request.headers.removeIf(
                [](const auto &header) { return header.first.toLower() == "authorization"; });
            co_return std::nullopt;
        }
        // A replay carries the token the refresh has just given.
        if (request.extra.value(QString::fromLatin1(kAccountReplay)).toBool() &&
            request.hasHeader("Authorization"))
            co_return std::nullopt;
        const std::optional<QString> token = co_await storedToken();
        if (token)
            request.setHeader("Authorization", "Bearer " + token->toUtf8());
        co_return std::nullopt;
    }

    QCoro::Task<std::optional<ApiResponse>> onError(HttpFailure &failure) override
    {
        const std::optional<ApiResponse> &response = failure.response();
        const ApiRequest request = failure.request();
        if (failure.kind() != HttpFailureKind::BadResponse || !response || response->statusCode != 401)
            co_return std::nullopt;
        if (request.path.contains(QLatin1String("/auth/")) ||
            request.extra.value(QString::fromLatin1(kAccountReplay)).toBool())
            co_return std::nullopt;

        bool refreshed = false;
        if (m_owner.tokenRefresher) {
            try {
                refreshed = co_await m_owner.tokenRefresher();
            } catch (...) {
                refreshed = false;
            }
        }
        if (!refreshed) {
            if (m_owner.isRefreshRejected && m_owner.isRefreshRejected()) {
                co_await sessionExpired();
                co_return std::nullopt;
            }
            failure = HttpFailure(HttpFailureKind::ConnectionError, request, std::nullopt,
                                  QStringLiteral("Network unreachable during token refresh"));
            co_return std::nullopt;
        }

        try {
            std::optional<QString> token =
                m_owner.cachedTokenReader ? m_owner.cachedTokenReader() : std::nullopt;
            if (!token)
                token = co_await storedToken();
            ApiRequest again = request;
            if (token && mayCarryToken(request.url))
                again.setHeader("Authorization", "Bearer " + token->toUtf8());
            again.extra.insert(QString::fromLatin1(kAccountReplay), true);
            std::optional<HttpFailure> replayFailure;
            try {
                co_return co_await m_owner.m_http->fetch(std::move(again));
            } catch (const HttpFailure &replayed) {
                replayFailure = replayed;
            }
            const std::optional<ApiResponse> &replayed = replayFailure->response();
            if (replayFailure->kind() == HttpFailureKind::BadResponse && replayed &&
                replayed->statusCode == 401) {
                co_await sessionExpired();
                co_return std::nullopt;
            }
            failure = *replayFailure;
            co_return std::nullopt;
        } catch (...) {
            // Anything else (reading the token, say): the first failure goes on.
        }
        co_return std::nullopt;
    }

private:
    QCoro::Task<> sessionExpired()
    {
        if (m_owner.onSessionExpired)
            co_await m_owner.onSessionExpired();
    }

    TallixApiClient &m_owner;
};

ApiException::ApiException(QString message) : m_message(std::move(message)), m_what(m_message.toUtf8()) {}

const QStringList &TallixApiClient::publicPrefixes()
{
    static const QStringList prefixes{
        QStringLiteral("/auth/login"),          QStringLiteral("/auth/register"),
        QStringLiteral("/auth/refresh"),        QStringLiteral("/auth/forgot-password"),
        QStringLiteral("/auth/reset-password"), QStringLiteral("/auth/magic-link"),
        QStringLiteral("/auth/oauth"),          QStringLiteral("/health")};
    return prefixes;
}

bool TallixApiClient::isPublicEndpoint(const QString &path)
{
    for (const QString &prefix : publicPrefixes())
        if (path.startsWith(prefix))
            return true;
    return false;
}

QString TallixApiClient::serverText(const std::optional<ApiResponse> &response)
{
    if (response && response->body && response->body->isObject()) {
        const QJsonObject body = response->body->toObject();
        for (const char *key : {"detail", "message", "title", "error"}) {
            const QJsonValue value = body.value(QLatin1String(key));
            if (value.isUndefined() || value.isNull())
                continue;
            if (value.isString())
                return value.toString();
            // A validation answer's list of problems: the first one's text.
            if (value.isArray()) {
                for (const QJsonValue &item : value.toArray())
                    if (item.isObject() && item.toObject().value(QLatin1String("msg")).isString())
                        return item.toObject().value(QLatin1String("msg")).toString();
            }
            break;
        }
    }
    return QStringLiteral("Request failed");
}

std::exception_ptr TallixApiClient::mapFailure(const HttpFailure &failure)
{
    switch (failure.kind()) {
    case HttpFailureKind::ConnectionTimeout:
    case HttpFailureKind::SendTimeout:
    case HttpFailureKind::ReceiveTimeout:
        return std::make_exception_ptr(
            NetworkException(QStringLiteral("Connection timeout. Please check your network.")));
    case HttpFailureKind::BadCertificate:
        return std::make_exception_ptr(NetworkException(QStringLiteral("Certificate error.")));
    case HttpFailureKind::BadResponse: {
        const QString text = serverText(failure.response());
        const int status = failure.response() ? failure.response()->statusCode : 0;
        if (status == 401)
            return std::make_exception_ptr(AuthenticationException(text));
        if (status == 403)
            return std::make_exception_ptr(AuthorizationException(text));
        if (status == 404)
            return std::make_exception_ptr(NotFoundException(text));
        if (status == 422)
            return std::make_exception_ptr(ValidationException(text));
        if (status >= 500)
            return std::make_exception_ptr(ServerException(text));
        return std::make_exception_ptr(ApiException(text));
    }
    case HttpFailureKind::Cancelled:
        return std::make_exception_ptr(ApiException(QStringLiteral("Request cancelled")));
    case HttpFailureKind::ConnectionError:
        return std::make_exception_ptr(
            NetworkException(QStringLiteral("Connection error. Please check your network.")));
    case HttpFailureKind::ResponseTooLarge:
    case HttpFailureKind::Unknown:
        break;
    }
    if (failure.response())
        return std::make_exception_ptr(ApiException(QStringLiteral("An unexpected error occurred")));
    return std::make_exception_ptr(
        NetworkException(QStringLiteral("Network error. Please check your connection.")));
}

TallixApiClient::TallixApiClient() = default;
TallixApiClient::~TallixApiClient() = default;

TallixApiClient &TallixApiClient::instance()
{
    if (installedClient)
        return *installedClient;
    static TallixApiClient client;
    return client;
}

void TallixApiClient::setInstance(TallixApiClient *client)
{
    installedClient = client;
}

void TallixApiClient::ensureInitialized()
{
    if (m_http)
        return;
    HttpClientOptions options;
    options.baseUrl = AccountServiceConfig::baseUrl;
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(60);
    options.sendTimeout = std::chrono::seconds(30);
    options.headers = {{"Content-Type", "application/json"},
                       {"Accept", "application/json"},
                       {"User-Agent", "Kavandor-Mobile-App"}};
    m_http = std::make_unique<ApiHttpClient>(std::move(options));
    m_http->addInterceptor(std::make_unique<TallixAuthStep>(*this));
}

QCoro::Task<std::optional<QJsonObject>> TallixApiClient::send(ApiRequest request)
{
    ensureInitialized();
    ApiResponse response;
    try {
        response = co_await m_http->fetch(std::move(request));
    } catch (const HttpFailure &failure) {
        std::rethrow_exception(mapFailure(failure));
    }
    if (!response.body || (response.body->isString() && response.body->toString().isEmpty()))
        co_return std::nullopt;
    if (!response.body->isObject())
        throw JsonTypeError(QStringLiteral("The account service answered with a ") +
                            json::typeName(*response.body) + QStringLiteral(" where an object was expected"));
    co_return response.body->toObject();
}

QCoro::Task<std::optional<QJsonObject>> TallixApiClient::get(QString path)
{
    return send(ApiRequest::get(path));
}

QCoro::Task<std::optional<QJsonObject>> TallixApiClient::post(QString path, QJsonObject data, bool skipAuth)
{
    ApiRequest request = ApiRequest::post(path, QJsonValue(data));
    if (skipAuth)
        request.withExtra(QString::fromLatin1(kSkipAuth), true);
    return send(std::move(request));
}

QCoro::Task<std::optional<QJsonObject>> TallixApiClient::put(QString path, QJsonObject data)
{
    return send(ApiRequest::put(path, QJsonValue(data)));
}

QCoro::Task<std::optional<QJsonObject>> TallixApiClient::del(QString path)
{
    return send(ApiRequest::del(path));
}

} // namespace kav::app
