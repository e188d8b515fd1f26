#include "platform/cloud_core.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/cloud_core";
}

QCoro::Task<QStringList> CloudCore::apps()
{
    const QString method = QStringLiteral("apps");
    const QVariantList list =
        platform::expectList(co_await platform::channel(kChannel).invokeMethod(method), method);
    QStringList names;
    for (const QVariant &name : list)
        names << name.toString();
    co_return names;
}

QCoro::Task<> CloudCore::initializeCore()
{
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("initializeCore"));
}

QCoro::Task<> CloudCore::initializeApp()
{
    co_await platform::channel(kChannel).invokeMethod(QStringLiteral("initializeApp"));
}

} // namespace kav::app
