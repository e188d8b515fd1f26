#include "services/api/api_config.h"

#include "services/api/api_log.h"

#include <QHostAddress>
#include <QUrl>

namespace kav::app {

void ApiConfig::reset()
{
    baseUrl = builtInBaseUrl();
    connectTimeout = DefaultTimeoutMs;
    receiveTimeout = DefaultTimeoutMs;
    sendTimeout = DefaultTimeoutMs;
}

bool isLoopbackHost(const QString &host)
{
    const QString name = host.toLower();
    if (name == u"localhost" || name.endsWith(u".localhost"))
        return true;
    QHostAddress address;
    if (!address.setAddress(name))
        return false;
    return address.isLoopback();
}

std::optional<QString> acceptedBackendUrl(const QString &text, BackendUrlKind kind)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;

    const QString scheme = url.scheme().toLower();
    const bool ws = kind == BackendUrlKind::WebSocket;
    const QString secure = ws ? QStringLiteral("wss") : QStringLiteral("https");
    const QString plain = ws ? QStringLiteral("ws") : QStringLiteral("http");
    if (scheme == secure || (scheme == plain && isLoopbackHost(url.host())))
        return trimmed;

    qCInfo(lcKavandorApi).noquote()
        << "Ignoring backend address" << url.toDisplayString(QUrl::RemoveUserInfo)
        << QStringLiteral("(only %1, or %2 on a loopback host, is accepted)").arg(secure, plain);
    return std::nullopt;
}

} // namespace kav::app
