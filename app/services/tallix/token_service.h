#pragma once
// Keeps the account's access token fresh before it expires: one one-shot timer on the injectable
// clock, three minutes before the token's "exp" (30 s after a start at the earliest; hourly for a
// token without an expiry), a refresh through the repository when it fires, back-off after a failed
// refresh (60 s near or after expiry, 300 s otherwise), and onSessionExpired when the refresh token
// was rejected or no refresh is possible any more.
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace kav::app {

class AuthRepository;
class ClockTimer;

class TokenService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::minutes kRefreshLead{3};
    static constexpr std::chrono::seconds kStartGrace{30};
    static constexpr std::chrono::seconds kNoExpiryInterval{3600};
    static constexpr std::chrono::seconds kRetrySoon{60};
    static constexpr std::chrono::seconds kRetryLater{300};

    explicit TokenService(AuthRepository &repository, QObject *parent = nullptr);
    ~TokenService() override;

    // The payload of a JSON Web Token, or none (not three parts, not base64url, not a JSON object).
    static std::optional<QJsonObject> parseJwt(const QString &token);
    // The "exp" claim (whole seconds since the epoch) as local time; none otherwise.
    static std::optional<QDateTime> getTokenExpiration(const QString &token);
    static bool isTokenExpired(const QString &token);                           // no expiry counts as expired
    static std::chrono::milliseconds timeUntilExpiration(const QString &token); // never negative

    void startProactiveRefresh();
    void stopProactiveRefresh();

    std::function<void()> onSessionExpired;

    // The pending timer's delay, none when no timer is pending (for tests).
    std::optional<std::chrono::milliseconds> pendingDelay() const;

private:
    void scheduleNextRefresh();
    void performProactiveRefresh();
    void handleRefreshFailure();
    void startTimer(std::chrono::milliseconds delay, void (TokenService::*action)());

    AuthRepository &m_repository;
    QPointer<ClockTimer> m_timer;
    std::optional<QDateTime> m_startedAt;
    quint64 m_runs = 0; // counts starts and stops
};

} // namespace kav::app
