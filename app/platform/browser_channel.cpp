#include "platform/browser_channel.h"

#include "platform/platform_reply.h"

namespace kav::app {

BrowserChannelError::BrowserChannelError(BrowserFailure failure, QString method, QString message)
    : std::runtime_error((message.isEmpty() ? method + QStringLiteral(" failed") : message).toStdString()),
      m_failure(failure), m_method(std::move(method)), m_message(std::move(message))
{
}

QCoro::Task<QVariantList> BrowserChannel::getAnalyzedUrls()
{
    const QString method = QStringLiteral("getAnalyzedUrls");
    QVariant reply;
    try {
        reply = co_await platform::channel(kName).invokeMethod(method, QVariant());
    } catch (const engine::MissingPluginException &error) {
        throw BrowserChannelError(BrowserFailure::missingHandler, method, error.message());
    } catch (const engine::PlatformException &error) {
        throw BrowserChannelError(BrowserFailure::platformError, method, error.message());
    } catch (const engine::CodecError &error) {
        throw BrowserChannelError(BrowserFailure::malformed, method, QString::fromUtf8(error.what()));
    }
    if (!reply.isValid() || reply.isNull())
        co_return {};
    if (reply.typeId() != QMetaType::QVariantMap)
        throw BrowserChannelError(
            BrowserFailure::malformed, method,
            method + QStringLiteral(": the native side answered something other than a record"));
    const QVariant urls = reply.toMap().value(QStringLiteral("urls"));
    if (!urls.isValid() || urls.isNull())
        co_return {};
    if (urls.typeId() != QMetaType::QVariantList)
        throw BrowserChannelError(BrowserFailure::malformed, method,
                                  method + QStringLiteral(": \"urls\" is not a list"));
    co_return urls.toList();
}

} // namespace kav::app
