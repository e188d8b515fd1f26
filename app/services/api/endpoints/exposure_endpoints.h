#pragma once
// The personal-exposure endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/exposure_models.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace kav::app {

class KavandorApiClient;

class ExposureEndpoints {
public:
    // POST /api/v1/darkweb/check/email with {"email"}.
    QCoro::Task<BreachCheckResult> checkEmailBreaches(QString email);
    // POST /api/v1/darkweb/check/password with {"password_hash_prefix"}: the caller sends only a
    // prefix of the password's digest, never the password.
    QCoro::Task<PasswordBreachResult> checkPasswordBreaches(QString passwordHashPrefix);
    // GET /api/v1/darkweb/alerts: the "unread" entries, then the "read" ones; ApiError
    // "BAD_RESPONSE" unless both lists are there.
    QCoro::Task<QList<BreachAlert>> getBreachAlerts();
    // POST /api/v1/footprint/scan with the caller's object; the answer object.
    QCoro::Task<QJsonObject> scanDigitalFootprint(QJsonObject request);
    // POST /api/v1/footprint/removal with {"broker_id"}; the answer object.
    QCoro::Task<QJsonObject> requestDataRemoval(QString brokerId);
    // GET /api/v1/footprint/brokers: the answer, which must be an array (ApiError "BAD_RESPONSE").
    QCoro::Task<QJsonArray> getDataBrokers();
    // POST /api/v1/social/username-scan with the trimmed name; ApiError "INVALID_ARGUMENT" (nothing
    // sent) when nothing is left. The answer object ({} for no body).
    QCoro::Task<QJsonObject> scanUsername(QString username);
    // GET /api/v1/apps/trackers (cached a day): the catalogue under "trackers" (or a bare array).
    QCoro::Task<QList<TrackerInfo>> getTrackers();
    // GET /api/v1/supply-chain/trackers (cached a day): the signature texts of the "trackers" list;
    // ApiError "BAD_RESPONSE" without that list.
    QCoro::Task<QStringList> getTrackerSignatures();

private:
    KavandorApiClient &client();
};

} // namespace kav::app
