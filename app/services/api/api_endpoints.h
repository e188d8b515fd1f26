#pragma once
// Request paths of the backend. Path parameters are percent-encoded as one path segment, so no
// value can change which resource is addressed; an empty value (or "." / "..") is refused with
// ApiError "INVALID_ARGUMENT" before anything is sent.
#include <QString>

namespace kav::app {

struct ApiEndpoints {
    static inline const QString apiPrefix = QStringLiteral("/api/v1");
    static inline const QString authDevice = QStringLiteral("/api/v1/auth/device");
    static inline const QString authRefresh = QStringLiteral("/api/v1/auth/refresh");
    static inline const QString health = QStringLiteral("/api/v1/health");

    // One path segment: every character outside the unreserved set percent-encoded (a "+" becomes
    // "%2B"). Throws ApiError "INVALID_ARGUMENT" for an empty value, "." and "..".
    static QString segment(const QString &value);

    static QString alertMarkRead(const QString &alertId);
    static QString urlReputation(const QString &domain);
    static QString sourceUpdate(const QString &slug);
    static QString scamPhoneReputation(const QString &phoneNumber); // takes the number as typed
    static QString rogueApTrustedRemove(const QString &id);

    static QString devicePushToken(const QString &deviceId);
    static QString deviceAntiTheft(const QString &deviceId);
    static QString deviceSecurity(const QString &deviceId);
    static QString deviceLocationHistory(const QString &deviceId);
    static QString deviceSimHistory(const QString &deviceId);
    static QString deviceTrustedSim(const QString &deviceId);
    static QString deviceLocate(const QString &deviceId);
    static QString deviceLock(const QString &deviceId);
    static QString deviceRing(const QString &deviceId);
    static QString deviceWipe(const QString &deviceId);
    static QString deviceStolen(const QString &deviceId);
    static QString deviceLost(const QString &deviceId);
    static QString deviceRecovered(const QString &deviceId);

    static QString desktopNetworkRuleDelete(const QString &id);
    static QString desktopVtIp(const QString &ip);
    static QString desktopVtHash(const QString &hash);

    static QString taxiiCollectionObjects(const QString &collectionId);

    static QString webhookDelete(const QString &id);
    static QString webhookTest(const QString &id);
    static QString webhookEnable(const QString &id);
    static QString webhookDisable(const QString &id);
    static QString playbookExecute(const QString &id);
    static QString playbookEnable(const QString &id);
    static QString playbookDisable(const QString &id);
    static QString integration(const QString &id);
};

} // namespace kav::app
