#pragma once
// The device and anti-theft endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
//
// Every method except registerDevice and auditOSVulnerabilities addresses /api/v1/device/{deviceId}/...
// with the device id the client holds: without one it throws ApiError "NO_DEVICE_ID" before anything
// is sent. Answers are handed over as JSON, untyped. GETs are cached for 300 s by the path rule;
// `forceRefresh` skips the cached answer (the fresh answer is stored again).
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace kav::app {

class KavandorApiClient;

class DeviceEndpoints {
public:
    // POST /api/v1/auth/device with the collected device description, every entry of `extra` written
    // over it. The answer (an empty object for none) goes through the credential store before it is
    // returned. Unlike the start-up registration it posts even without a collected device id and lets
    // every failure through.
    QCoro::Task<QJsonObject> registerDevice(QJsonObject extra = {});
    // POST .../push-token {"token", "platform": "windows"}. An empty token throws "INVALID_ARGUMENT"
    // before the device id is looked at.
    QCoro::Task<bool> registerPushToken(QString token);
    // GET .../settings; object or empty.
    QCoro::Task<QJsonObject> getAntiTheftSettings(bool forceRefresh = false);
    // PUT .../settings {"device_id", then the settings in key order under their server names
    // (settingsKeySent)}; a later entry that lands on the same key replaces the earlier one.
    QCoro::Task<bool> updateAntiTheftSettings(QJsonObject settings);
    // GET .../security-status; object or empty.
    QCoro::Task<QJsonObject> getDeviceSecurityStatus(bool forceRefresh = false);
    // Not available on this platform: always throws "UNSUPPORTED_PLATFORM"; sends nothing.
    QCoro::Task<QJsonObject> auditOSVulnerabilities();
    // GET .../location/history; the "locations" array ("BAD_RESPONSE" when it is not one).
    QCoro::Task<QJsonArray> getLocationHistory(bool forceRefresh = false);
    // GET .../sim/history; the "events" array ("BAD_RESPONSE" when it is not one).
    QCoro::Task<QJsonArray> getSIMHistory(bool forceRefresh = false);
    // POST .../sim/trusted {"iccid"}.
    QCoro::Task<bool> addTrustedSIM(QString iccid);
    // Remote commands; the answers carry "command_id". Object or empty.
    QCoro::Task<QJsonObject> locateDevice();
    // The body is {"message"} when the message is not empty, else {}.
    QCoro::Task<QJsonObject> lockDevice(QString message = {});
    QCoro::Task<QJsonObject> ringDevice();
    // The body is always {"confirmation_id": "WIPE", "factory_reset": true, "wipe_sd_card": false,
    // "wipe_esim": false}.
    QCoro::Task<QJsonObject> wipeDevice();
    QCoro::Task<bool> markDeviceStolen();
    QCoro::Task<bool> markDeviceLost();
    QCoro::Task<bool> markDeviceRecovered();

    // The server's name of an anti-theft settings key ("lock_enabled" → "enable_remote_lock"); other
    // keys unchanged.
    static QString settingsKeySent(const QString &callerKey);

private:
    KavandorApiClient &client();
};

} // namespace kav::app
