#pragma once
// The request, answer and failure records that travel through the backend client's interceptor
// chain.
#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <exception>
#include <optional>

namespace kav::app {

// Query parameters in the caller's order (the order is part of the cache key).
using QueryParams = QList<QPair<QString, QString>>;
// Header names and values in insertion order; names compare case-insensitively.
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// Keys of ApiRequest::extra.
namespace RequestExtra {
inline constexpr auto CacheTtl = "cacheTtl";         // int seconds: lifetime of the cached answer
inline constexpr auto ForceRefresh = "forceRefresh"; // bool: skip the cache lookup
inline constexpr auto RetryCount = "retryCount";     // int: retries already made
inline constexpr auto StartTime = "startTime";       // QDateTime: set by the cache on a sent GET
inline constexpr auto AuthReplay = "authReplay";     // bool: re-sent after a token renewal
// bool: passes a running device registration instead of waiting for it (the registration's own
// requests, a token renewal, the connection test)
inline constexpr auto NoRegistrationWait = "noRegistrationWait";
} // namespace RequestExtra

struct ApiRequest {
    QByteArray method = "GET";
    QString path;      // relative to the base URL, as the caller gave it (segments already encoded)
    QueryParams query; // sent percent-encoded
    std::optional<QJsonValue> body; // sent as JSON text when present
    HeaderList headers;
    QVariantMap extra;
    // Per-request time-outs; unset means the client's configured ones.
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // The full address; filled in by the client before the request hooks run.
    QUrl url;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;

    ApiRequest &withQuery(QueryParams params);
    ApiRequest &withCacheTtl(int seconds);
    ApiRequest &withExtra(const QString &key, const QVariant &value);
    // With `on`, the cached answer is skipped (the fresh one is cached as usual).
    ApiRequest &withForceRefresh(bool on = true);

    static ApiRequest get(const QString &path, QueryParams query = {});
    static ApiRequest post(const QString &path, std::optional<QJsonValue> body = std::nullopt);
    static ApiRequest put(const QString &path, std::optional<QJsonValue> body = std::nullopt);
    static ApiRequest patch(const QString &path, std::optional<QJsonValue> body = std::nullopt);
    static ApiRequest del(const QString &path);
};

struct ApiResponse {
    int statusCode = 0;
    QString statusMessage;
    std::optional<QJsonValue> body; // absent for an empty body; a non-JSON body is a string
    // The body's bytes as received (kept by the response cache too), for readers that need what the
    // parsed form drops, such as whether a number was written as 3 or 3.0.
    QByteArray rawBody;
    HeaderList headers;
    ApiRequest request; // the request as it was sent (or answered from the cache)
};

// What kind of failure the HTTP client met.
enum class HttpFailureKind {
    ConnectionTimeout,
    SendTimeout,
    ReceiveTimeout,
    BadCertificate,
    BadResponse, // an answer with a status outside 200..299
    Cancelled,
    ConnectionError,
    ResponseTooLarge, // the answer outgrew ApiHttpClient's size limit while it was read
    Unknown,
};

QString httpFailureKindName(HttpFailureKind kind);

// A failure of the HTTP client: thrown by ApiHttpClient::fetch and by the generic operations of
// KavandorApiClient. Typed endpoint methods turn it into an ApiError.
class HttpFailure : public std::exception {
public:
    HttpFailure(HttpFailureKind kind, ApiRequest request, std::optional<ApiResponse> response,
                QString message);

    HttpFailureKind kind() const { return m_kind; }
    const ApiRequest &request() const { return m_request; }
    const std::optional<ApiResponse> &response() const { return m_response; }
    // The client's description of the failure; a null string when it has none.
    const QString &message() const { return m_message; }

    const char *what() const noexcept override { return m_what.constData(); }

private:
    HttpFailureKind m_kind;
    ApiRequest m_request;
    std::optional<ApiResponse> m_response;
    QString m_message;
    QByteArray m_what;
};

} // namespace kav::app
