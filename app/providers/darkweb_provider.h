#pragma once
// The dark-web monitor's state: the assets registered for monitoring with the backend (with a local
// cache that shows them at once on the next start and keeps the pause flags), the backend's breach
// alerts and which of them were read on this device, the results of on-demand e-mail and password
// checks, and the counters of the statistics view.
//
// A checked password never leaves the device: only the first five hexadecimal digits of its SHA-1
// digest are sent, and neither the password nor its digest is kept. No operation throws to its
// caller; failures end in error() (or syncError() for the start-up sync) and one changed().
#include "models/api/exposure_models.h"
#include "models/exposure/darkweb_models.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

namespace kav::app {

class DarkWebProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString AssetsKey = QStringLiteral("darkweb_monitored_assets");
    static inline const QString ReadAlertsKey = QStringLiteral("darkweb_read_alert_ids");
    static inline const QString MonitorPath = QStringLiteral("/api/v1/darkweb/monitor");

    explicit DarkWebProvider(QObject *parent = nullptr);

    // Start-up: the cached assets, then the backend's list merged into them, the read marks, the
    // alerts (while the dark-web protection switch is on) and the counters. Runs once; later calls
    // return at once.
    QCoro::Task<> init();
    QCoro::Task<> loadAssets();
    QCoro::Task<> refreshAlerts();

    QCoro::Task<bool> addAsset(darkweb::AssetType type, QString value);
    QCoro::Task<bool> removeAsset(QString id);
    // Pauses or resumes an asset on this device only.
    void toggleMonitoring(const QString &id);
    QCoro::Task<std::optional<BreachCheckResult>> checkEmail(QString email);
    QCoro::Task<std::optional<PasswordBreachResult>> checkPassword(QString password);
    // Checks every monitored (not paused) e-mail asset again.
    QCoro::Task<> refreshAssets();
    void markAlertAsRead(const QString &id);
    void markAllAlertsAsRead();

    QList<darkweb::MonitoredAsset> assets() const { return m_assets; }
    // The alerts with this device's read marks applied.
    QList<BreachAlert> alerts() const;
    QList<BreachAlert> unreadAlerts() const;
    const darkweb::DarkWebStats &stats() const { return m_stats; }
    const std::optional<BreachCheckResult> &lastEmailResult() const { return m_lastEmail; }
    const std::optional<PasswordBreachResult> &lastPasswordResult() const { return m_lastPassword; }
    std::optional<BreachCheckResult> getCheckResult(const QString &value) const;
    bool isCheckingEmail() const { return m_checkingEmail > 0; }
    bool isCheckingPassword() const { return m_checkingPassword > 0; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &syncError() const { return m_syncError; }
    QStringList readAlertIds() const { return m_readIds; }

    // The number of exposed e-mail assets for the home screen's breach guard; none while no e-mail
    // address is monitored.
    std::optional<int> exposedAccounts() const;

    static QString monitorAssetPath(const QString &id);

Q_SIGNALS:
    void changed();

private:
    void loadReadAlerts();
    bool monitoringEnabledByUser() const;
    void saveAssets();
    void saveReadAlerts();
    void updateStats();
    bool isAlertRead(const BreachAlert &alert) const;
    void replaceAsset(const darkweb::MonitoredAsset &asset);

    QList<darkweb::MonitoredAsset> m_assets;
    QList<BreachAlert> m_alerts;
    QStringList m_readIds;
    QHash<QString, BreachCheckResult> m_checkResults;
    darkweb::DarkWebStats m_stats;
    std::optional<BreachCheckResult> m_lastEmail;
    std::optional<PasswordBreachResult> m_lastPassword;
    int m_checkingEmail = 0;
    int m_checkingPassword = 0;
    bool m_loading = false;
    bool m_started = false;
    std::optional<QString> m_error;
    std::optional<QString> m_syncError;
};

} // namespace kav::app
