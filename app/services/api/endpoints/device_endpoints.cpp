#include "services/api/endpoints/device_endpoints.h"

#include "services/api/kavandor_api_client.h"

#include <QHash>

namespace kav::app {

KavandorApiClient &DeviceEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QString DeviceEndpoints::settingsKeySent(const QString &callerKey)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("locate_enabled"), QStringLiteral("enable_remote_locate")},
        {QStringLiteral("lock_enabled"), QStringLiteral("enable_remote_lock")},
        {QStringLiteral("wipe_enabled"), QStringLiteral("enable_remote_wipe")},
        {QStringLiteral("thief_selfie_enabled"), QStringLiteral("enable_thief_selfie")},
        {QStringLiteral("sim_monitoring_enabled"), QStringLiteral("enable_sim_alert")},
        {QStringLiteral("max_unlock_attempts"), QStringLiteral("selfie_after_attempts")},
    };
    return names.value(callerKey, callerKey);
}

QCoro::Task<QJsonObject> DeviceEndpoints::registerDevice(QJsonObject extra)
{
    QJsonObject body = client().collectDeviceData();
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
        body.insert(it.key(), it.value());
    const auto answer = co_await client().call(ApiRequest::post(ApiEndpoints::authDevice, body));
    const QJsonObject result = KavandorApiClient::readObjectOrEmpty(answer);
    co_await client().storeRegistrationCredentials(result);
    co_return result;
}

QCoro::Task<bool> DeviceEndpoints::registerPushToken(QString token)
{
    if (token.isEmpty())
        throw ApiError(QStringLiteral("A non-empty push token is required"), std::nullopt,
                       ApiError::InvalidArgument);
    const QString path = ApiEndpoints::devicePushToken(co_await client().settledDeviceId());
    const QJsonObject body{{QStringLiteral("token"), token},
                           {QStringLiteral("platform"), QStringLiteral("windows")}};
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path, body));
    co_return true;
}

QCoro::Task<QJsonObject> DeviceEndpoints::getAntiTheftSettings(bool forceRefresh)
{
    const QString path = ApiEndpoints::deviceAntiTheft(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::get(path).withForceRefresh(forceRefresh));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<bool> DeviceEndpoints::updateAntiTheftSettings(QJsonObject settings)
{
    const QString deviceId = co_await client().settledDeviceId();
    QJsonObject body{{QStringLiteral("device_id"), deviceId}};
    for (auto it = settings.constBegin(); it != settings.constEnd(); ++it)
        body.insert(settingsKeySent(it.key()), it.value());
    const ApiRequest request = ApiRequest::put(ApiEndpoints::deviceAntiTheft(deviceId), body);
    [[maybe_unused]] const auto answer = co_await client().call(request);
    co_return true;
}

QCoro::Task<QJsonObject> DeviceEndpoints::getDeviceSecurityStatus(bool forceRefresh)
{
    const QString path = ApiEndpoints::deviceSecurity(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::get(path).withForceRefresh(forceRefresh));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DeviceEndpoints::auditOSVulnerabilities()
{
    throw ApiError(QStringLiteral("OS vulnerability audit is only supported on Android and iOS"),
                   std::nullopt, ApiError::UnsupportedPlatform);
    co_return QJsonObject();
}

QCoro::Task<QJsonArray> DeviceEndpoints::getLocationHistory(bool forceRefresh)
{
    const QString path = ApiEndpoints::deviceLocationHistory(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::get(path).withForceRefresh(forceRefresh));
    co_return KavandorApiClient::readRequiredList(
        answer, QStringLiteral("locations"),
        QStringLiteral("Unexpected location history response: missing \"locations\" list"));
}

QCoro::Task<QJsonArray> DeviceEndpoints::getSIMHistory(bool forceRefresh)
{
    const QString path = ApiEndpoints::deviceSimHistory(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::get(path).withForceRefresh(forceRefresh));
    co_return KavandorApiClient::readRequiredList(
        answer, QStringLiteral("events"),
        QStringLiteral("Unexpected SIM history response: missing \"events\" list"));
}

QCoro::Task<bool> DeviceEndpoints::addTrustedSIM(QString iccid)
{
    const QString path = ApiEndpoints::deviceTrustedSim(co_await client().settledDeviceId());
    const QJsonObject body{{QStringLiteral("iccid"), iccid}};
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path, body));
    co_return true;
}

QCoro::Task<QJsonObject> DeviceEndpoints::locateDevice()
{
    const QString path = ApiEndpoints::deviceLocate(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::post(path));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DeviceEndpoints::lockDevice(QString message)
{
    const QString path = ApiEndpoints::deviceLock(co_await client().settledDeviceId());
    QJsonObject body;
    if (!message.isEmpty())
        body.insert(QStringLiteral("message"), message);
    const auto answer = co_await client().call(ApiRequest::post(path, body));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DeviceEndpoints::ringDevice()
{
    const QString path = ApiEndpoints::deviceRing(co_await client().settledDeviceId());
    const auto answer = co_await client().call(ApiRequest::post(path));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<QJsonObject> DeviceEndpoints::wipeDevice()
{
    const QString path = ApiEndpoints::deviceWipe(co_await client().settledDeviceId());
    const QJsonObject body{{QStringLiteral("confirmation_id"), QStringLiteral("WIPE")},
                           {QStringLiteral("factory_reset"), true},
                           {QStringLiteral("wipe_sd_card"), false},
                           {QStringLiteral("wipe_esim"), false}};
    const auto answer = co_await client().call(ApiRequest::post(path, body));
    co_return KavandorApiClient::readObjectOrEmpty(answer);
}

QCoro::Task<bool> DeviceEndpoints::markDeviceStolen()
{
    const QString path = ApiEndpoints::deviceStolen(co_await client().settledDeviceId());
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path));
    co_return true;
}

QCoro::Task<bool> DeviceEndpoints::markDeviceLost()
{
    const QString path = ApiEndpoints::deviceLost(co_await client().settledDeviceId());
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path));
    co_return true;
}

QCoro::Task<bool> DeviceEndpoints::markDeviceRecovered()
{
    const QString path = ApiEndpoints::deviceRecovered(co_await client().settledDeviceId());
    [[maybe_unused]] const auto answer = co_await client().call(ApiRequest::post(path));
    co_return true;
}

} // namespace kav::app
