#include "platform/platform_reply.h"

namespace kav::app::platform {

void malformedReply(const QString &method, const char *expected)
{
    throw engine::PlatformException(QStringLiteral("malformed-reply"),
                                    QStringLiteral("%1: the plug-in answered something other than %2")
                                        .arg(method, QString::fromLatin1(expected)));
}

bool expectBool(const QVariant &reply, const QString &method)
{
    if (reply.typeId() != QMetaType::Bool)
        malformedReply(method, "true or false");
    return reply.toBool();
}

QString expectString(const QVariant &reply, const QString &method)
{
    if (reply.typeId() != QMetaType::QString)
        malformedReply(method, "text");
    return reply.toString();
}

QVariantMap expectMap(const QVariant &reply, const QString &method)
{
    if (reply.typeId() != QMetaType::QVariantMap)
        malformedReply(method, "a map");
    return reply.toMap();
}

QVariantList expectList(const QVariant &reply, const QString &method)
{
    if (reply.typeId() != QMetaType::QVariantList)
        malformedReply(method, "a list");
    return reply.toList();
}

int expectInt(const QVariant &reply, const QString &method)
{
    if (reply.typeId() != QMetaType::Int)
        malformedReply(method, "an integer");
    return reply.toInt();
}

double expectNumber(const QVariant &reply, const QString &method)
{
    switch (reply.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return reply.toDouble();
    default:
        malformedReply(method, "a number");
    }
}

} // namespace kav::app::platform
