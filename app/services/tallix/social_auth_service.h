#pragma once
// Sign-in with an identity provider, exchanged for an account session. Neither provider exists on
// this platform: Apple sign-in reports itself unavailable and every Google attempt fails at once
// with its message. Never throws; every outcome is a SocialAuthResult.
#include "services/tallix/auth_api.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>

namespace kav::app {

enum class SocialAuthProvider { apple, google };
QString socialAuthProviderText(SocialAuthProvider provider); // "SocialAuthProvider.apple"

struct SocialAuthResult {
    bool success = false;
    bool cancelled = false;
    std::optional<QJsonObject> data; // the account service's whole answer
    std::optional<QString> message;
    SocialAuthProvider provider = SocialAuthProvider::apple;

    static SocialAuthResult succeeded(QJsonObject data)
    {
        return {true, false, std::move(data), {}, SocialAuthProvider::apple};
    }
    static SocialAuthResult failure(SocialAuthProvider provider, QString message)
    {
        return {false, false, {}, std::move(message), provider};
    }
    static SocialAuthResult canceled(SocialAuthProvider provider) { return {false, true, {}, {}, provider}; }
};

class SocialAuthCancelledException : public std::exception {
public:
    explicit SocialAuthCancelledException(SocialAuthProvider provider);
    SocialAuthProvider provider() const { return m_provider; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    SocialAuthProvider m_provider;
    QByteArray m_what;
};

inline const QString kAppleSignInFailed =
    QStringLiteral("Couldn't sign in with Apple \u2014 try email instead.");
inline const QString kGoogleSignInFailed =
    QStringLiteral("Couldn't sign in with Google \u2014 try email instead.");

class SocialAuthService {
public:
    // What the platform offers for Apple sign-in: availability and the identity token of a credential
    // (none when the user cancelled is reported by throwing AppleSignInCancelled).
    struct AppleSignIn {
        std::function<QCoro::Task<bool>()> isAvailable;
        std::function<QCoro::Task<std::optional<QString>>()> identityToken;
    };
    class AppleSignInCancelled : public std::exception {};

    explicit SocialAuthService(AuthApi api = AuthApi(), AppleSignIn apple = {});

    QCoro::Task<SocialAuthResult> signInWithApple();
    QCoro::Task<SocialAuthResult> signInWithGoogle();
    QCoro::Task<SocialAuthResult> exchangeWithBackend(QString identityToken);

    // Whether this platform shows the Apple button at all.
    static bool appleSignInOffered();

private:
    AuthApi m_api;
    AppleSignIn m_apple;
    bool m_googleInitFailed = false;
};

} // namespace kav::app
