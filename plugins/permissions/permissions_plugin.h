#pragma once
// Runtime permissions. This desktop gates none of the permissions the application asks about (phone
// state, SMS, location, notifications, camera, microphone, storage, contacts): each is "granted", and a
// request answers the same statuses. A permission name the plug-in does not know is refused.
// Statuses: "granted", "denied", "permanentlyDenied", "restricted", "limited", "provisional".
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QStringList>

#include <optional>

namespace kav::plugins {

inline constexpr char kPermissionsChannel[] = "kavandor/permissions";

// The status of a known permission on this desktop; nothing for an unknown name.
std::optional<QString> desktopPermissionStatus(const QString &permission);

class PermissionsPlugin final : public engine::Plugin {
public:
    explicit PermissionsPlugin(engine::BinaryMessenger *messenger);
    ~PermissionsPlugin() override;

private:
    engine::MethodChannel m_channel;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavPermissionsPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
