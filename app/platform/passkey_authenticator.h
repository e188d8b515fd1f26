#pragma once
// The passkey (WebAuthn) authenticator through the passkeys plug-in: a connected security key.
// register/authenticate take the creation or assertion request as WebAuthn JSON (binary values as
// base64url text) and answer RegistrationResponseJSON / AuthenticationResponseJSON. Refusals,
// cancellation, time-outs and a missing key come back as engine::PlatformException (a refused
// registration because of the exclude list has the code "CREDENTIAL_EXCLUDED" and the word "exclude"
// in its message; no key: "NO_AUTHENTICATOR").
#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace kav::app {

class PasskeyAuthenticator {
public:
    static QCoro::Task<bool> isAvailable();
    static QCoro::Task<QJsonObject> registerCredential(QJsonObject creationRequest);
    static QCoro::Task<QJsonObject> authenticate(QJsonObject assertionRequest);
    static QCoro::Task<> cancel();
};

} // namespace kav::app
