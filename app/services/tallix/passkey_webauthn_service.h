#pragma once
// Runs the account service's passkey ceremonies on the platform authenticator (the passkeys
// plug-in): the options of a "begin" answer become the authenticator's request, and its answer the
// JSON that the matching "finish" call sends. Options of the wrong JSON type fail with
// JsonTypeError before the authenticator is called; a relying party other than the configured one
// is refused the same way, so a server cannot have this device sign for another site.
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace kav::app {

class PasskeyWebAuthnService {
public:
    // The relying party the account's passkeys belong to (the maker's web domain).
    static QString defaultRelyingPartyId() { return QStringLiteral(KAV_PASSKEY_RP_ID); }

    // The platform authenticator; the plug-in's unless a test gives its own.
    struct Authenticator {
        std::function<QCoro::Task<bool>()> isAvailable;
        std::function<QCoro::Task<QJsonObject>(QJsonObject)> registerCredential;
        std::function<QCoro::Task<QJsonObject>(QJsonObject)> authenticate;
    };
    static Authenticator platformAuthenticator();

    explicit PasskeyWebAuthnService(Authenticator authenticator = platformAuthenticator(),
                                    QString relyingPartyId = defaultRelyingPartyId());

    // False when the question itself fails.
    QCoro::Task<bool> isAvailable();
    // AuthenticationResponseJSON / RegistrationResponseJSON; every failure reaches the caller.
    QCoro::Task<QJsonObject> authenticate(QJsonObject options);
    QCoro::Task<QJsonObject> registerCredential(QJsonObject options);

    // The requests and answers, for tests and the fuzz target.
    QJsonObject buildAuthenticateRequest(const QJsonObject &options) const;
    QJsonObject buildRegisterRequest(const QJsonObject &options) const;
    static QJsonArray credentials(const QJsonValue &value);
    static QJsonArray pubKeyCredParams(const QJsonValue &value);
    static QJsonObject authenticationAnswer(const QJsonObject &reply);
    static QJsonObject registrationAnswer(const QJsonObject &reply);

private:
    Authenticator m_authenticator;
    QString m_relyingPartyId;
};

} // namespace kav::app
