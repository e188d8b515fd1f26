#include "platform/url_launcher.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/url_launcher";
}

QCoro::Task<bool> UrlLauncher::canLaunch(QUrl url)
{
    const QString method = QStringLiteral("canLaunch");
    const QVariantMap args{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)}};
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, args);
    co_return platform::expectBool(reply, method);
}

QCoro::Task<bool> UrlLauncher::launch(QUrl url, LaunchMode mode)
{
    const QString method = QStringLiteral("launch");
    const QString modeName = mode == LaunchMode::externalApplication ? QStringLiteral("externalApplication")
                                                                     : QStringLiteral("platformDefault");
    const QVariantMap args{{QStringLiteral("url"), url.toString(QUrl::FullyEncoded)},
                           {QStringLiteral("mode"), modeName}};
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, args);
    co_return platform::expectBool(reply, method);
}

} // namespace kav::app
