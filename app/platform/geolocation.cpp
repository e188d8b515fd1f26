#include "platform/geolocation.h"

#include "platform/platform_reply.h"

namespace kav::app {

namespace {
constexpr const char *kChannel = "kavandor/geolocation";

Position positionFrom(const QVariantMap &m, const QString &method)
{
    Position p;
    p.latitude = platform::expectNumber(m.value(QStringLiteral("latitude")), method);
    p.longitude = platform::expectNumber(m.value(QStringLiteral("longitude")), method);
    p.timestamp = QDateTime::fromMSecsSinceEpoch(m.value(QStringLiteral("timestamp")).toLongLong(), Qt::UTC);
    p.altitude = m.value(QStringLiteral("altitude")).toDouble();
    p.accuracy = m.value(QStringLiteral("accuracy")).toDouble();
    p.heading = m.value(QStringLiteral("heading")).toDouble();
    p.speed = m.value(QStringLiteral("speed")).toDouble();
    return p;
}

LocationPermission permissionFrom(const QString &name)
{
    if (name == u"denied")
        return LocationPermission::denied;
    if (name == u"deniedForever")
        return LocationPermission::deniedForever;
    if (name == u"whileInUse")
        return LocationPermission::whileInUse;
    if (name == u"always")
        return LocationPermission::always;
    return LocationPermission::unableToDetermine;
}

QCoro::Task<LocationPermission> permissionCall(QString method)
{
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method);
    co_return permissionFrom(platform::expectString(reply, method));
}
} // namespace

QCoro::Task<bool> Geolocation::isLocationServiceEnabled()
{
    const QString method = QStringLiteral("isLocationServiceEnabled");
    co_return platform::expectBool(co_await platform::channel(kChannel).invokeMethod(method), method);
}

QCoro::Task<LocationPermission> Geolocation::checkPermission()
{
    return permissionCall(QStringLiteral("checkPermission"));
}

QCoro::Task<LocationPermission> Geolocation::requestPermission()
{
    return permissionCall(QStringLiteral("requestPermission"));
}

QCoro::Task<Position> Geolocation::getCurrentPosition(std::chrono::milliseconds timeLimit)
{
    const QString method = QStringLiteral("getCurrentPosition");
    const QVariantMap args{{QStringLiteral("timeLimitMs"), int(timeLimit.count())}};
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method, args);
    co_return positionFrom(platform::expectMap(reply, method), method);
}

QCoro::Task<std::optional<Position>> Geolocation::getLastKnownPosition()
{
    const QString method = QStringLiteral("getLastKnownPosition");
    const QVariant reply = co_await platform::channel(kChannel).invokeMethod(method);
    if (reply.isNull())
        co_return std::nullopt;
    co_return positionFrom(platform::expectMap(reply, method), method);
}

} // namespace kav::app
