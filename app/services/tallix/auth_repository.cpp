#include "services/tallix/auth_repository.h"

#include "models/api/json_reader.h"
#include "platform/secure_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kav::app {

namespace {

SecureStorage &storage()
{
    return SecureStorage::instance();
}

QCoro::Task<bool> refusedRefresh()
{
    co_return false;
}

QCoro::Task<> finished()
{
    co_return;
}

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

QString tokenRefreshOutcomeText(TokenRefreshOutcome outcome)
{
    switch (outcome) {
    case TokenRefreshOutcome::success:
        return QStringLiteral("TokenRefreshOutcome.success");
    case TokenRefreshOutcome::noToken:
        return QStringLiteral("TokenRefreshOutcome.noToken");
    case TokenRefreshOutcome::authRejected:
        return QStringLiteral("TokenRefreshOutcome.authRejected");
    case TokenRefreshOutcome::networkError:
        return QStringLiteral("TokenRefreshOutcome.networkError");
    case TokenRefreshOutcome::unknown:
        break;
    }
    return QStringLiteral("TokenRefreshOutcome.unknown");
}

AuthRepository::AuthRepository(TallixApiClient &client, PasskeyWebAuthnService passkeys,
                               SocialAuthService social)
    : m_client(client), m_api(client), m_passkeys(std::move(passkeys)), m_social(std::move(social))
{
    std::weak_ptr<bool> alive = m_alive;
    // Plain functions that hand back a task: the client may replace them while the task runs.
    m_client.tokenRefresher = [this, alive]() -> QCoro::Task<bool> {
        return alive.expired() ? refusedRefresh() : refreshToken();
    };
    m_client.cachedTokenReader = [this, alive]() -> std::optional<QString> {
        return alive.expired() ? std::nullopt : getCachedToken();
    };
    m_client.isRefreshRejected = [this, alive] {
        return !alive.expired() && m_lastOutcome == TokenRefreshOutcome::authRejected;
    };
    m_client.registeredBy = this;
}

AuthRepository::~AuthRepository()
{
    // The client outlives the repository: it must not call back into it (each callback also checks
    // that the repository is alive, for a later repository's registration is not ours to remove).
    m_alive.reset();
    if (m_client.registeredBy == this) {
        m_client.tokenRefresher = {};
        m_client.cachedTokenReader = {};
        m_client.isRefreshRejected = {};
        m_client.onSessionExpired = {};
        m_client.registeredBy = nullptr;
    }
    m_refreshWaiters.wake(false);
}

void AuthRepository::setSessionExpiredCallback(std::function<void()> callback)
{
    std::weak_ptr<bool> alive = m_alive;
    m_client.onSessionExpired = [callback = std::move(callback), alive]() -> QCoro::Task<> {
        if (callback && !alive.expired())
            callback();
        return finished();
    };
}

// ---- reply reading

QJsonObject AuthRepository::contentOf(const QJsonObject &reply)
{
    if (const std::optional<QJsonObject> data = json::optObject(reply, QStringLiteral("data")))
        return *data;
    return reply;
}

namespace {
std::optional<QString> tokenOf(const QJsonObject &reply, const QString &key)
{
    const QJsonObject content = AuthRepository::contentOf(reply);
    if (const std::optional<QJsonObject> tokens = json::optObject(content, QStringLiteral("tokens")))
        if (std::optional<QString> token = json::optString(*tokens, key))
            return token;
    if (std::optional<QString> token = json::optString(content, key))
        return token;
    return json::optString(reply, key);
}
} // namespace

std::optional<QString> AuthRepository::accessTokenOf(const QJsonObject &reply)
{
    return tokenOf(reply, QStringLiteral("access_token"));
}

std::optional<QString> AuthRepository::refreshTokenOf(const QJsonObject &reply)
{
    return tokenOf(reply, QStringLiteral("refresh_token"));
}

QJsonObject AuthRepository::userObjectOf(const QJsonObject &reply)
{
    if (const std::optional<QJsonObject> user = json::optObject(contentOf(reply), QStringLiteral("user")))
        return *user;
    if (const std::optional<QJsonObject> user = json::optObject(reply, QStringLiteral("user")))
        return *user;
    throw JsonFormatError(QStringLiteral("Sign-in answer is missing \"user\""));
}

PendingSignIn AuthRepository::readSignIn(const AuthApi::Reply &reply) const
{
    const QJsonObject answer = reply.value_or(QJsonObject{});
    const QJsonObject content = contentOf(answer);
    if (json::boolean(content, QStringLiteral("requires_2fa")))
        throw TwoFactorRequiredException();
    const std::optional<QString> access = accessTokenOf(answer);
    if (!access)
        throw JsonFormatError(QStringLiteral("Sign-in answer is missing \"access_token\""));
    if (access->isEmpty())
        throw TwoFactorRequiredException();
    const QJsonObject user = userObjectOf(answer);
    return {answer, User::fromJson(user)};
}

// ---- sign-in

QCoro::Task<AuthResponse> AuthRepository::persistAuthResult(AuthApi::Reply reply)
{
    const QJsonObject answer = reply.value_or(QJsonObject{});
    const QJsonObject content = contentOf(answer);
    if (json::boolean(content, QStringLiteral("requires_2fa")))
        throw TwoFactorRequiredException();
    const std::optional<QString> access = accessTokenOf(answer);
    if (!access)
        throw JsonFormatError(QStringLiteral("Sign-in answer is missing \"access_token\""));
    if (access->isEmpty())
        throw TwoFactorRequiredException();
    const std::optional<QString> refresh = refreshTokenOf(answer);

    ++m_generation;
    m_accessToken = *access;
    m_refreshToken = refresh;
    co_await storage().write(kAuthToken, *access);
    if (refresh && !refresh->isEmpty())
        co_await storage().write(kRefreshToken, *refresh);
    const QJsonObject userObject = userObjectOf(answer);
    const QString userText = QString::fromUtf8(QJsonDocument(userObject).toJson(QJsonDocument::Compact));
    co_await storage().write(kUserData, userText);
    const User user = User::fromJson(userObject);
    const QString lastEmail = user.email.trimmed().toLower();
    co_await storage().write(kLastEmail, lastEmail);
    co_return AuthResponse{user};
}

QCoro::Task<> AuthRepository::forgetTokens(bool storageToo)
{
    ++m_generation;
    m_accessToken.reset();
    m_refreshToken.reset();
    if (storageToo) {
        co_await storage().remove(kAuthToken);
        co_await storage().remove(kRefreshToken);
    }
}

QCoro::Task<AuthResponse> AuthRepository::login(QString email, QString password,
                                                std::optional<QString> totpCode)
{
    const QString address = email.trimmed().toLower();
    co_await forgetTokens(true);
    const AuthApi::Reply reply = co_await m_api.login(address, password, totpCode);
    co_return co_await persistAuthResult(reply);
}

QCoro::Task<MagicLinkResult> AuthRepository::requestMagicLink(QString email)
{
    const QString address = email.trimmed().toLower();
    co_await forgetTokens(true);
    co_await m_api.requestMagicLink(address);
    co_return MagicLinkResult{};
}

QCoro::Task<AuthResponse> AuthRepository::verifyMagicLogin(QString code)
{
    const AuthApi::Reply reply = co_await m_api.verifyMagicLink(code);
    co_return co_await persistAuthResult(reply);
}

QCoro::Task<PendingSignIn> AuthRepository::verifyMagicLoginPending(QString code)
{
    const AuthApi::Reply reply = co_await m_api.verifyMagicLink(code);
    co_return readSignIn(reply);
}

QCoro::Task<AuthResponse> AuthRepository::completePendingSignIn(PendingSignIn pending)
{
    co_return co_await persistAuthResult(pending.reply);
}

QCoro::Task<> AuthRepository::discardPendingSignIn(PendingSignIn pending)
{
    // The granted session is ended on the service with its own refresh token; nothing was stored.
    std::optional<QString> refresh;
    try {
        refresh = nonEmpty(refreshTokenOf(pending.reply));
    } catch (...) {
    }
    if (!refresh)
        co_return;
    try {
        co_await m_api.logout(refresh);
    } catch (...) {
    }
}

QCoro::Task<AuthResponse> AuthRepository::signInWithPasskey(QString email)
{
    co_await forgetTokens(false);
    const AuthApi::Reply begin = co_await m_api.beginPasskeyAuth(email);
    const QJsonObject content = contentOf(begin.value_or(QJsonObject{}));
    std::optional<QJsonObject> options = json::optObject(content, QStringLiteral("options"));
    if (!options)
        options = json::optObject(content, QStringLiteral("publicKey"));
    const std::optional<QString> session = json::optString(content, QStringLiteral("session_id"));
    if (!options || !session)
        throw ApiException(kPasskeyUnavailable);
    const QJsonObject assertion = co_await m_passkeys.authenticate(*options);
    const AuthApi::Reply finish = co_await m_api.finishPasskeyAuth(assertion, *session);
    co_return co_await persistAuthResult(finish);
}

namespace {
AuthApi::Reply completedSocial(const SocialAuthResult &result)
{
    if (result.cancelled)
        throw SocialAuthCancelledException(result.provider);
    if (result.success && result.data)
        return result.data;
    throw ApiException(result.message.value_or(AuthRepository::kSocialFailed));
}
} // namespace

QCoro::Task<AuthResponse> AuthRepository::signInWithApple()
{
    const SocialAuthResult result = co_await m_social.signInWithApple();
    const AuthApi::Reply reply = completedSocial(result);
    co_return co_await persistAuthResult(reply);
}

QCoro::Task<AuthResponse> AuthRepository::signInWithGoogle()
{
    const SocialAuthResult result = co_await m_social.signInWithGoogle();
    const AuthApi::Reply reply = completedSocial(result);
    co_return co_await persistAuthResult(reply);
}

// ---- refresh

QCoro::Task<bool> AuthRepository::refreshToken()
{
    if (m_refreshing) {
        const bool shared = co_await m_refreshWaiters.wait();
        co_return shared;
    }
    m_refreshing = true;
    std::weak_ptr<bool> alive = m_alive;
    const bool result = co_await runRefresh();
    if (alive.expired())
        co_return false;
    m_refreshing = false;
    m_refreshWaiters.wake(result);
    co_return result;
}

QCoro::Task<bool> AuthRepository::runRefresh()
{
    std::weak_ptr<bool> alive = m_alive;
    const quint64 generation = m_generation;
    // Whether the session this refresh belongs to is still the current one.
    const auto current = [this, alive, generation] { return !alive.expired() && m_generation == generation; };
    try {
        std::optional<QString> token = nonEmpty(m_refreshToken);
        if (!token) {
            const std::optional<QString> storedRefresh = co_await storage().read(kRefreshToken);
            token = nonEmpty(storedRefresh);
        }
        if (!alive.expired() && !current())
            token.reset();
        if (!token) {
            if (!alive.expired())
                m_lastOutcome = TokenRefreshOutcome::noToken;
            co_return false;
        }

        AuthApi::Reply reply;
        bool rejected = false;
        try {
            reply = co_await m_api.refreshToken(*token);
        } catch (const AuthenticationException &) {
            rejected = true;
        } catch (const AuthorizationException &) {
            rejected = true;
        }
        if (rejected) {
            if (!current())
                co_return false;
            // The service refused the refresh token: it is dropped; the access token and the user
            // record stay until the session is declared over.
            m_lastOutcome = TokenRefreshOutcome::authRejected;
            m_refreshToken.reset();
            try {
                co_await storage().remove(kRefreshToken);
            } catch (...) {
            }
            co_return false;
        }
        if (!current()) {
            // Signed out (or signed in anew) meanwhile: the late answer is not written back.
            if (!alive.expired())
                m_lastOutcome = TokenRefreshOutcome::noToken;
            co_return false;
        }
        const QJsonObject answer = reply.value_or(QJsonObject{});
        const QJsonObject content = contentOf(answer);
        const std::optional<QString> access = accessTokenOf(answer);
        if (!access)
            throw JsonFormatError(QStringLiteral("Refresh answer is missing \"access_token\""));
        const std::optional<QString> refresh = nonEmpty(refreshTokenOf(answer));
        const std::optional<QJsonObject> user = json::optObject(content, QStringLiteral("user"));
        m_accessToken = *access;
        if (refresh)
            m_refreshToken = refresh;
        try {
            co_await storage().write(kAuthToken, *access);
            if (refresh)
                co_await storage().write(kRefreshToken, *refresh);
        } catch (...) {
        }
        if (user) {
            const QString userText = QString::fromUtf8(QJsonDocument(*user).toJson(QJsonDocument::Compact));
            try {
                co_await storage().write(kUserData, userText);
            } catch (...) {
            }
        }
        if (alive.expired())
            co_return false;
        m_lastOutcome = TokenRefreshOutcome::success;
        co_return true;
    } catch (const NetworkException &) {
        if (!alive.expired())
            m_lastOutcome = TokenRefreshOutcome::networkError;
    } catch (...) {
        if (!alive.expired())
            m_lastOutcome = TokenRefreshOutcome::unknown;
    }
    co_return false;
}

QCoro::Task<std::optional<bool>> AuthRepository::awaitRefreshIfInProgress()
{
    if (!m_refreshing)
        co_return std::nullopt;
    const bool shared = co_await m_refreshWaiters.wait();
    co_return shared;
}

// ---- session

QCoro::Task<std::optional<User>> AuthRepository::loadUser()
{
    try {
        const std::optional<QString> storedAccess = co_await storage().read(kAuthToken);
        m_accessToken = nonEmpty(storedAccess);
        const std::optional<QString> storedRefresh = co_await storage().read(kRefreshToken);
        m_refreshToken = nonEmpty(storedRefresh);
        if (!m_accessToken)
            co_return std::nullopt;
        const std::optional<QString> stored = co_await storage().read(kUserData);
        if (!stored)
            co_return std::nullopt;
        const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
        if (!document.isObject())
            co_return std::nullopt;
        co_return User::fromJson(document.object());
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<> AuthRepository::logout()
{
    std::exception_ptr readFailure;
    std::optional<QString> refresh = nonEmpty(m_refreshToken);
    try {
        if (!refresh) {
            const std::optional<QString> storedRefresh = co_await storage().read(kRefreshToken);
            refresh = nonEmpty(storedRefresh);
        }
        try {
            co_await m_api.logout(refresh);
        } catch (...) {
            // Best effort: the local session ends anyway.
        }
    } catch (...) {
        readFailure = std::current_exception();
    }
    co_await clearLocalSession();
    if (readFailure)
        std::rethrow_exception(readFailure);
}

QCoro::Task<> AuthRepository::clearLocalSession()
{
    ++m_generation;
    m_accessToken.reset();
    m_refreshToken.reset();
    co_await storage().remove(kAuthToken);
    co_await storage().remove(kRefreshToken);
    co_await storage().remove(kUserData);
}

QCoro::Task<> AuthRepository::deleteAccount()
{
    co_await m_api.deleteAccount();
    co_await clearLocalSession();
}

// ---- passkeys

QCoro::Task<QList<PasskeyInfo>> AuthRepository::listPasskeys()
{
    const AuthApi::Reply reply = co_await m_api.listPasskeys();
    const QJsonValue list = contentOf(reply.value_or(QJsonObject{})).value(QStringLiteral("passkeys"));
    QList<PasskeyInfo> passkeys;
    if (!list.isArray())
        co_return passkeys;
    for (const QJsonValue &item : list.toArray())
        if (item.isObject())
            passkeys.append(PasskeyInfo::fromJson(item.toObject()));
    co_return passkeys;
}

QCoro::Task<bool> AuthRepository::registerPasskey(QString name)
{
    const AuthApi::Reply begin = co_await m_api.beginPasskeyRegistration();
    const QJsonObject content = contentOf(begin.value_or(QJsonObject{}));
    std::optional<QJsonObject> options = json::optObject(content, QStringLiteral("options"));
    if (!options)
        options = json::optObject(content, QStringLiteral("publicKey"));
    const std::optional<QString> session = json::optString(content, QStringLiteral("session_id"));
    if (!options || !session)
        throw ApiException(kPasskeySetupFailed);
    const QJsonObject registration = co_await m_passkeys.registerCredential(*options);
    const QString trimmed = name.trimmed();
    const QString label = trimmed.isEmpty() ? kDefaultPasskeyName : trimmed;
    co_await m_api.finishPasskeyRegistration(label, registration, *session);
    co_return true;
}

QCoro::Task<AuthApi::Reply> AuthRepository::renamePasskey(qint64 id, QString name)
{
    const QString trimmed = name.trimmed();
    co_return co_await m_api.renamePasskey(id, trimmed);
}

QCoro::Task<AuthApi::Reply> AuthRepository::deletePasskey(qint64 id)
{
    co_return co_await m_api.deletePasskey(id);
}

QCoro::Task<bool> AuthRepository::isPasskeyAvailable()
{
    co_return co_await m_passkeys.isAvailable();
}

QCoro::Task<std::optional<QString>> AuthRepository::getLastLoggedInEmail()
{
    co_return co_await storage().read(kLastEmail);
}

} // namespace kav::app
