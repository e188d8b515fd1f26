#pragma once
// Identity protection on this computer: the identifiers the person asked to watch (kept masked and
// hashed; only e-mail addresses are kept as they are, since they are what gets scanned), the alerts
// raised about them, self-reported credit freezes and recovery cases, all in the preference store
// under the four "identity." keys. Only e-mail addresses have a live source: the backend's breach
// check and its data-broker scan. Every finding becomes one alert, however often it is seen again.
//
// Values of the sensitive kinds (national id, card, bank account, passport, date of birth) are kept
// only as an HMAC-SHA-256 under a per-installation key held in secure storage; without that storage
// their hash is left empty. A stored entry that could not be read is never overwritten, so a failed
// load cannot erase it.
#include "core/millisecond_ids.h"
#include "models/exposure/identity_records.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <optional>

namespace kav::app {
class ClockTimer;
}

namespace kav::app::identity {

class IdentityTheftProtectionService : public QObject {
    Q_OBJECT
public:
    // The secure-storage key of the hashing key.
    static inline const QString HashKeyName = QStringLiteral("identity.hash_key");
    static constexpr std::chrono::seconds ScanPeriod{86400};

    explicit IdentityTheftProtectionService(QObject *parent = nullptr);
    ~IdentityTheftProtectionService() override;

    // Reads the stored state. Never throws: a failure is logged and kept in loadFailure(); the keys
    // from the failing one on keep what memory held and are not written until they read cleanly.
    QCoro::Task<> initialize();
    std::optional<QString> loadFailure() const { return m_loadFailure; }

    // Starts the daily scan unless it runs already (the period is not restarted).
    void startMonitoring();
    bool isMonitoring() const;

    // Scans every e-mail asset one after another and saves; the alerts it made. Throws
    // "All asset scans failed: <first error>" when there were e-mail assets and every one failed.
    QCoro::Task<QList<IdentityAlert>> scanAllAssets();
    QMap<QString, QString> lastScanErrors() const { return m_scanErrors; }
    std::optional<QDateTime> lastScanTime() const { return m_lastScanTime; }

    // Stores the asset and, for an e-mail address, scans it; saved before and after the scan. A
    // failing scan reaches the caller with the asset stored.
    QCoro::Task<MonitoredAsset> addMonitoredAsset(AssetType type, QString value);
    QCoro::Task<> removeMonitoredAsset(QString assetId);
    QCoro::Task<> acknowledgeAlert(QString alertId);
    QCoro::Task<> resolveAlert(QString alertId);
    QCoro::Task<CreditFreezeStatus> setSelfReportedFreezeStatus(CreditBureau bureau, bool frozen);

    QList<MonitoredAsset> getMonitoredAssets() const { return m_state.assets; }
    QList<IdentityAlert> getAlerts() const { return m_state.alerts; }
    QMap<CreditBureau, CreditFreezeStatus> getFreezeStatus() const { return m_state.freezeStatus; }
    QList<RecoveryCase> getRecoveryCases() const { return m_state.recoveryCases; }
    IdentityProtectionSummary getSummary() const;

    // Stops the daily scan; no alert is announced afterwards.
    void dispose();

Q_SIGNALS:
    // Every alert at the moment a scan creates it.
    void alertCreated(const kav::app::identity::IdentityAlert &alert);
    // The daily scan ended: empty on success, else why every asset failed.
    void periodicScanFinished(const QString &failure);

private:
    QCoro::Task<QList<IdentityAlert>> scanAsset(MonitoredAsset asset);
    QCoro::Task<QString> hashValue(AssetType type, QString normalised);
    QCoro::Task<std::optional<QByteArray>> hashKey();
    void replaceAsset(const MonitoredAsset &asset);
    bool hasAlert(const QString &id) const;
    void appendAlert(const IdentityAlert &alert, QList<IdentityAlert> &created);
    void persist();
    QCoro::Task<> periodicScan();

    IdentityState m_state;
    QStringList m_unwritableKeys;
    std::optional<QString> m_loadFailure;
    QMap<QString, QString> m_scanErrors;
    std::optional<QDateTime> m_lastScanTime;
    std::optional<QByteArray> m_hashKey;
    ClockTimer *m_timer = nullptr;
    MillisecondIds m_ids;
    bool m_disposed = false;
};

} // namespace kav::app::identity
