#pragma once
// The account session on this device: the access and refresh tokens in memory and in secure storage
// ("auth_token", "refresh_token"), the stored user record ("user_data") and the last signed-in
// e-mail ("last_logged_in_email", kept across sign-outs); every sign-in flow, which all end in one
// persistence step; the single-flight token refresh with the outcome of its last run; logout,
// clearing of the local session, account deletion and passkey management.
//
// A refresh that ends after the session it started in was signed out or replaced writes nothing
// back: every sign-out, local clearing and sign-in start begins a new session generation.
#include "models/account/account_models.h"
#include "services/api/wait_list.h"
#include "services/tallix/auth_api.h"
#include "services/tallix/passkey_webauthn_service.h"
#include "services/tallix/social_auth_service.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kav::app {

enum class TokenRefreshOutcome { success, noToken, authRejected, networkError, unknown };
QString tokenRefreshOutcomeText(TokenRefreshOutcome outcome); // "TokenRefreshOutcome.success"

// A sign-in the account service has granted but that is not stored yet (a link this device did not
// ask for, waiting for the user to confirm the account).
struct PendingSignIn {
    QJsonObject reply;
    User user;
};

class AuthRepository {
public:
    static inline const QString kAuthToken = QStringLiteral("auth_token");
    static inline const QString kRefreshToken = QStringLiteral("refresh_token");
    static inline const QString kUserData = QStringLiteral("user_data");
    static inline const QString kLastEmail = QStringLiteral("last_logged_in_email");

    inline static const QString kPasskeyUnavailable =
        QStringLiteral("Passkey sign-in is unavailable right now.");
    inline static const QString kPasskeySetupFailed = QStringLiteral("Could not start passkey setup.");
    inline static const QString kSocialFailed = QStringLiteral("Social sign-in failed.");
    inline static const QString kDefaultPasskeyName = QStringLiteral("Kavandor passkey");

    // Registers with `client` (refresher, cached token, rejection check).
    explicit AuthRepository(TallixApiClient &client = TallixApiClient::instance(),
                            PasskeyWebAuthnService passkeys = PasskeyWebAuthnService(),
                            SocialAuthService social = SocialAuthService());
    ~AuthRepository();
    AuthRepository(const AuthRepository &) = delete;
    AuthRepository &operator=(const AuthRepository &) = delete;

    QCoro::Task<std::optional<User>> loadUser();

    QCoro::Task<AuthResponse> login(QString email, QString password, std::optional<QString> totpCode);
    QCoro::Task<MagicLinkResult> requestMagicLink(QString email);
    QCoro::Task<AuthResponse> verifyMagicLogin(QString code);
    // Verifies a code without storing the session it grants.
    QCoro::Task<PendingSignIn> verifyMagicLoginPending(QString code);
    // Stores a pending sign-in (the end of every sign-in).
    QCoro::Task<AuthResponse> completePendingSignIn(PendingSignIn pending);
    // Drops a pending sign-in and asks the account service to end its session (best effort).
    QCoro::Task<> discardPendingSignIn(PendingSignIn pending);
    QCoro::Task<AuthResponse> signInWithPasskey(QString email);
    QCoro::Task<AuthResponse> signInWithApple();
    QCoro::Task<AuthResponse> signInWithGoogle();

    // Single-flight: callers during a refresh share its result. Never throws.
    QCoro::Task<bool> refreshToken();
    // The running refresh's result, or none at once when none runs.
    QCoro::Task<std::optional<bool>> awaitRefreshIfInProgress();
    std::optional<QString> getCachedToken() const { return m_accessToken; }
    TokenRefreshOutcome lastRefreshOutcome() const { return m_lastOutcome; }
    bool isRefreshing() const { return m_refreshing; }

    QCoro::Task<> logout();
    QCoro::Task<> clearLocalSession();
    QCoro::Task<> deleteAccount();

    QCoro::Task<QList<PasskeyInfo>> listPasskeys();
    QCoro::Task<bool> registerPasskey(QString name);
    QCoro::Task<AuthApi::Reply> renamePasskey(qint64 id, QString name);
    QCoro::Task<AuthApi::Reply> deletePasskey(qint64 id);
    QCoro::Task<bool> isPasskeyAvailable();

    QCoro::Task<std::optional<QString>> getLastLoggedInEmail();

    void setSessionExpiredCallback(std::function<void()> callback);

    // Reply reading shared by every sign-in, refresh and passkey answer (throws JsonTypeError).
    static QJsonObject contentOf(const QJsonObject &reply);
    static std::optional<QString> accessTokenOf(const QJsonObject &reply);
    static std::optional<QString> refreshTokenOf(const QJsonObject &reply);
    static QJsonObject userObjectOf(const QJsonObject &reply);

private:
    QCoro::Task<AuthResponse> persistAuthResult(AuthApi::Reply reply);
    PendingSignIn readSignIn(const AuthApi::Reply &reply) const;
    QCoro::Task<> forgetTokens(bool storageToo);
    QCoro::Task<bool> runRefresh();

    TallixApiClient &m_client;
    AuthApi m_api;
    PasskeyWebAuthnService m_passkeys;
    SocialAuthService m_social;
    std::optional<QString> m_accessToken;
    std::optional<QString> m_refreshToken;
    bool m_refreshing = false;
    WaitList<bool> m_refreshWaiters;
    TokenRefreshOutcome m_lastOutcome = TokenRefreshOutcome::success;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kav::app
