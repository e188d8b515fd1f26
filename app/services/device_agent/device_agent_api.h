#pragma once
// The device-scoped calls of the device agent, its capabilities and the console: a thin layer over the
// backend client's raw requests under /api/v1/device/{id}/ (so through its interceptors: auth headers,
// retries, the cache for GETs), adding no retries or error mapping of its own. Failures are the HTTP
// client's own (HttpFailure); a list answer without its list throws JsonFormatError with the text
// quoted below. The device id is encoded as one path segment, and so is a command id.
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kav::app {

class KavandorApiClient;

class DeviceAgentApi {
public:
    // `deviceId` must not be empty (ApiError "INVALID_ARGUMENT" when it is).
    explicit DeviceAgentApi(QString deviceId, KavandorApiClient *client = nullptr);

    const QString &deviceId() const { return m_deviceId; }

    // GET .../settings: the whole answer object.
    QCoro::Task<QJsonObject> getSettings();
    // GET .../commands/pending, never from the cache: the objects of "commands" (other entries
    // dropped). "Unexpected pending-commands response: missing \"commands\" list" otherwise.
    QCoro::Task<QList<QJsonObject>> fetchPendingCommands();
    // POST .../commands/{commandId}/ack {"result", "error"}, both always present.
    QCoro::Task<> ackCommand(QString commandId, QString result = {}, QString error = {});
    // POST .../location with the location object.
    QCoro::Task<> reportLocation(QJsonObject location);
    // POST .../sim with the SIM records as an array.
    QCoro::Task<> reportSims(QJsonArray sims);
    // GET .../sim: the objects of "sims" ("Unexpected current-SIMs response: missing \"sims\" list").
    QCoro::Task<QList<QJsonObject>> getCurrentSims();
    // POST .../selfie {"image_url", "image_hash", "trigger_type", "attempt_count"}: the answer object.
    QCoro::Task<QJsonObject> uploadSelfie(QString imageUrl, QString imageHash, QString triggerType,
                                          int attemptCount);
    // GET .../selfies: the objects of "selfies" ("Unexpected selfies response: missing \"selfies\"
    // list").
    QCoro::Task<QList<QJsonObject>> getSelfies();

    // The path prefix, "/api/v1/device/" + the encoded id (no trailing slash).
    QString base() const;

private:
    KavandorApiClient &client() const;
    QCoro::Task<QList<QJsonObject>> fetchList(QString suffix, QString key, QString message, bool fresh);

    QString m_deviceId;
    KavandorApiClient *m_client;
};

} // namespace kav::app
