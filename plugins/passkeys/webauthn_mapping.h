#pragma once
// The WebAuthn JSON the module exchanges with the passkeys plug-in, and the pieces the plug-in builds
// around the security key's answers (client data, attestation object). Requests are the module's
// creation and assertion requests in WebAuthn JSON form, binary values as base64url text; answers are
// RegistrationResponseJSON and AuthenticationResponseJSON.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kav::plugins::webauthn {

// base64url without padding; `allowPadding` also takes up to two trailing "=". Nothing for empty,
// malformed or undecodable text.
std::optional<QByteArray> decodeBase64Url(const QString &text, bool allowPadding = false);
QString encodeBase64Url(const QByteArray &bytes);

struct CredentialDescriptor {
    QString type = QStringLiteral("public-key");
    QByteArray id;
    QStringList transports;
};

struct CreationRequest {
    QString challenge; // base64url, as given (the client data carries it as text)
    QString rpId;
    QString rpName;
    QByteArray userId;
    QString userName;
    QString userDisplayName;
    QList<int> algorithms; // COSE identifiers in the server's order; empty: the key's default
    QList<CredentialDescriptor> excludeCredentials;
    std::optional<QString> authenticatorAttachment;
    bool requireResidentKey = false;
    QString residentKey = QStringLiteral("preferred");
    QString userVerification = QStringLiteral("preferred");
    std::optional<qint64> timeoutMs;
    QString attestation = QStringLiteral("none");
};

struct AssertionRequest {
    QString challenge;
    QString rpId;
    QList<CredentialDescriptor> allowCredentials;
    QString userVerification = QStringLiteral("preferred");
    std::optional<qint64> timeoutMs;
};

// Both throw engine::PlatformException("INVALID_ARGUMENT", ...) for a missing or malformed member,
// before anything reaches a security key.
CreationRequest parseCreationRequest(const QVariantMap &json);
AssertionRequest parseAssertionRequest(const QVariantMap &json);

// {"type":..,"challenge":..,"origin":..,"crossOrigin":false} as compact JSON.
QByteArray clientDataJson(const QString &type, const QString &challenge, const QString &origin);
// The origin the client data names for a relying party id.
QString originForRelyingParty(const QString &rpId);

// The CBOR attestation object {"fmt", "attStmt", "authData"}; `attStmtCbor` is an encoded CBOR map.
QByteArray attestationObject(const QString &fmt, const QByteArray &attStmtCbor, const QByteArray &authData);
// The contents of one CBOR byte string (major type 2, definite length); nothing when malformed.
std::optional<QByteArray> cborByteString(const QByteArray &encoded);

struct MadeCredential {
    QByteArray credentialId;
    QString fmt;
    QByteArray attStmtCbor;
    QByteArray authData;
    QStringList transports;
};

struct Assertion {
    QByteArray credentialId;
    QByteArray authenticatorData;
    QByteArray signature;
    QByteArray userHandle;
};

QVariantMap registrationResponse(const MadeCredential &credential, const QByteArray &clientData,
                                 const QString &attestationPreference);
QVariantMap authenticationResponse(const Assertion &assertion, const QByteArray &clientData);

} // namespace kav::plugins::webauthn
