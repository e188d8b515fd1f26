#include "services/api/api_endpoints.h"

#include "services/api/api_error.h"

#include <QUrl>

namespace kav::app {

QString ApiEndpoints::segment(const QString &value)
{
    if (value.isEmpty())
        throw ApiError(QStringLiteral("A path parameter must not be empty."), std::nullopt,
                       ApiError::InvalidArgument);
    if (value == u"." || value == u"..")
        throw ApiError(QStringLiteral("A path parameter must not be \".\" or \"..\"."), std::nullopt,
                       ApiError::InvalidArgument);
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

namespace {
QString join(const QString &prefix, const QString &value, const QString &suffix = {})
{
    return ApiEndpoints::apiPrefix + prefix + ApiEndpoints::segment(value) + suffix;
}
QString device(const QString &deviceId, const char *suffix)
{
    return join(QStringLiteral("/device/"), deviceId, QString::fromLatin1(suffix));
}
} // namespace

QString ApiEndpoints::alertMarkRead(const QString &alertId)
{
    return join(QStringLiteral("/alerts/"), alertId, QStringLiteral("/read"));
}
QString ApiEndpoints::urlReputation(const QString &domain)
{
    return join(QStringLiteral("/url/reputation/"), domain);
}
QString ApiEndpoints::sourceUpdate(const QString &slug)
{
    return join(QStringLiteral("/sources/"), slug);
}
QString ApiEndpoints::scamPhoneReputation(const QString &phoneNumber)
{
    return join(QStringLiteral("/scam/phone/"), phoneNumber);
}
QString ApiEndpoints::rogueApTrustedRemove(const QString &id)
{
    return join(QStringLiteral("/network/rogue-ap/trusted/"), id);
}

QString ApiEndpoints::devicePushToken(const QString &deviceId)
{
    return device(deviceId, "/push-token");
}
QString ApiEndpoints::deviceAntiTheft(const QString &deviceId)
{
    return device(deviceId, "/settings");
}
QString ApiEndpoints::deviceSecurity(const QString &deviceId)
{
    return device(deviceId, "/security-status");
}
QString ApiEndpoints::deviceLocationHistory(const QString &deviceId)
{
    return device(deviceId, "/location/history");
}
QString ApiEndpoints::deviceSimHistory(const QString &deviceId)
{
    return device(deviceId, "/sim/history");
}
QString ApiEndpoints::deviceTrustedSim(const QString &deviceId)
{
    return device(deviceId, "/sim/trusted");
}
QString ApiEndpoints::deviceLocate(const QString &deviceId)
{
    return device(deviceId, "/locate");
}
QString ApiEndpoints::deviceLock(const QString &deviceId)
{
    return device(deviceId, "/lock");
}
QString ApiEndpoints::deviceRing(const QString &deviceId)
{
    return device(deviceId, "/ring");
}
QString ApiEndpoints::deviceWipe(const QString &deviceId)
{
    return device(deviceId, "/wipe");
}
QString ApiEndpoints::deviceStolen(const QString &deviceId)
{
    return device(deviceId, "/mark-stolen");
}
QString ApiEndpoints::deviceLost(const QString &deviceId)
{
    return device(deviceId, "/mark-lost");
}
QString ApiEndpoints::deviceRecovered(const QString &deviceId)
{
    return device(deviceId, "/mark-recovered");
}

QString ApiEndpoints::desktopNetworkRuleDelete(const QString &id)
{
    return join(QStringLiteral("/desktop/network/rules/"), id);
}
QString ApiEndpoints::desktopVtIp(const QString &ip)
{
    return join(QStringLiteral("/desktop/virustotal/ip/"), ip);
}
QString ApiEndpoints::desktopVtHash(const QString &hash)
{
    return join(QStringLiteral("/desktop/virustotal/hash/"), hash);
}

QString ApiEndpoints::taxiiCollectionObjects(const QString &collectionId)
{
    return QStringLiteral("/taxii2/collections/") + segment(collectionId) + QStringLiteral("/objects");
}

QString ApiEndpoints::webhookDelete(const QString &id)
{
    return join(QStringLiteral("/webhooks/"), id);
}
QString ApiEndpoints::webhookTest(const QString &id)
{
    return join(QStringLiteral("/webhooks/"), id, QStringLiteral("/test"));
}
QString ApiEndpoints::webhookEnable(const QString &id)
{
    return join(QStringLiteral("/webhooks/"), id, QStringLiteral("/enable"));
}
QString ApiEndpoints::webhookDisable(const QString &id)
{
    return join(QStringLiteral("/webhooks/"), id, QStringLiteral("/disable"));
}
QString ApiEndpoints::playbookExecute(const QString &id)
{
    return join(QStringLiteral("/playbooks/"), id, QStringLiteral("/execute"));
}
QString ApiEndpoints::playbookEnable(const QString &id)
{
    return join(QStringLiteral("/playbooks/"), id, QStringLiteral("/enable"));
}
QString ApiEndpoints::playbookDisable(const QString &id)
{
    return join(QStringLiteral("/playbooks/"), id, QStringLiteral("/disable"));
}
QString ApiEndpoints::integration(const QString &id)
{
    return join(QStringLiteral("/integrations/"), id);
}

} // namespace kav::app
