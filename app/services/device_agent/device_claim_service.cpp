#include "services/device_agent/device_claim_service.h"

#include "core/error_text.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/api_http_client.h"

#include <QDebug>
#include <QUrl>

namespace kav::app {

namespace {
DeviceClaimService *installedService = nullptr;

QString withoutTrailingSlash(QString url)
{
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}
} // namespace

DeviceClaimService::DeviceClaimService(QString trustedBaseUrl)
    : m_trustedBaseUrl(trustedBaseUrl.isEmpty() ? ApiConfig::builtInBaseUrl() : std::move(trustedBaseUrl))
{
}

DeviceClaimService &DeviceClaimService::instance()
{
    if (installedService)
        return *installedService;
    static DeviceClaimService service;
    return service;
}

void DeviceClaimService::setInstance(DeviceClaimService *service)
{
    installedService = service;
}

bool DeviceClaimService::backendTrusted() const
{
    const QString current = withoutTrailingSlash(ApiConfig::baseUrl);
    if (current != withoutTrailingSlash(m_trustedBaseUrl))
        return false;
    const QUrl url(current);
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QCoro::Task<bool> DeviceClaimService::claimIfReady()
{
    const QString tokenKey = QStringLiteral("auth_token");
    try {
        const std::optional<QString> token = co_await SecureStorage::instance().read(tokenKey);
        if (!token || token->isEmpty())
            co_return false;
        const QString deviceId =
            PreferenceStore::instance().getString(QStringLiteral("kavandor_device_id")).value_or(QString());
        if (deviceId.isEmpty())
            co_return false;
        if (!backendTrusted()) {
            qDebug().noquote() << "[Kavandor] device claim skipped (custom server)";
            co_return false;
        }

        HttpClientOptions options;
        options.baseUrl = ApiConfig::baseUrl;
        options.connectTimeout = std::chrono::seconds(12);
        options.receiveTimeout = std::chrono::seconds(12);
        ApiHttpClient client(std::move(options));
        ApiRequest request = ApiRequest::post(QStringLiteral("/api/v1/device/") +
                                              QString::fromLatin1(QUrl::toPercentEncoding(deviceId)) +
                                              QStringLiteral("/claim"));
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
        int status = 0;
        try {
            const ApiResponse response = co_await client.fetch(std::move(request));
            status = response.statusCode;
        } catch (const HttpFailure &failure) {
            if (failure.kind() != HttpFailureKind::BadResponse || !failure.response())
                throw;
            status = failure.response()->statusCode;
        }
        if (status == 200) {
            qDebug().noquote() << "[Kavandor] device claimed for Tallix account";
            co_return true;
        }
        if (status == 409)
            qDebug().noquote() << "[Kavandor] device already linked to another account";
        else
            qDebug().noquote() << "[Kavandor] device claim skipped (HTTP " + QString::number(status) + u')';
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Kavandor] device claim error: " + errorText(error);
    }
    co_return false;
}

} // namespace kav::app
