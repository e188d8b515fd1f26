#pragma once
// The state behind the supply-chain screen: the per-app results and critical alerts that its own
// monitor publishes, the libraries filed by category, and the state of a full app scan.
//
// initialize() may run on every opening of the screen; it listens to the monitor only once, so every
// result and alert is filed once however often it runs.
#include "services/security/supply_chain_monitor_service.h"

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>

#include <optional>

namespace kav::app {

class SupplyChainProvider : public QObject {
    Q_OBJECT
public:
    explicit SupplyChainProvider(QObject *parent = nullptr);

    QCoro::Task<> initialize();
    // Returns at once while a scan runs.
    QCoro::Task<> scanAllApps();

    SupplyChainMonitorService &service() { return *m_service; }
    const QList<DependencyScanResult> &scanResults() const { return m_results; }
    // Category label to its libraries.
    const QMap<QString, QList<ThirdPartyLibrary>> &libraryCategories() const { return m_categories; }
    QList<Vulnerability> criticalAlerts() const { return m_alerts; }
    bool isLoading() const { return m_loading; }
    bool isScanning() const { return m_scanning; }
    double progress() const { return m_progress; }
    QString statusMessage() const { return m_statusMessage; }
    std::optional<QString> error() const { return m_error; }
    // Why nothing can be shown here: no app scan has a result (the apps cannot be scanned in this
    // build); none once one has. An alert alone is no scan: it does not make the counts real.
    std::optional<QString> unavailableReason() const;

    int totalAppsScanned() const { return int(m_results.size()); }
    // Most severe first, then by identifier.
    QList<Vulnerability> allVulnerabilities() const;
    int totalVulnerabilities() const;
    int criticalVulnerabilities() const;
    int totalTrackers() const;
    // High and critical risk.
    QList<ThirdPartyLibrary> highRiskLibraries() const;
    QList<ThirdPartyLibrary> trackers() const;

Q_SIGNALS:
    void changed();

private:
    void onScanResult(const DependencyScanResult &result);
    void onVulnerabilityAlert(const Vulnerability &vulnerability);
    void updateLibraryCategories();

    SupplyChainMonitorService *m_service;
    bool m_subscribed = false;
    QList<DependencyScanResult> m_results;
    QMap<QString, QList<ThirdPartyLibrary>> m_categories;
    QList<Vulnerability> m_alerts;
    bool m_loading = false;
    bool m_scanning = false;
    double m_progress = 0;
    QString m_statusMessage;
    std::optional<QString> m_error;
};

} // namespace kav::app
