#include "providers/account_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "services/device_agent/device_claim_service.h"
#include "services/tallix/auth_repository.h"
#include "services/tallix/token_service.h"

#include <kavengine/codec.h>

#include <QPointer>

namespace kav::app {

namespace {

// The work of a busy frame (plain coroutines: a coroutine lambda must not own captures).
QCoro::Task<std::optional<User>> userOf(QCoro::Task<AuthResponse> signIn)
{
    const AuthResponse response = co_await signIn;
    co_return response.user;
}

template<typename T> QCoro::Task<std::optional<User>> noUser(QCoro::Task<T> work)
{
    co_await work;
    co_return std::nullopt;
}

} // namespace

AccountProvider::AccountProvider(std::unique_ptr<AuthRepository> repository, QObject *parent)
    : QObject(parent), m_repo(repository ? std::move(repository) : std::make_unique<AuthRepository>())
{
    m_tokenService = new TokenService(*m_repo, this);
    std::weak_ptr<bool> alive = m_alive;
    m_repo->setSessionExpiredCallback([this, alive] {
        if (!alive.expired())
            handleSessionExpired();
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
    m_alive.reset();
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
    // A refusal of the platform authenticator (no security key, a time-out) says what happened in its
    // own words.
    try {
        std::rethrow_exception(failure);
    } catch (const engine::PlatformException &error) {
        if (!error.message().isEmpty())
            return error.message();
    } catch (...) {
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
    // Each busy frame's task is made before it is awaited: GCC 12 destroys a temporary of an awaited
    // expression (here the work's captures) twice.
    auto frame = busyFrame(Frame::clearsTwoFactor, true,
                           [=] { return userOf(repo->login(email, password, totpCode)); });
    co_return co_await frame;
}

QCoro::Task<bool> AccountProvider::loginWithMagicLink(QString email)
{
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::plain, false, [=] { return noUser(repo->requestMagicLink(email)); });
    const bool sent = co_await frame;
    if (sent)
        PreferenceStore::instance().setString(kLinkRequestedKey,
                                              toIsoStringWithOffset(Clock::instance().now()));
    co_return sent;
}

QCoro::Task<bool> AccountProvider::verifyMagicCode(QString code)
{
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::plain, false, [=] { return userOf(repo->verifyMagicLogin(code)); });
    const bool signedIn = co_await frame;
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
    // The granted sign-in is held (pendingLinkEmail) and announced by the busy frame's last change.
    auto frame = busyFrame(Frame::plain, false, [this, code] { return holdLinkSignIn(code); });
    co_await frame;
    co_return false;
}

QCoro::Task<std::optional<User>> AccountProvider::holdLinkSignIn(QString code)
{
    QPointer<AccountProvider> self(this);
    PendingSignIn pending = co_await m_repo->verifyMagicLoginPending(code);
    if (self)
        m_pendingLink = std::make_unique<PendingSignIn>(std::move(pending));
    co_return std::nullopt;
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
    const PendingSignIn pending = *m_pendingLink;
    m_pendingLink.reset();
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::plain, false, [=] { return userOf(repo->completePendingSignIn(pending)); });
    co_return co_await frame;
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
    auto frame =
        busyFrame(Frame::clearsTwoFactor, false, [=] { return userOf(repo->signInWithPasskey(email)); });
    co_return co_await frame;
}

QCoro::Task<bool> AccountProvider::loginWithApple()
{
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::clearsTwoFactor, false, [=] { return userOf(repo->signInWithApple()); });
    co_return co_await frame;
}

QCoro::Task<bool> AccountProvider::loginWithGoogle()
{
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::clearsTwoFactor, false, [=] { return userOf(repo->signInWithGoogle()); });
    co_return co_await frame;
}

QCoro::Task<bool> AccountProvider::registerPasskey(QString name)
{
    if (m_busy || !m_user)
        co_return false;
    AuthRepository *repo = m_repo.get();
    auto frame = busyFrame(Frame::plain, false, [=] { return noUser(repo->registerPasskey(name)); });
    co_return co_await frame;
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
    auto frame = busyFrame(Frame::plain, false, [this] { return deleteAndSignOut(); });
    co_return co_await frame;
}

QCoro::Task<std::optional<User>> AccountProvider::deleteAndSignOut()
{
    QPointer<AccountProvider> self(this);
    m_tokenService->stopProactiveRefresh();
    co_await m_repo->deleteAccount();
    if (self) {
        m_user.reset();
        m_requiresTwoFactor = false;
    }
    co_return std::nullopt;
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
