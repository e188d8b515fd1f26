#include "platform/deep_link_source.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/deep_links";
constexpr const char *kEvents = "kavandor/deep_links/events";
} // namespace

DeepLinkSource::~DeepLinkSource() = default;

QCoro::Task<std::optional<QUrl>> DeepLinkSource::initialLink() const
{
    const QString method = QStringLiteral("getInitialLink");
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method);
    if (reply.isNull())
        co_return std::nullopt;
    co_return QUrl(platform::expectString(reply, method));
}

void DeepLinkSource::listen()
{
    if (isListening())
        return;
    engine::EventChannel events(platformMessenger(), QString::fromLatin1(kEvents));
    m_subscription = events.listen({}, nullptr);
    connect(m_subscription.get(), &engine::EventSubscription::event, this, [this](const QVariant &event) {
        if (event.typeId() == QMetaType::QString)
            Q_EMIT linkReceived(QUrl(event.toString()));
        else
            Q_EMIT streamError(QStringLiteral("malformed-event"),
                               QStringLiteral("a link event that is not text"));
    });
    connect(m_subscription.get(), &engine::EventSubscription::error, this,
            [this](const QString &code, const QString &message, const QVariant &) {
                Q_EMIT streamError(code, message);
            });
}

void DeepLinkSource::cancel()
{
    m_subscription.reset();
}

bool DeepLinkSource::isListening() const
{
    return m_subscription && m_subscription->isActive();
}

} // namespace kav::app
