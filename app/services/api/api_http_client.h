#pragma once
// The HTTP client of the backend: a QNetworkAccessManager with a base URL, time-outs, default
// headers and an interceptor chain. Request hooks run in list order, then the request is sent,
// then the answer hooks (or the failure hooks) run in list order. A hook may answer a request
// itself (skipping the sending and every answer hook), resolve a failure with an answer, or
// replace the failure that is passed on. Re-sent requests go through the whole chain again.
#include "services/api/http_types.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <vector>

class QNetworkAccessManager;

namespace kav::app {

class Interceptor {
public:
    virtual ~Interceptor() = default;
    // Returns an answer to end the passage, or nullopt to pass the (possibly changed) request on.
    virtual QCoro::Task<std::optional<ApiResponse>> onRequest(ApiRequest &request);
    virtual QCoro::Task<> onResponse(ApiResponse &response);
    // Returns an answer to resolve the failure, or nullopt to pass `failure` (possibly replaced) on.
    virtual QCoro::Task<std::optional<ApiResponse>> onError(HttpFailure &failure);
};

struct HttpClientOptions {
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds sendTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    HeaderList headers; // sent with every request unless the request sets the same header
};

class ApiHttpClient : public QObject {
    Q_OBJECT
public:
    // The largest answer body read from the backend; a longer one ends the transfer as soon as it
    // passes the limit (HttpFailureKind::ResponseTooLarge).
    static constexpr qint64 MaxResponseBytes = qint64(32) * 1024 * 1024;
    // Redirects followed for one request that is not safe to repeat (the network layer's own limit
    // applies to the others).
    static constexpr int MaxRedirects = 10;

    explicit ApiHttpClient(HttpClientOptions options, QObject *parent = nullptr);
    ~ApiHttpClient() override;

    const HttpClientOptions &options() const { return m_options; }
    void addInterceptor(std::unique_ptr<Interceptor> interceptor);

    // Runs `request` through the chain. Throws HttpFailure; statuses 200..299 are answers.
    // A request whose method is not safe to repeat (anything but GET, HEAD and OPTIONS) is put on
    // the wire once per pass: when the connection drops after it was sent, the network layer does
    // not send it again on its own; the failure goes through the chain like any other.
    QCoro::Task<ApiResponse> fetch(ApiRequest request);

    // The full address of a request: base URL + path + encoded query.
    QUrl urlFor(const ApiRequest &request) const;

private:
    QCoro::Task<ApiResponse> send(const ApiRequest &request);

    HttpClientOptions m_options;
    QNetworkAccessManager *m_network;
    std::vector<std::unique_ptr<Interceptor>> m_interceptors;
};

} // namespace kav::app
