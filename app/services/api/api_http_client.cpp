#include "services/api/api_http_client.h"

#include "core/clock.h"

#include <QCoro/QCoroNetworkReply>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace kav::app {

QCoro::Task<std::optional<ApiResponse>> Interceptor::onRequest(ApiRequest &)
{
    co_return std::nullopt;
}

QCoro::Task<> Interceptor::onResponse(ApiResponse &)
{
    co_return;
}

QCoro::Task<std::optional<ApiResponse>> Interceptor::onError(HttpFailure &)
{
    co_return std::nullopt;
}

namespace {

QByteArray encodeJson(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: encode it inside an array and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Parses any JSON text, scalars included; nullopt with `error` set when it does not parse.
std::optional<QJsonValue> decodeJson(const QByteArray &data, QString &error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error == QJsonParseError::NoError) {
        if (document.isObject())
            return QJsonValue(document.object());
        return QJsonValue(document.array());
    }
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + data + ']');
    if (wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().first();
    error = parseError.errorString();
    return std::nullopt;
}

bool isJsonContentType(const QString &contentType)
{
    return contentType.contains(u"json", Qt::CaseInsensitive);
}

// Follows the phases of one transfer and aborts it when a phase outlasts its time-out. The receive
// time-out is a deadline for the whole answer, counted from the moment the request went out: bytes
// that keep arriving do not extend it, so a server that trickles its answer cannot hold the caller.
class TransferWatch : public QObject {
public:
    TransferWatch(QNetworkReply *reply, const ApiRequest &request, const HttpClientOptions &options)
        : QObject(reply), m_reply(reply), m_timer(Clock::instance().createTimer(this)),
          m_connect(request.connectTimeout.value_or(options.connectTimeout)),
          m_send(request.sendTimeout.value_or(options.sendTimeout)),
          m_receive(request.receiveTimeout.value_or(options.receiveTimeout))
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &ClockTimer::timeout, this, [this] {
            timedOut = m_phase;
            m_reply->abort();
        });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (sent < total)
                arm(HttpFailureKind::SendTimeout, m_send);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] { startReceiving(); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            startReceiving();
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                checkSize(length.toLongLong());
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            startReceiving();
            checkSize(received);
        });
        arm(HttpFailureKind::ConnectionTimeout, m_connect);
    }

    void stop() { m_timer->stop(); }

    QString timeoutMessage() const
    {
        switch (timedOut.value_or(HttpFailureKind::ReceiveTimeout)) {
        case HttpFailureKind::ConnectionTimeout:
            return QStringLiteral("The connection was not established within %1 ms.").arg(m_connect.count());
        case HttpFailureKind::SendTimeout:
            return QStringLiteral("The request was not sent within %1 ms.").arg(m_send.count());
        default:
            return QStringLiteral("No answer was received within %1 ms.").arg(m_receive.count());
        }
    }

    std::optional<HttpFailureKind> timedOut;
    bool tooLarge = false; // the answer announced or reached more than MaxResponseBytes

private:
    // Ends the transfer as soon as the answer is known to be too large, before it is all read.
    void checkSize(qint64 bytes)
    {
        if (bytes <= ApiHttpClient::MaxResponseBytes || tooLarge)
            return;
        tooLarge = true;
        m_timer->stop();
        m_reply->abort();
    }

    // The answer's deadline starts once, at the first sign that the request is out.
    void startReceiving()
    {
        if (m_phase != HttpFailureKind::ReceiveTimeout)
            arm(HttpFailureKind::ReceiveTimeout, m_receive);
    }

    void arm(HttpFailureKind phase, std::chrono::milliseconds timeout)
    {
        if (timedOut)
            return;
        m_phase = phase;
        m_timer->stop();
        if (timeout.count() > 0)
            m_timer->start(timeout);
    }

    QNetworkReply *m_reply;
    ClockTimer *m_timer;
    std::chrono::milliseconds m_connect;
    std::chrono::milliseconds m_send;
    std::chrono::milliseconds m_receive;
    HttpFailureKind m_phase = HttpFailureKind::ConnectionTimeout;
};

HttpFailureKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::Cancelled;
    case QNetworkReply::TimeoutError:
        return HttpFailureKind::ConnectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpFailureKind::BadCertificate;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
    // The connection closed after a request that must not be sent twice went out.
    case QNetworkReply::ContentReSendError:
        return HttpFailureKind::ConnectionError;
    default:
        return HttpFailureKind::Unknown;
    }
}

bool isSafeToRepeat(const QByteArray &method)
{
    return method == "GET" || method == "HEAD" || method == "OPTIONS";
}

// The body of a request that must not reach the backend twice from one send. The network layer
// re-sends a request on a new connection when the old one closes before an answer, rewinding the
// body first (an empty body too); this body refuses to rewind, which ends the transfer with an
// error instead.
class SendOnceBody final : public QIODevice {
public:
    explicit SendOnceBody(QByteArray data) : m_data(std::move(data)) { open(QIODevice::ReadOnly); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_data.size(); }
    bool seek(qint64 pos) override { return pos != 0 && QIODevice::seek(pos); }
    bool reset() override { return seek(0); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin(maxSize, qint64(m_data.size()) - pos());
        if (count <= 0)
            return 0;
        memcpy(data, m_data.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
};

bool isSameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(-1) == b.port(-1);
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

ApiHttpClient::ApiHttpClient(HttpClientOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
}

ApiHttpClient::~ApiHttpClient() = default;

void ApiHttpClient::addInterceptor(std::unique_ptr<Interceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QUrl ApiHttpClient::urlFor(const ApiRequest &request) const
{
    QString text = m_options.baseUrl;
    if (text.endsWith(u'/') && request.path.startsWith(u'/'))
        text.chop(1);
    text += request.path;
    if (!request.query.isEmpty()) {
        QStringList items;
        for (const auto &[name, value] : request.query) {
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        text += (text.contains(u'?') ? u'&' : u'?') + items.join(u'&');
    }
    return QUrl(text, QUrl::TolerantMode);
}

QCoro::Task<ApiResponse> ApiHttpClient::fetch(ApiRequest request)
{
    HeaderList headers;
    for (const auto &header : m_options.headers) {
        if (!request.hasHeader(header.first))
            headers.append(header);
    }
    request.headers = headers + request.headers;
    request.url = urlFor(request);

    for (const auto &interceptor : m_interceptors) {
        if (auto answered = co_await interceptor->onRequest(request))
            co_return std::move(*answered);
    }

    std::optional<ApiResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await send(request);
    } catch (const HttpFailure &sendFailure) {
        failure = sendFailure;
    }

    if (response) {
        for (const auto &interceptor : m_interceptors)
            co_await interceptor->onResponse(*response);
        co_return std::move(*response);
    }
    for (const auto &interceptor : m_interceptors) {
        if (auto resolved = co_await interceptor->onError(*failure))
            co_return std::move(*resolved);
    }
    throw *failure;
}

QCoro::Task<ApiResponse> ApiHttpClient::send(const ApiRequest &request)
{
    QUrl url = request.url;
    QByteArray method = request.method;
    bool withBody = request.body.has_value();
    const QByteArray body = withBody ? encodeJson(*request.body) : QByteArray();
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    TransferWatch *watch = nullptr;
    for (int hop = 0;; ++hop) {
        QNetworkRequest networkRequest(url);
        for (const auto &[name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        // A redirect keeps every header, the bearer token included: follow it only within the
        // backend's origin. A redirect elsewhere ends the request with its 3xx answer as a failure.
        // The network layer follows the redirects of safe requests; the others are followed here,
        // since its own way rewinds the body, which a send-once body refuses.
        const bool safe = isSafeToRepeat(method);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    safe ? QNetworkRequest::SameOriginRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *raw = nullptr;
        if (safe) {
            raw = withBody ? m_network->sendCustomRequest(networkRequest, method, body)
                           : m_network->sendCustomRequest(networkRequest, method);
        } else {
            auto *device = new SendOnceBody(withBody ? body : QByteArray());
            raw = m_network->sendCustomRequest(networkRequest, method, device);
            device->setParent(raw);
        }
        reply.reset(raw);
        watch = new TransferWatch(raw, request, m_options);

        co_await raw;
        watch->stop();

        if (safe || hop >= MaxRedirects || watch->tooLarge || watch->timedOut)
            break;
        const int code = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QUrl target = url.resolved(raw->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
        if (!redirect || !isSameOrigin(url, target))
            break;
        if (code != 307 && code != 308) {
            // As the network layer does: the other redirects continue as a GET without a body.
            method = "GET";
            withBody = false;
        }
        url = target;
    }
    QNetworkReply *raw = reply.get();

    if (watch->tooLarge) {
        throw HttpFailure(HttpFailureKind::ResponseTooLarge, request, std::nullopt,
                          QStringLiteral("The server's answer is larger than %1 MiB.")
                              .arg(MaxResponseBytes / (1024 * 1024)));
    }

    if (watch->timedOut)
        throw HttpFailure(*watch->timedOut, request, std::nullopt, watch->timeoutMessage());

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        ApiResponse response;
        response.statusCode = status.toInt();
        response.statusMessage =
            QString::fromUtf8(raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
        for (const auto &pair : raw->rawHeaderPairs())
            response.headers.append(pair);
        response.request = request;

        const QByteArray data = raw->readAll();
        response.rawBody = data;
        const bool success = response.statusCode >= 200 && response.statusCode <= 299;
        if (!data.isEmpty()) {
            if (isJsonContentType(raw->header(QNetworkRequest::ContentTypeHeader).toString())) {
                QString parseError;
                response.body = decodeJson(data, parseError);
                if (!response.body) {
                    response.body = QJsonValue(QString::fromUtf8(data));
                    if (success) {
                        throw HttpFailure(HttpFailureKind::Unknown, request, response,
                                          QStringLiteral("The answer is not valid JSON: ") + parseError);
                    }
                }
            } else {
                response.body = QJsonValue(QString::fromUtf8(data));
            }
        }
        if (success)
            co_return response;
        const QString message = QStringLiteral("Request failed with status code %1").arg(response.statusCode);
        throw HttpFailure(HttpFailureKind::BadResponse, request, std::move(response), message);
    }

    throw HttpFailure(kindOf(raw->error()), request, std::nullopt, raw->errorString());
}

} // namespace kav::app
