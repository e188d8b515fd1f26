#pragma once
// The desktop's local-notification facility as the notification service uses it, and its
// implementation over the freedesktop notification server (org.freedesktop.Notifications on the
// session bus).
#include "services/notifications/notification_channels.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QString>

#include <optional>

namespace kav::app {

// One notification as handed to the facility.
struct LocalNotificationRequest {
    int id = 0;
    QString title;
    QString body;
    std::optional<NotificationChannel> channel; // none: the facility's default
    QString payload;                            // JSON text or empty
    bool sound = true;
    bool vibration = true;
    bool hideContent = false;

    bool operator==(const LocalNotificationRequest &) const = default;
};

class LocalNotificationFacility {
public:
    virtual ~LocalNotificationFacility() = default;

    // Prepares the facility; fails with engine::PlatformException when it cannot be prepared.
    virtual QCoro::Task<> initialize() = 0;
    // Shows one notification; fails with engine::PlatformException when it could not be shown.
    virtual QCoro::Task<> show(LocalNotificationRequest request) = 0;
    // Whether the application may post notifications; never fails.
    virtual QCoro::Task<bool> requestPermission() = 0;
};

// Posts through the desktop notification server with the Notify method. The channel becomes the
// urgency hint (kavandor_high critical, kavandor_medium and no channel normal); with sound off the
// "suppress-sound" hint is set; with hidden content the body is left out; a server that renders body
// markup gets the body escaped, so it shows as written. A missing bus or server
// fails the post with engine::PlatformException code "unavailable".
class DBusNotificationFacility final : public LocalNotificationFacility {
public:
    static constexpr const char *Service = "org.freedesktop.Notifications";
    static constexpr const char *Path = "/org/freedesktop/Notifications";
    static constexpr const char *Interface = "org.freedesktop.Notifications";

    // The session bus unless another connection is given.
    explicit DBusNotificationFacility(QDBusConnection connection = QDBusConnection::sessionBus());

    QCoro::Task<> initialize() override;
    QCoro::Task<> show(LocalNotificationRequest request) override;
    // Desktop notifications need no grant: true exactly when a notification server answers.
    QCoro::Task<bool> requestPermission() override;

    // The application name given with every notification.
    static QString appName();
    // The urgency hint for a channel: 2 (critical) for kavandor_high, 1 (normal) otherwise.
    static uchar urgencyFor(const std::optional<NotificationChannel> &channel);

private:
    QDBusConnection m_connection;
};

} // namespace kav::app
