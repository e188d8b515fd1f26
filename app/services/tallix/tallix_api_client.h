#pragma once
// The HTTP client of the account service (sign-in, passkeys, account deletion), apart from the
// backend client: its own base URL (build-time, never a user setting), headers and time-outs, two
// steps around every request and no logging, retry or cache.
//
// Request step: paths under the public prefixes, and posts made with `skipAuth`, carry no token;
// every other request carries the stored "auth_token" as a bearer token, read from secure storage
// each time, and only while the base URL is https (or http on a loopback host).
// Error step: a 401 on a path outside "/auth/" asks the registered refresher once; after a refresh
// the request is sent again once with the new token. A rejected refresh, or a replay answered 401,
// ends the session (onSessionExpired); a refresh that failed for another reason leaves the session
// and reports a connection error. Every transport failure reaches the caller as one ApiException.
#include "services/api/http_types.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kav::app {

class ApiHttpClient;

// The account service's failures, each with one text that can be shown.
class ApiException : public std::exception {
public:
    explicit ApiException(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Time-outs, a bad certificate, no connection.
class NetworkException : public ApiException {
    using ApiException::ApiException;
};
class AuthenticationException : public ApiException { // 401
    using ApiException::ApiException;
};
class AuthorizationException : public ApiException { // 403
    using ApiException::ApiException;
};
class NotFoundException : public ApiException { // 404
    using ApiException::ApiException;
};
class ValidationException : public ApiException { // 422
    using ApiException::ApiException;
};
class ServerException : public ApiException { // 500 and above
    using ApiException::ApiException;
};

struct AccountServiceConfig {
    // Scheme, host and "/api/v1"; tests point it at a loopback server before the first request.
    static inline QString baseUrl = QStringLiteral(KAV_DEFAULT_ACCOUNT_BASE_URL);
    static QString builtInBaseUrl() { return QStringLiteral(KAV_DEFAULT_ACCOUNT_BASE_URL); }
};

class TallixApiClient {
public:
    // The public prefixes, in order: requests whose path begins with one never carry a token.
    static const QStringList &publicPrefixes();
    static bool isPublicEndpoint(const QString &path);

    // The failure a transport failure becomes, as a thrown exception.
    static std::exception_ptr mapFailure(const HttpFailure &failure);
    // The server's text of a failure answer: the first present of "detail", "message", "title",
    // "error" (a validation list gives its first "msg"); otherwise "Request failed".
    static QString serverText(const std::optional<ApiResponse> &response);

    TallixApiClient();
    ~TallixApiClient();

    // The process-wide client unless a test installed another (not owned; nullptr restores).
    static TallixApiClient &instance();
    static void setInstance(TallixApiClient *client);

    // Builds the HTTP client on the base URL of that moment, once.
    void ensureInitialized();
    bool isInitialized() const { return m_http != nullptr; }

    // Each answers the reply's JSON object, none for an empty body; a body of another shape throws
    // JsonTypeError. Transport failures throw the ApiException family.
    QCoro::Task<std::optional<QJsonObject>> get(QString path);
    QCoro::Task<std::optional<QJsonObject>> post(QString path, QJsonObject data, bool skipAuth = false);
    QCoro::Task<std::optional<QJsonObject>> put(QString path, QJsonObject data);
    QCoro::Task<std::optional<QJsonObject>> del(QString path);

    // Registered by the auth repository; a later registration replaces an earlier one.
    std::function<QCoro::Task<bool>()> tokenRefresher;
    std::function<std::optional<QString>()> cachedTokenReader;
    std::function<QCoro::Task<>()> onSessionExpired;
    std::function<bool()> isRefreshRejected;
    // Who registered the callbacks above (only that one takes them away again).
    const void *registeredBy = nullptr;

private:
    friend class TallixAuthStep;
    QCoro::Task<std::optional<QJsonObject>> send(ApiRequest request);

    std::unique_ptr<ApiHttpClient> m_http;
};

} // namespace kav::app
