// Fuzzes the readers of the account service's answers: the user record, a passkey, the passkey
// requests built from a "begin" answer's options, and the token service's reading of an access
// token's expiry. Properties beyond "no crash": a user or passkey that was read writes back to an equal
// record; a built assertion or creation request names this application's relying party and carries
// only credentials with a text id; an expiry read from a token is the token's own whole "exp".
#include "fuzz_support.h"

#include "models/account/account_models.h"
#include "services/tallix/passkey_webauthn_service.h"
#include "services/tallix/token_service.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <exception>

using namespace kav::app;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // The bytes as an access token: an expiry comes only from a whole "exp" of the payload.
    const QString token = QString::fromUtf8(bytes);
    if (const std::optional<QDateTime> expiry = TokenService::getTokenExpiration(token)) {
        const std::optional<QJsonObject> payload = TokenService::parseJwt(token);
        check(payload.has_value(), "an expiry without a payload");
        check(double(expiry->toSecsSinceEpoch()) == payload->value(QStringLiteral("exp")).toDouble(),
              "the expiry is not the token's exp");
    }

    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();

    try {
        const User user = User::fromJson(object);
        check(User::fromJson(user.toJson()) == user, "a user record does not read back equal");
    } catch (const std::exception &) {
    }
    try {
        const PasskeyInfo passkey = PasskeyInfo::fromJson(object);
        check(!passkey.name.trimmed().isEmpty(), "a passkey without a name");
        check(PasskeyInfo::fromJson(passkey.toJson()) == passkey, "a passkey does not read back equal");
    } catch (const std::exception &) {
    }
    const PasskeyWebAuthnService passkeys({}, QStringLiteral("nexwal.example"));
    try {
        const QJsonObject request = passkeys.buildAuthenticateRequest(object);
        check(request.value(QStringLiteral("rpId")).toString() == QLatin1String("nexwal.example"),
              "an assertion request for another relying party");
        check(request.value(QStringLiteral("challenge")).isString(),
              "an assertion request without a challenge");
        for (const QJsonValue &credential : request.value(QStringLiteral("allowCredentials")).toArray())
            check(credential.toObject().value(QStringLiteral("id")).isString(),
                  "a credential without a text id");
    } catch (const std::exception &) {
    }
    try {
        const QJsonObject request = passkeys.buildRegisterRequest(object);
        check(request.value(QStringLiteral("rp")).toObject().value(QStringLiteral("id")).toString() ==
                  QLatin1String("nexwal.example"),
              "a creation request for another relying party");
        check(request.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).isString(),
              "a creation request without a user id");
        for (const QJsonValue &param : request.value(QStringLiteral("pubKeyCredParams")).toArray())
            check(param.toObject().value(QStringLiteral("alg")).isDouble(),
                  "a parameter without an algorithm");
    } catch (const std::exception &) {
    }
    return 0;
}
