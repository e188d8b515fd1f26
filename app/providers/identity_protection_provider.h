#pragma once
// The state of identity protection for its screen: copies of the service's assets, alerts and credit
// freeze records, the current summary, the busy flags, and the text of the last failure (a failed
// load, scan or add is shown, never an empty "clean" state). It owns its service, which keeps the
// state in the preference store and rescans the e-mail assets once a day.
//
// Every initialize() (each opening of the screen) reads the stored state again and takes fresh
// copies; the first also starts the daily scan, whose period later ones do not restart.
#include "models/exposure/identity_records.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace kav::app {

namespace identity {
class IdentityTheftProtectionService;
}

class IdentityProtectionProvider : public QObject {
    Q_OBJECT
public:
    explicit IdentityProtectionProvider(QObject *parent = nullptr);
    ~IdentityProtectionProvider() override;

    QCoro::Task<> initialize();
    QCoro::Task<> scanAllAssets();
    // The new asset, or none when adding failed (error() says why; an e-mail address whose first
    // scan failed is stored all the same).
    QCoro::Task<std::optional<identity::MonitoredAsset>> addMonitoredAsset(identity::AssetType type,
                                                                           QString value);
    QCoro::Task<> removeMonitoredAsset(QString assetId);
    QCoro::Task<> acknowledgeAlert(QString alertId);
    QCoro::Task<> resolveAlert(QString alertId);
    QCoro::Task<std::optional<identity::CreditFreezeStatus>>
    setSelfReportedFreeze(identity::CreditBureau bureau, bool frozen);

    const QList<identity::MonitoredAsset> &assets() const { return m_assets; }
    const QList<identity::IdentityAlert> &alerts() const { return m_alerts; }
    const QMap<identity::CreditBureau, identity::CreditFreezeStatus> &freezeStatus() const
    {
        return m_freeze;
    }
    const std::optional<identity::IdentityProtectionSummary> &summary() const { return m_summary; }
    bool isLoading() const { return m_loading; }
    bool isScanning() const { return m_scanning > 0; }
    bool isAddingAsset() const { return m_adding; }
    bool isLoaded() const { return m_loaded; }
    // The last failure ("Failed to ...: ..."), cleared when the same kind of work next succeeds.
    const std::optional<QString> &loadError() const { return m_loadError; }
    const std::optional<QString> &scanError() const { return m_scanError; }
    const std::optional<QString> &actionError() const { return m_actionError; }
    // Per asset id, why its last scan failed.
    QMap<QString, QString> lastScanErrors() const;

    QList<identity::IdentityAlert> activeAlerts() const;
    QList<identity::IdentityAlert> criticalAlerts() const;
    int frozenBureausCount() const;
    bool isFrozen(identity::CreditBureau bureau) const;
    // "A" to "F", or "N/A" without a summary.
    QString protectionGrade() const;

    identity::IdentityTheftProtectionService &service() { return *m_service; }

    // The colours of a severity and of an asset state (ARGB).
    static quint32 severityColor(identity::AlertSeverity severity);
    static quint32 statusColor(identity::MonitoringStatus status);

Q_SIGNALS:
    void changed();

private:
    void copyState();
    void updateSummary();
    void onAlert(const identity::IdentityAlert &alert);

    std::unique_ptr<identity::IdentityTheftProtectionService> m_service;
    QList<identity::MonitoredAsset> m_assets;
    QList<identity::IdentityAlert> m_alerts;
    QMap<identity::CreditBureau, identity::CreditFreezeStatus> m_freeze;
    std::optional<identity::IdentityProtectionSummary> m_summary;
    std::optional<QString> m_loadError;
    std::optional<QString> m_scanError;
    std::optional<QString> m_actionError;
    bool m_loading = false;
    int m_scanning = 0;
    bool m_adding = false;
    bool m_loaded = false;
};

} // namespace kav::app
