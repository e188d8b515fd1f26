#include "services/tallix/auth_api.h"

#include <QUrl>

namespace kav::app {

namespace {
QString passkeyPath(qint64 id)
{
    return QStringLiteral("/security/passkeys/") + QString::number(id);
}
} // namespace

QCoro::Task<AuthApi::Reply> AuthApi::login(QString email, QString password, std::optional<QString> totpCode)
{
    QJsonObject body{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    if (totpCode && !totpCode->isEmpty())
        body.insert(QStringLiteral("totp_code"), *totpCode);
    body.insert(QStringLiteral("client"), kClient);
    const QString path = QStringLiteral("/auth/login");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::requestMagicLink(QString email)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("source"), QStringLiteral("mobile")},
                           {QStringLiteral("client"), kClient},
                           {QStringLiteral("allow_registration"), true},
                           {QStringLiteral("terms_accepted"), true}};
    const QString path = QStringLiteral("/auth/magic-link/request");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::verifyMagicLink(QString code)
{
    const QJsonObject body{{QStringLiteral("token"), code}, {QStringLiteral("client"), kClient}};
    const QString path = QStringLiteral("/auth/magic-link/verify");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::refreshToken(QString refreshToken)
{
    const QJsonObject body{{QStringLiteral("refresh_token"), refreshToken}};
    const QString path = QStringLiteral("/auth/refresh");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::logout(std::optional<QString> refreshToken)
{
    QJsonObject body;
    if (refreshToken)
        body.insert(QStringLiteral("refresh_token"), *refreshToken);
    const QString path = QStringLiteral("/auth/logout");
    co_return co_await m_client.post(path, body);
}

QString AuthApi::passkeyAuthBeginPath(const QString &email)
{
    QString path = QStringLiteral("/auth/passkey/authenticate/begin");
    const QString trimmed = email.trimmed();
    if (!trimmed.isEmpty())
        path += QStringLiteral("?email=") + QString::fromLatin1(QUrl::toPercentEncoding(trimmed));
    return path;
}

QCoro::Task<AuthApi::Reply> AuthApi::beginPasskeyAuth(QString email)
{
    const QString path = passkeyAuthBeginPath(email);
    const QJsonObject empty;
    co_return co_await m_client.post(path, empty, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::finishPasskeyAuth(QJsonObject response, QString sessionId)
{
    const QJsonObject body{{QStringLiteral("session_id"), sessionId},
                           {QStringLiteral("response"), response},
                           {QStringLiteral("client"), kClient},
                           {QStringLiteral("platform"), QStringLiteral("windows")},
                           {QStringLiteral("device_name"), QStringLiteral("Kavandor")}};
    const QString path = QStringLiteral("/auth/passkey/authenticate/finish");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::oauthLogin(QString token)
{
    const QJsonObject body{{QStringLiteral("provider"), QStringLiteral("apple")},
                           {QStringLiteral("token"), token},
                           {QStringLiteral("client"), kClient}};
    const QString path = QStringLiteral("/auth/oauth/login");
    co_return co_await m_client.post(path, body, true);
}

QCoro::Task<AuthApi::Reply> AuthApi::deleteAccount()
{
    const QString path = QStringLiteral("/users/me/account");
    co_return co_await m_client.del(path);
}

QCoro::Task<AuthApi::Reply> AuthApi::listPasskeys()
{
    const QString path = QStringLiteral("/security/passkeys");
    co_return co_await m_client.get(path);
}

QCoro::Task<AuthApi::Reply> AuthApi::beginPasskeyRegistration()
{
    const QString path = QStringLiteral("/security/passkeys/register/begin");
    const QJsonObject empty;
    co_return co_await m_client.post(path, empty);
}

QCoro::Task<AuthApi::Reply> AuthApi::finishPasskeyRegistration(QString name, QJsonObject response,
                                                               QString sessionId)
{
    const QJsonObject body{{QStringLiteral("session_id"), sessionId},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("response"), response}};
    const QString path = QStringLiteral("/security/passkeys/register/finish");
    co_return co_await m_client.post(path, body);
}

QCoro::Task<AuthApi::Reply> AuthApi::renamePasskey(qint64 id, QString name)
{
    const QJsonObject body{{QStringLiteral("name"), name}};
    const QString path = passkeyPath(id);
    co_return co_await m_client.put(path, body);
}

QCoro::Task<AuthApi::Reply> AuthApi::deletePasskey(qint64 id)
{
    const QString path = passkeyPath(id);
    co_return co_await m_client.del(path);
}

} // namespace kav::app
