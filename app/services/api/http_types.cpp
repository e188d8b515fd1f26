#include "services/api/http_types.h"

namespace kav::app {

void ApiRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray ApiRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return {};
}

bool ApiRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

ApiRequest &ApiRequest::withQuery(QueryParams params)
{
    query = std::move(params);
    return *this;
}

ApiRequest &ApiRequest::withCacheTtl(int seconds)
{
    extra.insert(QString::fromLatin1(RequestExtra::CacheTtl), seconds);
    return *this;
}

ApiRequest &ApiRequest::withExtra(const QString &key, const QVariant &value)
{
    extra.insert(key, value);
    return *this;
}

ApiRequest &ApiRequest::withForceRefresh(bool on)
{
    if (on)
        extra.insert(QString::fromLatin1(RequestExtra::ForceRefresh), true);
    return *this;
}

namespace {
ApiRequest makeRequest(const char *method, const QString &path, std::optional<QJsonValue> body)
{
    ApiRequest request;
    request.method = method;
    request.path = path;
    request.body = std::move(body);
    return request;
}
} // namespace

ApiRequest ApiRequest::get(const QString &path, QueryParams query)
{
    ApiRequest request = makeRequest("GET", path, std::nullopt);
    request.query = std::move(query);
    return request;
}

ApiRequest ApiRequest::post(const QString &path, std::optional<QJsonValue> body)
{
    return makeRequest("POST", path, std::move(body));
}

ApiRequest ApiRequest::put(const QString &path, std::optional<QJsonValue> body)
{
    return makeRequest("PUT", path, std::move(body));
}

ApiRequest ApiRequest::patch(const QString &path, std::optional<QJsonValue> body)
{
    return makeRequest("PATCH", path, std::move(body));
}

ApiRequest ApiRequest::del(const QString &path)
{
    return makeRequest("DELETE", path, std::nullopt);
}

QString httpFailureKindName(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::ConnectionTimeout:
        return QStringLiteral("connectionTimeout");
    case HttpFailureKind::SendTimeout:
        return QStringLiteral("sendTimeout");
    case HttpFailureKind::ReceiveTimeout:
        return QStringLiteral("receiveTimeout");
    case HttpFailureKind::BadCertificate:
        return QStringLiteral("badCertificate");
    case HttpFailureKind::BadResponse:
        return QStringLiteral("badResponse");
    case HttpFailureKind::Cancelled:
        return QStringLiteral("cancel");
    case HttpFailureKind::ConnectionError:
        return QStringLiteral("connectionError");
    case HttpFailureKind::ResponseTooLarge:
        return QStringLiteral("responseTooLarge");
    case HttpFailureKind::Unknown:
        return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

HttpFailure::HttpFailure(HttpFailureKind kind, ApiRequest request, std::optional<ApiResponse> response,
                         QString message)
    : m_kind(kind), m_request(std::move(request)), m_response(std::move(response)),
      m_message(std::move(message))
{
    m_what = (httpFailureKindName(m_kind) + QStringLiteral(": ") +
              (m_message.isNull() ? QStringLiteral("null") : m_message))
                 .toUtf8();
}

} // namespace kav::app
