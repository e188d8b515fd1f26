#include "permissions/permissions_plugin.h"

namespace kav::plugins {

std::optional<QString> desktopPermissionStatus(const QString &permission)
{
    // Nothing here is gated per application on this desktop.
    static const QStringList kUngated = {
        QStringLiteral("phone"),          QStringLiteral("sms"),
        QStringLiteral("location"),       QStringLiteral("locationWhenInUse"),
        QStringLiteral("locationAlways"), QStringLiteral("notification"),
        QStringLiteral("camera"),         QStringLiteral("microphone"),
        QStringLiteral("storage"),        QStringLiteral("contacts"),
    };
    if (kUngated.contains(permission))
        return QStringLiteral("granted");
    return std::nullopt;
}

PermissionsPlugin::PermissionsPlugin(engine::BinaryMessenger *messenger)
    : m_channel(messenger, QString::fromLatin1(kPermissionsChannel))
{
    m_channel.setMethodCallHandler([](const engine::MethodCall &call, engine::MethodResult result) {
        const QVariantMap args = call.arguments.toMap();
        auto unknown = [&result](const QString &name) {
            result.error(QStringLiteral("INVALID_ARGUMENT"),
                         QStringLiteral("unknown permission: %1").arg(name));
        };
        auto invalid = [&result](const QString &message) {
            result.error(QStringLiteral("INVALID_ARGUMENT"), message);
        };
        if (call.method == u"checkPermissionStatus") {
            const QVariant value = args.value(QStringLiteral("permission"));
            if (value.typeId() != QMetaType::QString)
                return invalid(QStringLiteral("the permission must be given by name"));
            const QString name = value.toString();
            const auto status = desktopPermissionStatus(name);
            return status ? result.success(*status) : unknown(name);
        }
        if (call.method == u"requestPermissions") {
            // Nothing asked is not "everything granted": the list must be there and hold names only.
            const QVariant list = args.value(QStringLiteral("permissions"));
            if (list.typeId() != QMetaType::QVariantList)
                return invalid(QStringLiteral("the permissions must be a list of names"));
            QVariantMap statuses;
            const QVariantList names = list.toList();
            for (const QVariant &value : names) {
                if (value.typeId() != QMetaType::QString)
                    return invalid(QStringLiteral("the permissions must be a list of names"));
                const QString name = value.toString();
                const auto status = desktopPermissionStatus(name);
                if (!status)
                    return unknown(name);
                statuses.insert(name, *status);
            }
            return result.success(statuses);
        }
        if (call.method == u"shouldShowRequestRationale")
            return result.success(false);
        if (call.method == u"openAppSettings") // no per-application settings page on this desktop
            return result.success(false);
        result.notImplemented();
    });
}

PermissionsPlugin::~PermissionsPlugin()
{
    m_channel.setMethodCallHandler({});
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavPermissionsPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::PermissionsPlugin>(registrar->messenger()));
}
