#include "services/tallix/token_service.h"

#include "core/async.h"
#include "core/clock.h"
#include "services/tallix/auth_repository.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <cmath>

namespace kav::app {

namespace {

std::optional<QString> decodeBase64Url(QString part)
{
    switch (part.size() % 4) {
    case 2:
        part += QStringLiteral("==");
        break;
    case 3:
        part += u'=';
        break;
    default:
        break;
    }
    part.replace(u'-', u'+').replace(u'_', u'/');
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

} // namespace

TokenService::TokenService(AuthRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository)
{
}

TokenService::~TokenService() = default;

std::optional<QJsonObject> TokenService::parseJwt(const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        return std::nullopt;
    for (const QChar c : parts.at(1))
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const std::optional<QString> payload = decodeBase64Url(parts.at(1));
    if (!payload)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QDateTime> TokenService::getTokenExpiration(const QString &token)
{
    const std::optional<QJsonObject> payload = parseJwt(token);
    if (!payload)
        return std::nullopt;
    const QJsonValue exp = payload->value(QStringLiteral("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    const double seconds = exp.toDouble();
    // Only a whole number of seconds within the dates a QDateTime can hold.
    if (seconds != std::trunc(seconds) || std::abs(seconds) > 1e13)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(qint64(seconds)).toLocalTime();
}

bool TokenService::isTokenExpired(const QString &token)
{
    const std::optional<QDateTime> expiry = getTokenExpiration(token);
    return !expiry || Clock::instance().now() > *expiry;
}

std::chrono::milliseconds TokenService::timeUntilExpiration(const QString &token)
{
    const std::optional<QDateTime> expiry = getTokenExpiration(token);
    if (!expiry)
        return std::chrono::milliseconds(0);
    const qint64 left = Clock::instance().now().msecsTo(*expiry);
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

void TokenService::startProactiveRefresh()
{
    ++m_runs;
    m_startedAt = Clock::instance().now();
    scheduleNextRefresh();
}

void TokenService::stopProactiveRefresh()
{
    ++m_runs;
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    m_timer = nullptr;
    m_startedAt.reset();
}

std::optional<std::chrono::milliseconds> TokenService::pendingDelay() const
{
    if (!m_timer || !m_timer->isActive())
        return std::nullopt;
    return m_timer->interval();
}

void TokenService::startTimer(std::chrono::milliseconds delay, void (TokenService::*action)())
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
    }
    ClockTimer *timer = Clock::instance().createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, this, [this, timer, action] {
        if (m_timer == timer)
            m_timer = nullptr;
        timer->deleteLater();
        (this->*action)();
    });
    m_timer = timer;
    timer->start(delay);
}

void TokenService::scheduleNextRefresh()
{
    if (m_timer) {
        m_timer->stop();
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    const std::optional<QString> token = m_repository.getCachedToken();
    if (!token)
        return;
    const std::optional<QDateTime> expiry = getTokenExpiration(*token);
    if (!expiry) {
        startTimer(kNoExpiryInterval, &TokenService::performProactiveRefresh);
        return;
    }
    const QDateTime now = Clock::instance().now();
    const QDateTime refreshAt = expiry->addSecs(-std::chrono::seconds(kRefreshLead).count());
    if (m_startedAt) {
        const qint64 since = m_startedAt->msecsTo(now);
        const qint64 grace = std::chrono::milliseconds(kStartGrace).count();
        if (since < grace) {
            startTimer(std::chrono::milliseconds(grace - since), &TokenService::scheduleNextRefresh);
            return;
        }
    }
    if (now > refreshAt) {
        performProactiveRefresh();
        return;
    }
    startTimer(std::chrono::milliseconds(now.msecsTo(refreshAt)), &TokenService::performProactiveRefresh);
}

void TokenService::performProactiveRefresh()
{
    QPointer<TokenService> self(this);
    auto run = [](QPointer<TokenService> self, quint64 runs) -> QCoro::Task<> {
        AuthRepository &repository = self->m_repository;
        // A refresh that ends after a stop (or a new start) leaves the scheduling to that call.
        const auto stillOurs = [&self, runs] { return self && self->m_runs == runs; };
        std::optional<bool> joined = co_await repository.awaitRefreshIfInProgress();
        if (!stillOurs())
            co_return;
        bool refreshed = false;
        if (joined) {
            refreshed = *joined;
        } else {
            try {
                refreshed = co_await repository.refreshToken();
            } catch (...) {
                refreshed = false;
            }
        }
        if (!stillOurs())
            co_return;
        if (refreshed)
            self->scheduleNextRefresh();
        else
            self->handleRefreshFailure();
    };
    startDetached(run(self, m_runs), "TokenService.performProactiveRefresh");
}

void TokenService::handleRefreshFailure()
{
    const TokenRefreshOutcome outcome = m_repository.lastRefreshOutcome();
    const std::optional<QString> token = m_repository.getCachedToken();
    const bool expired = !token || isTokenExpired(*token);
    if (outcome == TokenRefreshOutcome::authRejected ||
        (outcome == TokenRefreshOutcome::noToken && expired)) {
        if (onSessionExpired)
            onSessionExpired();
        return;
    }
    const bool soon = expired || timeUntilExpiration(*token) < std::chrono::minutes(11);
    startTimer(soon ? std::chrono::milliseconds(kRetrySoon) : std::chrono::milliseconds(kRetryLater),
               &TokenService::performProactiveRefresh);
}

} // namespace kav::app
