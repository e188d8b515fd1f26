#pragma once
// Shared by the plug-in clients: the method channel of a plug-in over the current platform messenger,
// and checks of a reply's type. A reply of the wrong type is the platform side's fault and surfaces as
// engine::PlatformException with the code "malformed-reply"; a missing plug-in stays
// engine::MissingPluginException.
#include "core/platform_messenger.h"

#include <kavengine/channels.h>

#include <QVariant>

namespace kav::app::platform {

inline engine::MethodChannel channel(const char *name)
{
    return engine::MethodChannel(platformMessenger(), QString::fromLatin1(name));
}

[[noreturn]] void malformedReply(const QString &method, const char *expected);

bool expectBool(const QVariant &reply, const QString &method);
QString expectString(const QVariant &reply, const QString &method);
QVariantMap expectMap(const QVariant &reply, const QString &method);
QVariantList expectList(const QVariant &reply, const QString &method);
int expectInt(const QVariant &reply, const QString &method);
double expectNumber(const QVariant &reply, const QString &method);

} // namespace kav::app::platform
