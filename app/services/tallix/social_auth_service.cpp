#include "services/tallix/social_auth_service.h"

#include "models/api/json_reader.h"

#include <QDebug>

#include <typeinfo>

namespace kav::app {

QString socialAuthProviderText(SocialAuthProvider provider)
{
    return provider == SocialAuthProvider::apple ? QStringLiteral("SocialAuthProvider.apple")
                                                 : QStringLiteral("SocialAuthProvider.google");
}

SocialAuthCancelledException::SocialAuthCancelledException(SocialAuthProvider provider)
    : m_provider(provider),
      m_what((QStringLiteral("SocialAuthCancelledException(") + socialAuthProviderText(provider) + u')')
                 .toUtf8())
{
}

SocialAuthService::SocialAuthService(AuthApi api, AppleSignIn apple) : m_api(api), m_apple(std::move(apple))
{
}

bool SocialAuthService::appleSignInOffered()
{
#if defined(Q_OS_MACOS) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QCoro::Task<SocialAuthResult> SocialAuthService::signInWithApple()
{
    const SocialAuthResult failed = SocialAuthResult::failure(SocialAuthProvider::apple, kAppleSignInFailed);
    try {
        if (!m_apple.isAvailable || !m_apple.identityToken || !(co_await m_apple.isAvailable()))
            co_return failed;
        const std::optional<QString> token = co_await m_apple.identityToken();
        if (!token || token->isEmpty())
            co_return failed;
        co_return co_await exchangeWithBackend(*token);
    } catch (const AppleSignInCancelled &) {
        co_return SocialAuthResult::canceled(SocialAuthProvider::apple);
    } catch (...) {
        co_return failed;
    }
}

QCoro::Task<SocialAuthResult> SocialAuthService::exchangeWithBackend(QString identityToken)
{
    const SocialAuthResult failed = SocialAuthResult::failure(SocialAuthProvider::apple, kAppleSignInFailed);
    try {
        const AuthApi::Reply reply = co_await m_api.oauthLogin(identityToken);
        const QJsonObject answer = reply.value_or(QJsonObject{});
        const QJsonValue data = answer.value(QStringLiteral("data"));
        const QJsonObject payload = data.isObject() ? data.toObject() : answer;
        std::optional<QString> token;
        if (const QJsonValue tokens = payload.value(QStringLiteral("tokens")); tokens.isObject())
            token = json::optString(tokens.toObject(), QStringLiteral("access_token"));
        if (!token)
            token = json::optString(payload, QStringLiteral("access_token"));
        if (!token)
            token = json::optString(answer, QStringLiteral("access_token"));
        if (token && !token->isEmpty())
            co_return SocialAuthResult::succeeded(answer);
        co_return failed;
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Kavandor] OAuth token exchange failed: " +
                                  QString::fromLatin1(typeid(error).name());
    }
    co_return failed;
}

QCoro::Task<SocialAuthResult> SocialAuthService::signInWithGoogle()
{
    // This platform has no Google sign-in service; the failed set-up is kept, so a later attempt
    // fails the same way without asking again.
    if (!m_googleInitFailed) {
        m_googleInitFailed = true;
        qDebug().noquote() << "[Kavandor] Google sign-in error: UnimplementedError";
    }
    co_return SocialAuthResult::failure(SocialAuthProvider::google, kGoogleSignInFailed);
}

} // namespace kav::app
