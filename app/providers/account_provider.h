#pragma once
// The optional user account: the signed-in user, the sign-in flows (password with the authenticator
// code when the account asks for it, e-mail link or code, passkey, Apple, Google), passkey management,
// sign-out and account deletion. Every failure becomes one short text for the screens; the token
// service runs while someone is signed in; every sign-in asks the device claim to link this device.
//
// Links: a sign-in link opened on this device is acted on at once only when a link was requested
// here in the last hour; any other link is verified first and signs in only after the user confirmed
// the account it belongs to (pendingLinkEmail, confirmPendingLink/declinePendingLink).
#include "models/account/account_models.h"
#include "services/tallix/auth_repository.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kav::app {

class TokenService;

class AccountProvider : public QObject {
    Q_OBJECT
public:
    inline static const QString kTwoFactorPrompt =
        QStringLiteral("Enter the 6-digit code from your authenticator app.");
    inline static const QString kSessionExpired =
        QStringLiteral("Your session has expired. Please sign in again.");
    inline static const QString kNetworkError =
        QStringLiteral("Network error. Check your connection and try again.");
    inline static const QString kIncorrectCredentials = QStringLiteral("Incorrect email or password.");
    inline static const QString kPasskeyExists =
        QStringLiteral("A passkey for this account already exists on this device.");
    inline static const QString kSomethingWrong = QStringLiteral("Something went wrong. Please try again.");
    // When a link was requested on this device (ISO-8601 text).
    inline static const QString kLinkRequestedKey = QStringLiteral("account.magic_link_requested_at");
    static constexpr qint64 kLinkRequestValiditySecs = 3600;

    // `repository` null: the account service's own (the process-wide client and plug-ins).
    explicit AccountProvider(std::unique_ptr<AuthRepository> repository = nullptr, QObject *parent = nullptr);
    ~AccountProvider() override;

    QCoro::Task<> init();
    QCoro::Task<bool> login(QString email, QString password, std::optional<QString> totpCode = std::nullopt);
    QCoro::Task<bool> loginWithMagicLink(QString email);
    QCoro::Task<bool> verifyMagicCode(QString code);
    QCoro::Task<bool> loginWithPasskey(QString email);
    QCoro::Task<bool> loginWithApple();
    QCoro::Task<bool> loginWithGoogle();
    QCoro::Task<bool> registerPasskey(QString name);
    QCoro::Task<QList<PasskeyInfo>> listPasskeys();
    QCoro::Task<> renamePasskey(qint64 id, QString name);
    QCoro::Task<> deletePasskey(qint64 id);
    QCoro::Task<bool> isPasskeyAvailable();
    QCoro::Task<std::optional<QString>> lastLoggedInEmail();
    QCoro::Task<> logout();
    QCoro::Task<bool> deleteAccount();
    void clearError();
    void dispose();

    // A code from a link: signs in at once after a link request made here, otherwise verifies it and
    // keeps the granted sign-in pending until confirmPendingLink (true: signed in; false: failed or
    // pending, see pendingLinkEmail).
    QCoro::Task<bool> signInFromLink(QString code);
    bool linkRequestedHere() const;
    std::optional<QString> pendingLinkEmail() const;
    QCoro::Task<bool> confirmPendingLink();
    QCoro::Task<> declinePendingLink();

    const std::optional<User> &user() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }
    bool initialized() const { return m_initialized; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &error() const { return m_error; }
    bool requiresTwoFactor() const { return m_requiresTwoFactor; }

    // The text a failure shows (credentialsFlow: a 401 means wrong e-mail or password).
    static QString friendlyError(std::exception_ptr failure, bool credentialsFlow = false);

    AuthRepository &repository() const { return *m_repo; }
    TokenService &tokenService() const { return *m_tokenService; }
    // Started after every sign-in; the device claim's by default (tests set their own).
    std::function<void()> onSignedIn;

Q_SIGNALS:
    void changed();

private:
    enum class Frame { plain, clearsTwoFactor };
    QCoro::Task<bool> busyFrame(Frame frame, bool credentialsFlow,
                                std::function<QCoro::Task<std::optional<User>>()> work);
    QCoro::Task<std::optional<User>> holdLinkSignIn(QString code);
    QCoro::Task<std::optional<User>> deleteAndSignOut();
    void completeSignIn(const User &user);
    void handleSessionExpired();
    void setBusy();

    std::unique_ptr<AuthRepository> m_repo;
    TokenService *m_tokenService = nullptr;
    std::optional<User> m_user;
    bool m_initialized = false;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_requiresTwoFactor = false;
    std::unique_ptr<PendingSignIn> m_pendingLink;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace kav::app
