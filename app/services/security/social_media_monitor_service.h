#pragma once
// The social media accounts the user wants watched (kept on this device only, under
// `social_media_monitor.accounts.v1` as a JSON array), the per-account monitoring run, and the
// username presence scan that the backend answers.
//
// Monitoring has no source of analysis data: the privacy audit yields no score, the impersonation
// check no alert and the exposure check does not run, and every MonitoringResult says so. Results,
// alerts and exposures are announced on signals delivered in a later turn of the event loop, never
// inside the call that produced them.
//
// Stored accounts that cannot be read are never written over: when the load stops at an unreadable
// entry, that entry and the ones after it are kept behind the known accounts at every save; when the
// stored value as a whole cannot be read (not JSON, not a list, a value of another type), nothing is
// saved until a later load succeeds, so changes stay in memory.
#include "models/social/social_models.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

namespace kav::app {

class SocialMediaMonitorService : public QObject {
    Q_OBJECT
public:
    static inline const QString AccountsKey = QStringLiteral("social_media_monitor.accounts.v1");

    explicit SocialMediaMonitorService(QObject *parent = nullptr);
    ~SocialMediaMonitorService() override;

    // Loads the stored accounts; never fails (a failure is one debug line).
    void initialize();

    QList<SocialAccount> getAccounts() const { return m_accounts; }
    QList<ImpersonationAlert> getAlerts() const { return m_alerts; }
    QList<DataExposure> getExposures() const { return m_exposures; }
    // Whether saves are held back because the stored accounts could not be read.
    bool savesHeldBack() const { return m_holdSaves; }

    // Adds the account, replacing one with the same id in its place, saves, and returns it.
    SocialAccount addAccount(SocialPlatform platform, QString username);
    // Forgets the account (nothing for an unknown id) and saves.
    void removeAccount(const QString &id);
    // Monitors one account: sets its last-checked time (in memory) and announces the result. Throws
    // std::invalid_argument "Account not found: <id>" for an unknown id.
    QCoro::Task<MonitoringResult> scanAccount(QString id);
    // Every account in order; a failure ends the run.
    QCoro::Task<QList<MonitoringResult>> scanAllAccounts();
    // Where the username has a public profile, by the backend; its failures reach the caller.
    QCoro::Task<UsernameScanResult> scanUsername(QString username);

Q_SIGNALS:
    void alertRaised(const kav::app::ImpersonationAlert &alert);
    void exposureFound(const kav::app::DataExposure &exposure);
    void resultReady(const kav::app::MonitoringResult &result);

private:
    void save();
    qsizetype indexOf(const QString &id) const;
    void put(const SocialAccount &account);

    QList<SocialAccount> m_accounts; // one per id, in insertion order
    QList<ImpersonationAlert> m_alerts;
    QList<DataExposure> m_exposures;
    QJsonArray m_unreadStored; // stored entries the last load could not take, kept at every save
    bool m_holdSaves = false;
};

} // namespace kav::app
