#pragma once
// Links the device registered with the backend to the account signed in on the account service:
// POST /api/v1/device/<id>/claim with the account's access token, on a client of its own (12 s
// time-outs, no interceptors). The account token goes only to the built-in backend over https (or
// to a loopback backend that was made the trusted one), never to a user-set custom server.
#include <QCoro/QCoroTask>
#include <QString>

namespace kav::app {

class DeviceClaimService {
public:
    // `trustedBaseUrl`: the only backend the token may be sent to (default: the built-in one).
    explicit DeviceClaimService(QString trustedBaseUrl = {});

    static DeviceClaimService &instance();
    static void setInstance(DeviceClaimService *service); // not owned; nullptr restores

    // True only when the device was linked. Never throws; each outcome prints one line.
    QCoro::Task<bool> claimIfReady();

    // Whether the backend of this moment may receive the account token.
    bool backendTrusted() const;

private:
    QString m_trustedBaseUrl;
};

} // namespace kav::app
