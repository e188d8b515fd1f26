#include "platform/sim_info.h"

#include "platform/platform_reply.h"

namespace kav::app {

QCoro::Task<QList<QVariantMap>> SimInfo::getSimCards()
{
    const QString method = QStringLiteral("getSimCards");
    const QVariantList list =
        platform::expectList(co_await platform::channel("kavandor/sim_info").invokeMethod(method), method);
    QList<QVariantMap> cards;
    for (const QVariant &card : list)
        cards << platform::expectMap(card, method);
    co_return cards;
}

} // namespace kav::app
