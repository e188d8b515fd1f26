#pragma once
// The state behind the social media monitor screen: the watched accounts of its own
// SocialMediaMonitorService, the last monitoring result, and the last username presence scan with its
// busy flag and failure text. Monitoring and adding fail silently (the flags are always reset); a
// failed username scan keeps the previous answer and sets usernameScanError.
#include "models/social/social_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>

#include <optional>

namespace kav::app {

class SocialMediaMonitorService;

class SocialMediaProvider : public QObject {
    Q_OBJECT
public:
    explicit SocialMediaProvider(QObject *parent = nullptr);
    ~SocialMediaProvider() override;

    // Loads the accounts and (again) subscribes to the service's announcements: one handler each,
    // however often it runs.
    QCoro::Task<> initialize();
    QCoro::Task<std::optional<MonitoringResult>> scanAccount(QString id);
    QCoro::Task<> scanAllAccounts();
    QCoro::Task<std::optional<SocialAccount>> addAccount(SocialPlatform platform, QString username);
    QCoro::Task<> removeAccount(QString id);
    // Trims the name; nothing happens for an empty one.
    QCoro::Task<> scanUsername(QString username);
    // Opens a found profile in the user's browser: only an http or https link is handed on; false when
    // it was refused or could not be opened.
    static QCoro::Task<bool> openProfile(QString url);

    const QList<SocialAccount> &accounts() const { return m_accounts; }
    const QList<ImpersonationAlert> &alerts() const { return m_alerts; }
    const QList<DataExposure> &exposures() const { return m_exposures; }
    const std::optional<MonitoringResult> &lastResult() const { return m_lastResult; }
    const std::optional<UsernameScanResult> &usernameScanResult() const { return m_usernameScanResult; }
    bool isScanningUsername() const { return m_isScanningUsername; }
    const std::optional<QString> &usernameScanError() const { return m_usernameScanError; }
    bool isLoading() const { return m_isLoading; }
    bool isScanning() const { return m_isScanning; }
    // No privacy audit source is connected, so no account has a privacy analysis.
    bool privacyAnalysisAvailable() const { return false; }
    // The stored accounts could not be read, so they are left as they are and changes made now are
    // kept only in memory (SocialMediaMonitorService::savesHeldBack).
    bool savesHeldBack() const;
    // Whether the exposure check ran in the last monitoring result.
    bool exposureCheckRan() const { return m_lastResult && m_lastResult->exposureCheckRan; }

    SocialMediaMonitorService &service() const { return *m_service; }

Q_SIGNALS:
    void changed();

private:
    void copyFromService();
    void unsubscribe();

    SocialMediaMonitorService *m_service;
    QList<SocialAccount> m_accounts;
    QList<ImpersonationAlert> m_alerts;
    QList<DataExposure> m_exposures;
    std::optional<MonitoringResult> m_lastResult;
    std::optional<UsernameScanResult> m_usernameScanResult;
    bool m_isScanningUsername = false;
    std::optional<QString> m_usernameScanError;
    bool m_isLoading = false;
    bool m_isScanning = false;
    QList<QMetaObject::Connection> m_subscriptions;
};

} // namespace kav::app
