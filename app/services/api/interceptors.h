#pragma once
// The four interceptors of the backend client, installed in this order: logging (optional),
// identity and token renewal, retries, response cache.
#include "services/api/api_http_client.h"
#include "services/api/wait_list.h"

#include <QDateTime>
#include <QJsonValue>

#include <functional>
#include <memory>

namespace kav::app {

// Frames every request, answer and failure in the "Kavandor.API" log. The Authorization header
// and JSON members that carry secrets are shown as "***"; bodies are cut at 500 characters.
class LoggingInterceptor final : public Interceptor {
public:
    QCoro::Task<std::optional<ApiResponse>> onRequest(ApiRequest &request) override;
    QCoro::Task<> onResponse(ApiResponse &response) override;
    QCoro::Task<std::optional<ApiResponse>> onError(HttpFailure &failure) override;

    static QString truncate(const QString &text); // first 500 characters + "..." when longer
    static QString sanitizeHeaders(const HeaderList &headers);
    static QString bodyText(const QJsonValue &body); // masked, not yet truncated
    static QJsonValue maskSecrets(const QJsonValue &value);
};

// Keeps the device's backend identity, adds the identity headers to every request and renews the
// access token once when the backend answers 401.
class AuthInterceptor final : public Interceptor {
public:
    static inline const QString AccessTokenKey = QStringLiteral("kavandor_auth_token");
    static inline const QString RefreshTokenKey = QStringLiteral("kavandor_refresh_token");
    static inline const QString DeviceIdKey = QStringLiteral("kavandor_device_id");

    explicit AuthInterceptor(ApiHttpClient &client);

    // Loads the device id from the preference store at once, and starts reading the tokens from the
    // secure storage without waiting for it (a keyring can be slow to answer, or ask to be
    // unlocked). Requests wait at the request hook until the tokens are in; a failing secure storage
    // leaves none held.
    void init();
    bool isLoadingTokens() const { return m_loadingTokens; }
    // Stores the tokens, then holds them; a missing refresh token leaves the stored one in place.
    // Throws when the storage fails (the tokens held stay as they were).
    QCoro::Task<> saveTokens(const QString &accessToken, std::optional<QString> refreshToken);
    void setDeviceId(const QString &deviceId);

    const std::optional<QString> &accessToken() const { return m_accessToken; }
    const std::optional<QString> &refreshToken() const { return m_refreshToken; }
    const std::optional<QString> &deviceId() const { return m_deviceId; }
    bool isRefreshing() const { return m_refreshing; }

    // While the device registers, every other request waits for that one registration at the
    // request hook, so that it leaves with the identity the registration brings. Requests marked
    // RequestExtra::NoRegistrationWait (the registration itself, the token renewal, the connection
    // test) pass.
    void beginRegistration() { m_registering = true; }
    void endRegistration();
    bool isRegistering() const { return m_registering; }
    // Returns when no registration is running (at once when none is).
    QCoro::Task<> registrationSettled();

    // Called after the access token held changed (the client clears its response cache).
    void setAccessTokenChanged(std::function<void()> callback) { m_tokenChanged = std::move(callback); }

    QCoro::Task<std::optional<ApiResponse>> onRequest(ApiRequest &request) override;
    QCoro::Task<std::optional<ApiResponse>> onError(HttpFailure &failure) override;

private:
    QCoro::Task<> loadTokens(std::weak_ptr<bool> alive);
    QCoro::Task<std::optional<QString>> refreshAccessToken();
    QCoro::Task<std::optional<ApiResponse>> replay(const ApiRequest &request);

    ApiHttpClient &m_client;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    std::optional<QString> m_deviceId;
    bool m_refreshing = false;
    bool m_registering = false;
    bool m_loadingTokens = false;
    int m_tokenSaves = 0; // tokens saved while the stored ones load are the newer
    WaitList<bool> m_tokenWaiters;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    WaitList<bool> m_registrationWaiters;
    WaitList<bool> m_parked; // woken with true when the renewal yielded a token
    std::function<void()> m_tokenChanged;
};

// Repeats requests that failed for a transient reason after 1, 2 and 4 seconds.
class RetryInterceptor final : public Interceptor {
public:
    using Sleep = std::function<QCoro::Task<>(std::chrono::milliseconds)>;

    // `sleep` defaults to the process clock's sleep.
    explicit RetryInterceptor(ApiHttpClient &client, int maxRetries = 3,
                              std::chrono::milliseconds baseDelay = std::chrono::milliseconds(1000),
                              Sleep sleep = {});

    static bool shouldRetry(const HttpFailure &failure);
    QCoro::Task<std::optional<ApiResponse>> onError(HttpFailure &failure) override;

private:
    ApiHttpClient &m_client;
    int m_maxRetries;
    std::chrono::milliseconds m_baseDelay;
    Sleep m_sleep;
};

// An in-memory cache of GET answers with a lifetime per path.
class CacheInterceptor final : public Interceptor {
public:
    static constexpr int Capacity = 100;

    struct Entry {
        QString key;
        QString path; // the request path, for dropping the entries of a changed resource
        std::optional<QJsonValue> body;
        QDateTime storedAt;
        qint64 ttlSeconds = 0;
        QByteArray rawBody; // the answer's bytes (ApiResponse::rawBody)
        // True when the whole seconds elapsed since storing exceed the lifetime.
        bool isExpired(const QDateTime &now) const;
    };

    static QString cacheKey(const ApiRequest &request);
    static qint64 ttlFor(const ApiRequest &request);

    QCoro::Task<std::optional<ApiResponse>> onRequest(ApiRequest &request) override;
    QCoro::Task<> onResponse(ApiResponse &response) override;

    void clear();
    // Drops the GET entries of `path`, of the resources below it and of the collections above it.
    void invalidateResource(const QString &path);
    int size() const { return int(m_entries.size()); }
    bool contains(const QString &key) const;

private:
    void evictOldest();
    QList<Entry> m_entries; // insertion order
};

} // namespace kav::app
