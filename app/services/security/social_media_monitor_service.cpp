#include "services/security/social_media_monitor_service.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QTimer>

#include <stdexcept>

namespace kav::app {

namespace {

void logLoadFailure(const QString &reason)
{
    qDebug().noquote() << QStringLiteral("SocialMediaMonitor: failed to load persisted accounts: ") + reason;
}

void logSaveFailure(const QString &reason)
{
    qDebug().noquote() << QStringLiteral("SocialMediaMonitor: failed to persist accounts: ") + reason;
}

// The one JSON value of `text`, or nullopt (with the parser's reason) when it is not JSON.
std::optional<QJsonValue> decode(const QString &text, QString &reason)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1) {
        reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                         : QStringLiteral("not a single JSON value");
        return std::nullopt;
    }
    return document.array().first();
}

} // namespace

SocialMediaMonitorService::SocialMediaMonitorService(QObject *parent) : QObject(parent) {}

SocialMediaMonitorService::~SocialMediaMonitorService() = default;

void SocialMediaMonitorService::initialize()
{
    m_unreadStored = QJsonArray();
    m_holdSaves = false;
    std::optional<QString> stored;
    try {
        stored = PreferenceStore::instance().getString(AccountsKey);
    } catch (...) {
        logLoadFailure(errorText(std::current_exception()));
        m_holdSaves = true;
        return;
    }
    if (!stored || stored->isEmpty())
        return;
    QString reason;
    const auto value = decode(*stored, reason);
    if (!value) {
        logLoadFailure(reason);
        m_holdSaves = true;
        return;
    }
    if (!value->isArray()) {
        m_holdSaves = true;
        return;
    }
    const QJsonArray entries = value->toArray();
    m_accounts.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject())
            continue;
        try {
            put(SocialAccount::fromJson(entries.at(i).toObject()));
        } catch (...) {
            logLoadFailure(errorText(std::current_exception()));
            for (qsizetype rest = i; rest < entries.size(); ++rest)
                m_unreadStored.append(entries.at(rest));
            return;
        }
    }
}

qsizetype SocialMediaMonitorService::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_accounts.size(); ++i)
        if (m_accounts.at(i).id == id)
            return i;
    return -1;
}

void SocialMediaMonitorService::put(const SocialAccount &account)
{
    const qsizetype index = indexOf(account.id);
    if (index < 0)
        m_accounts.append(account);
    else
        m_accounts[index] = account;
}

void SocialMediaMonitorService::save()
{
    if (m_holdSaves) {
        logSaveFailure(QStringLiteral("the stored accounts could not be read, so they are left as they are"));
        return;
    }
    QJsonArray entries;
    for (const SocialAccount &account : m_accounts)
        entries.append(account.toJson());
    for (const QJsonValue &unread : m_unreadStored)
        entries.append(unread);
    const QString text = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    if (!PreferenceStore::instance().setString(AccountsKey, text))
        logSaveFailure(QStringLiteral("the preference file could not be written"));
}

SocialAccount SocialMediaMonitorService::addAccount(SocialPlatform platform, QString username)
{
    const SocialAccount account = SocialAccount::create(platform, username);
    put(account);
    save();
    return m_accounts.at(indexOf(account.id));
}

void SocialMediaMonitorService::removeAccount(const QString &id)
{
    const qsizetype index = indexOf(id);
    if (index >= 0)
        m_accounts.removeAt(index);
    save();
}

QCoro::Task<MonitoringResult> SocialMediaMonitorService::scanAccount(QString id)
{
    if (indexOf(id) < 0)
        throw std::invalid_argument(("Account not found: " + id).toStdString());
    // The privacy audit, the impersonation check and the exposure check have no source of data here:
    // no score, no alert, and no exposure list.
    const QList<ImpersonationAlert> impersonations;
    const std::optional<QList<DataExposure>> exposures;
    const qsizetype index = indexOf(id);
    if (index >= 0)
        m_accounts[index] = m_accounts.at(index).withLastChecked(Clock::instance().now());
    const MonitoringResult result{exposures.has_value()};
    QPointer<SocialMediaMonitorService> self(this);
    QTimer::singleShot(0, this, [self, result] {
        if (self)
            Q_EMIT self->resultReady(result);
    });
    for (const ImpersonationAlert &alert : impersonations) {
        m_alerts.append(alert);
        QTimer::singleShot(0, this, [self, alert] {
            if (self)
                Q_EMIT self->alertRaised(alert);
        });
    }
    for (const DataExposure &exposure : exposures.value_or(QList<DataExposure>())) {
        m_exposures.append(exposure);
        QTimer::singleShot(0, this, [self, exposure] {
            if (self)
                Q_EMIT self->exposureFound(exposure);
        });
    }
    co_return result;
}

QCoro::Task<QList<MonitoringResult>> SocialMediaMonitorService::scanAllAccounts()
{
    QPointer<SocialMediaMonitorService> self(this);
    QStringList ids;
    for (const SocialAccount &account : m_accounts)
        ids.append(account.id);
    QList<MonitoringResult> results;
    for (const QString &id : ids) {
        if (!self)
            co_return results;
        results.append(co_await scanAccount(id));
    }
    co_return results;
}

QCoro::Task<UsernameScanResult> SocialMediaMonitorService::scanUsername(QString username)
{
    const QJsonObject answer = co_await KavandorApiClient::instance().scanUsername(username);
    co_return UsernameScanResult::fromJson(answer);
}

} // namespace kav::app
