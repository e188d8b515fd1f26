#pragma once
// The account service's test environment: a fake account service on loopback, an in-memory keyring,
// a temporary preference store, a manual clock and a fresh account client pointed at the fake.
#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/tallix/tallix_api_client.h"
#include "support/await.h"
#include "support/fake_backend.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace kav::test {

class AccountFixture {
public:
    AccountFixture()
        : m_prefs(m_dir.filePath(QStringLiteral("prefs.json"))),
          m_client(std::make_unique<app::TallixApiClient>())
    {
        app::PreferenceStore::setInstance(&m_prefs);
        app::SecureStorage::setInstance(&m_secure);
        app::Clock::setInstance(&m_clock);
        m_savedBase = app::AccountServiceConfig::baseUrl;
        app::AccountServiceConfig::baseUrl = m_backend.baseUrl().toString() + QStringLiteral("/api/v1");
        app::TallixApiClient::setInstance(m_client.get());
    }
    ~AccountFixture()
    {
        app::TallixApiClient::setInstance(nullptr);
        m_client.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app::AccountServiceConfig::baseUrl = m_savedBase;
        app::Clock::setInstance(nullptr);
        app::SecureStorage::setInstance(nullptr);
        app::PreferenceStore::setInstance(nullptr);
    }

    static QString path(const char *relative) { return QStringLiteral("/api/v1") + QLatin1String(relative); }

    // A JSON Web Token whose payload is `payload` (signature not checked by the client).
    static QString jwt(const QJsonObject &payload)
    {
        const auto part = [](const QByteArray &bytes) {
            return QString::fromLatin1(
                bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        };
        return part(R"({"alg":"HS256"})") + u'.' +
               part(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + QStringLiteral(".c2ln");
    }
    QString tokenExpiringIn(qint64 seconds) const
    {
        return jwt({{QStringLiteral("exp"), double(m_clock.now().toSecsSinceEpoch() + seconds)}});
    }

    // A sign-in answer with tokens and a user.
    static QJsonObject signInReply(const QString &access, const QString &refresh = QStringLiteral("r-1"),
                                   const QString &email = QStringLiteral("Ann@Example.com"))
    {
        QJsonObject tokens{{QStringLiteral("access_token"), access}};
        if (!refresh.isEmpty())
            tokens.insert(QStringLiteral("refresh_token"), refresh);
        return {{QStringLiteral("tokens"), tokens},
                {QStringLiteral("user"),
                 QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("email"), email}}}};
    }

    // A stored sign-in, as a previous run left it.
    void storeSession(const QString &access, const QString &refresh = QStringLiteral("r-1"))
    {
        m_secure.values.insert(QStringLiteral("auth_token"), access);
        if (!refresh.isEmpty())
            m_secure.values.insert(QStringLiteral("refresh_token"), refresh);
        m_secure.values.insert(QStringLiteral("user_data"),
                               QStringLiteral(R"({"id":7,"email":"ann@example.com"})"));
    }

    FakeBackend &backend() { return m_backend; }
    app::InMemorySecureStorage &secure() { return m_secure; }
    app::ManualClock &clock() { return m_clock; }
    app::PreferenceStore &prefs() { return m_prefs; }
    app::TallixApiClient &client() { return *m_client; }

private:
    QTemporaryDir m_dir;
    app::PreferenceStore m_prefs;
    app::InMemorySecureStorage m_secure;
    app::ManualClock m_clock;
    FakeBackend m_backend;
    QString m_savedBase;
    std::unique_ptr<app::TallixApiClient> m_client;
};

} // namespace kav::test
