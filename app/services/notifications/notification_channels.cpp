#include "services/notifications/notification_channels.h"

namespace kav::app {

const NotificationChannel &NotificationChannel::high()
{
    static const NotificationChannel channel{QStringLiteral("kavandor_high"),
                                             QStringLiteral("High Priority Alerts"),
                                             QStringLiteral("High severity security threats"),
                                             NotificationImportance::high,
                                             NotificationPriority::high,
                                             true,
                                             true};
    return channel;
}

const NotificationChannel &NotificationChannel::medium()
{
    static const NotificationChannel channel{QStringLiteral("kavandor_medium"),
                                             QStringLiteral("Medium Priority Alerts"),
                                             QStringLiteral("Medium severity security events"),
                                             NotificationImportance::defaultImportance,
                                             NotificationPriority::defaultPriority,
                                             true,
                                             true};
    return channel;
}

} // namespace kav::app
