#pragma once
// The notification channels the application posts on.
#include <QString>

namespace kav::app {

enum class NotificationImportance { low, defaultImportance, high };
enum class NotificationPriority { low, defaultPriority, high };

class NotificationChannel {
public:
    // "kavandor_high": high severity security threats.
    static const NotificationChannel &high();
    // "kavandor_medium": medium severity security events.
    static const NotificationChannel &medium();

    QString id;
    QString name;
    QString description;
    NotificationImportance importance = NotificationImportance::defaultImportance;
    NotificationPriority priority = NotificationPriority::defaultPriority;
    bool playSound = true;
    bool enableVibration = true;

    bool operator==(const NotificationChannel &) const = default;
};

} // namespace kav::app
