#pragma once
// The account service's calls, one method per endpoint, each one request through TallixApiClient.
// Every reply comes back as the client delivers it (none for an empty body); failures pass through.
#include "services/tallix/tallix_api_client.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kav::app {

class AuthApi {
public:
    using Reply = std::optional<QJsonObject>;
    static inline const QString kClient = QStringLiteral("kavandor");

    explicit AuthApi(TallixApiClient &client = TallixApiClient::instance()) : m_client(client) {}

    QCoro::Task<Reply> login(QString email, QString password, std::optional<QString> totpCode);
    QCoro::Task<Reply> requestMagicLink(QString email);
    QCoro::Task<Reply> verifyMagicLink(QString code);
    QCoro::Task<Reply> refreshToken(QString refreshToken);
    QCoro::Task<Reply> logout(std::optional<QString> refreshToken);
    // The trimmed e-mail goes into the query ("?email=", percent-encoded, case kept) when not empty.
    QCoro::Task<Reply> beginPasskeyAuth(QString email);
    QCoro::Task<Reply> finishPasskeyAuth(QJsonObject response, QString sessionId);
    QCoro::Task<Reply> oauthLogin(QString token);
    QCoro::Task<Reply> deleteAccount();
    QCoro::Task<Reply> listPasskeys();
    QCoro::Task<Reply> beginPasskeyRegistration();
    QCoro::Task<Reply> finishPasskeyRegistration(QString name, QJsonObject response, QString sessionId);
    QCoro::Task<Reply> renamePasskey(qint64 id, QString name);
    QCoro::Task<Reply> deletePasskey(qint64 id);

    static QString passkeyAuthBeginPath(const QString &email);

private:
    TallixApiClient &m_client;
};

} // namespace kav::app
