#include "providers/account_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "services/device_agent/device_claim_service.h"
#include "services/tallix/auth_repository.h"
#include "services/tallix/token_service.h"

#include <QPointer>

namespace kav::app {

AccountProvider::AccountProvider(std::unique_ptr<AuthRepository> repository, QObject *parent)
    : QObject(parent), m_repo(repository ? std::move(repository) : std::make_unique<AuthRepository>())
{
    m_tokenService = new TokenService(*m_repo, this);
    m_repo->setSessionExpiredCallback([self = QPointer<AccountProvider>(this)] {
        if (self)
            self->handleSessionExpired();
    });
    m_tokenService->onSessionExpired = [this] { handleSessionExpired(); };
    onSignedIn = [] {
        // The claim's outcome is its own: it logs it and nothing waits for it.
        auto claim = []() -> QCoro::Task<> { co_await DeviceClaimService::instance().claimIfReady(); };
        startDetached(claim(), "DeviceClaimService.claimIfReady");
    };
}

AccountProvider::~AccountProvider()
{
    dispose();
}

void AccountProvider::dispose()
{
    if (m_tokenService)
        m_tokenService->stopProactiveRefresh();
}

QString AccountProvider::friendlyError(std::exception_ptr failure, bool credentialsFlow)
{
    try {
        std::rethrow_exception(failure);
    } catch (const NetworkException &) {
        return kNetworkError;
    } catch (const AuthenticationException &) {
        return credentialsFlow ? kIncorrectCredentials : kSessionExpired;
    } catch (const ApiException &error) {
        return error.message();
    } catch (const TwoFactorRequiredException &) {
        return kSomethingWrong;
    } catch (...) {
        const QString text = errorText(std::current_exception()).toLower();
        if (text.contains(QLatin1String("exclude")) || text.contains(QLatin1String("already registered")) ||
            text.contains(QLatin1String("matched an entry")))
            return kPasskeyExists;
    }
    return kSomethingWrong;
}

void AccountProvider::setBusy()
{
    m_busy = true;
    emit changed();
}

void AccountProvider::completeSignIn(const User &user)
{
    m_user = user;
    m_tokenService->startProactiveRefresh();
    if (onSignedIn)
        onSignedIn();
}

QCoro::Task<bool> AccountProvider::busyFrame(Frame frame, bool credentialsFlow,
                                             std::function<QCoro::Task<std::optional<User>>()> work)
{
    if (m_busy)
        co_return false;
    QPointer<AccountProvider> self(this);
    setBusy();
    m_error.reset();
    if (frame == Frame::clearsTwoFactor)
        m_requiresTwoFactor = false;
    std::exception_ptr failure;
    std::optional<User> signedIn;
    try {
        signedIn = co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const TwoFactorRequiredException &) {
            if (credentialsFlow) {
                m_requiresTwoFactor = true;
                m_error = kTwoFactorPrompt;
                m_busy = false;
                emit changed();
                co_return false;
            }
        } catch (const SocialAuthCancelledException &) {
            m_busy = false;
            emit changed();
            co_return false;
        } catch (...) {
        }
        m_error = friendlyError(failure, credentialsFlow);
        m_busy = false;
        emit changed();
        co_return false;
    }
    if (signedIn)
        completeSignIn(*signedIn);
    m_busy = false;
    emit changed();
    co_return true;
}

QCoro::Task<> AccountProvider::init()
{
    if (m_initialized)
        co_return;
    QPointer<AccountProvider> self(this);
    std::optional<User> stored;
    try {
        stored = co_await m_repo->loadUser();
    } catch (const std::exception &error) {
        qDebug().noquote() << "AccountProvider: init failed: " + errorText(error);
    }
    if (!self)
        co_return;
    if (stored && !m_initialized) {
        m_user = stored;
        m_tokenService->startProactiveRefresh();
    }
    m_initialized = true;
    emit changed();
}

QCoro::Task<bool> AccountProvider::login(QString email, QString password, std::optional<QString> totpCode)
{
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::clearsTwoFactor, true, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->login(email, password, totpCode);
        co_return response.user;
    });
}

QCoro::Task<bool> AccountProvider::loginWithMagicLink(QString email)
{
    AuthRepository *repo = m_repo.get();
    const bool sent = co_await busyFrame(Frame::plain, false, [=]() -> QCoro::Task<std::optional<User>> {
        co_await repo->requestMagicLink(email);
        co_return std::nullopt;
    });
    if (sent)
        PreferenceStore::instance().setString(kLinkRequestedKey,
                                              toIsoStringWithOffset(Clock::instance().now()));
    co_return sent;
}

QCoro::Task<bool> AccountProvider::verifyMagicCode(QString code)
{
    AuthRepository *repo = m_repo.get();
    const bool signedIn = co_await busyFrame(Frame::plain, false, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->verifyMagicLogin(code);
        co_return response.user;
    });
    if (signedIn)
        PreferenceStore::instance().remove(kLinkRequestedKey);
    co_return signedIn;
}

bool AccountProvider::linkRequestedHere() const
{
    const std::optional<QString> stamp = PreferenceStore::instance().getString(kLinkRequestedKey);
    if (!stamp)
        return false;
    const std::optional<QDateTime> at = parseIsoDateTime(*stamp);
    if (!at || !at->isValid())
        return false;
    const qint64 age = at->secsTo(Clock::instance().now());
    return age >= 0 && age <= kLinkRequestValiditySecs;
}

QCoro::Task<bool> AccountProvider::signInFromLink(QString code)
{
    if (linkRequestedHere())
        co_return co_await verifyMagicCode(code);
    AuthRepository *repo = m_repo.get();
    std::shared_ptr<PendingSignIn> granted;
    const bool verified =
        co_await busyFrame(Frame::plain, false, [=, &granted]() -> QCoro::Task<std::optional<User>> {
            PendingSignIn pending = co_await repo->verifyMagicLoginPending(code);
            granted = std::make_shared<PendingSignIn>(std::move(pending));
            co_return std::nullopt;
        });
    if (verified && granted) {
        m_pendingLink = std::make_unique<PendingSignIn>(*granted);
        emit changed();
    }
    co_return false;
}

std::optional<QString> AccountProvider::pendingLinkEmail() const
{
    if (!m_pendingLink)
        return std::nullopt;
    return m_pendingLink->user.email;
}

QCoro::Task<bool> AccountProvider::confirmPendingLink()
{
    if (!m_pendingLink)
        co_return false;
    auto pending = std::shared_ptr<PendingSignIn>(std::move(m_pendingLink));
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::plain, false, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->completePendingSignIn(*pending);
        co_return response.user;
    });
}

QCoro::Task<> AccountProvider::declinePendingLink()
{
    if (!m_pendingLink)
        co_return;
    const PendingSignIn pending = *m_pendingLink;
    m_pendingLink.reset();
    emit changed();
    co_await m_repo->discardPendingSignIn(pending);
}

QCoro::Task<bool> AccountProvider::loginWithPasskey(QString email)
{
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::clearsTwoFactor, false, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->signInWithPasskey(email);
        co_return response.user;
    });
}

QCoro::Task<bool> AccountProvider::loginWithApple()
{
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::clearsTwoFactor, false, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->signInWithApple();
        co_return response.user;
    });
}

QCoro::Task<bool> AccountProvider::loginWithGoogle()
{
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::clearsTwoFactor, false, [=]() -> QCoro::Task<std::optional<User>> {
        const AuthResponse response = co_await repo->signInWithGoogle();
        co_return response.user;
    });
}

QCoro::Task<bool> AccountProvider::registerPasskey(QString name)
{
    if (m_busy || !m_user)
        co_return false;
    AuthRepository *repo = m_repo.get();
    co_return co_await busyFrame(Frame::plain, false, [=]() -> QCoro::Task<std::optional<User>> {
        co_await repo->registerPasskey(name);
        co_return std::nullopt;
    });
}

QCoro::Task<QList<PasskeyInfo>> AccountProvider::listPasskeys()
{
    co_return co_await m_repo->listPasskeys();
}

QCoro::Task<> AccountProvider::renamePasskey(qint64 id, QString name)
{
    co_await m_repo->renamePasskey(id, name);
}

QCoro::Task<> AccountProvider::deletePasskey(qint64 id)
{
    co_await m_repo->deletePasskey(id);
}

QCoro::Task<bool> AccountProvider::isPasskeyAvailable()
{
    co_return co_await m_repo->isPasskeyAvailable();
}

QCoro::Task<std::optional<QString>> AccountProvider::lastLoggedInEmail()
{
    co_return co_await m_repo->getLastLoggedInEmail();
}

QCoro::Task<> AccountProvider::logout()
{
    QPointer<AccountProvider> self(this);
    m_tokenService->stopProactiveRefresh();
    try {
        co_await m_repo->logout();
    } catch (const std::exception &error) {
        qDebug().noquote() << "AccountProvider: sign-out could not clear everything: " + errorText(error);
    }
    if (!self)
        co_return;
    m_user.reset();
    m_error.reset();
    m_requiresTwoFactor = false;
    emit changed();
}

QCoro::Task<bool> AccountProvider::deleteAccount()
{
    if (m_busy)
        co_return false;
    if (!m_user) {
        m_error = kSessionExpired;
        emit changed();
        co_return false;
    }
    AuthRepository *repo = m_repo.get();
    TokenService *tokens = m_tokenService;
    QPointer<AccountProvider> self(this);
    const bool deleted = co_await busyFrame(Frame::plain, false, [=]() -> QCoro::Task<std::optional<User>> {
        tokens->stopProactiveRefresh();
        co_await repo->deleteAccount();
        if (self) {
            self->m_user.reset();
            self->m_requiresTwoFactor = false;
        }
        co_return std::nullopt;
    });
    co_return deleted;
}

void AccountProvider::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

void AccountProvider::handleSessionExpired()
{
    m_tokenService->stopProactiveRefresh();
    m_user.reset();
    startDetached(m_repo->clearLocalSession(), "AuthRepository.clearLocalSession");
    emit changed();
}

} // namespace kav::app
