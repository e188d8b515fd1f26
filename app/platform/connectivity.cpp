#include "platform/connectivity.h"

#include "platform/platform_reply.h"

#include <QMetaMethod>

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/connectivity";
constexpr const char *kEvents = "kavandor/connectivity/status";

ConnectivityResults typesFrom(const QVariantList &names)
{
    ConnectivityResults types;
    for (const QVariant &name : names)
        types << connectivityTypeFromName(name.toString());
    return types;
}
} // namespace

ConnectivityType connectivityTypeFromName(const QString &name)
{
    for (auto t :
         {ConnectivityType::wifi, ConnectivityType::mobile, ConnectivityType::ethernet, ConnectivityType::vpn,
          ConnectivityType::bluetooth, ConnectivityType::satellite, ConnectivityType::none}) {
        if (connectivityTypeName(t) == name)
            return t;
    }
    return ConnectivityType::other;
}

PlatformConnectivity::~PlatformConnectivity() = default;

QCoro::Task<ConnectivityResults> PlatformConnectivity::checkConnectivity()
{
    const QString method = QStringLiteral("check");
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method);
    co_return typesFrom(platform::expectList(reply, method));
}

void PlatformConnectivity::listen()
{
    if (isListening())
        return;
    engine::EventChannel events(platformMessenger(), QString::fromLatin1(kEvents));
    m_subscription = events.listen({}, nullptr);
    connect(m_subscription.get(), &engine::EventSubscription::event, this, [this](const QVariant &event) {
        if (event.typeId() == QMetaType::QVariantList)
            Q_EMIT connectivityChanged(typesFrom(event.toList()));
        else
            Q_EMIT streamError(QStringLiteral("malformed-event"),
                               QStringLiteral("a connectivity event that is not a list"));
    });
    connect(m_subscription.get(), &engine::EventSubscription::error, this,
            [this](const QString &code, const QString &message, const QVariant &) {
                Q_EMIT streamError(code, message);
            });
}

void PlatformConnectivity::cancel()
{
    m_subscription.reset();
}

void PlatformConnectivity::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&ConnectivitySource::connectivityChanged))
        listen();
}

bool PlatformConnectivity::isListening() const
{
    return m_subscription && m_subscription->isActive();
}

} // namespace kav::app
