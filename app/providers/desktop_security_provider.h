#pragma once
// The one state holder of the desktop host-security features: the persistence scan with its score,
// one-hour cache and report, the quarantine of autostart entries, and the host collectors (browser
// extensions, network connections with their address reputation).
#include "services/desktop/desktop_host_collector.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/ordered_json.h"
#include "services/desktop/persistence_model.h"
#include "services/desktop/windows_persistence_scanner_service.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kav::app {

struct DesktopPersistenceItem {
    QString id;
    QString name;
    std::optional<QString> path;
    std::optional<QString> command;
    QString type;            // "registryRunKey" and the like for a scanned item
    QString typeDisplayName; // "Registry Run Key"
    WindowsItemRisk risk = WindowsItemRisk::low;
    QString signingStatus = QStringLiteral("Unknown");
    bool isEnabled = true;
    QStringList indicators;

    bool operator==(const DesktopPersistenceItem &) const = default;
};

// How much of the persistence scan ran: every stage, some (the rest listed as not checked), none
// (it cannot run on this system), or nothing known (the scanner failed).
enum class ScanCoverage { complete, partial, notRun, failed };

struct DesktopScanResult {
    QString platform = QStringLiteral("Windows");
    QDateTime scannedAt;
    std::chrono::microseconds scanDuration{0};
    int totalItems = 0;
    int criticalCount = 0;
    int highCount = 0;
    int mediumCount = 0;
    int safeCount = 0; // safe and low together
    QList<DesktopPersistenceItem> items;
    QStringList errors;
    ScanCoverage coverage = ScanCoverage::complete;
    QList<ScanStageGap> notChecked;

    // The arithmetic of the counts alone, whatever ran.
    int riskScore() const;
    QString riskGrade() const;
    // The score and grade to show: those of what the stages that ran found (marked partial by the
    // coverage), and none when no stage ran or the scan failed.
    std::optional<int> score() const;
    std::optional<QString> grade() const;
    // Why the scan did not run here: the stages' reasons, each once.
    QString notRunReason() const;
    // The line that ends a scan ("Native scan complete: 3 items found").
    QString summaryText() const;
};

// A row of the scan's coverage list: its icon and label, and whether its stages were checked.
struct ScanCoverageRow {
    QString icon;
    QString label;
    bool checked = true;
    QString reason; // why not, when not checked

    bool operator==(const ScanCoverageRow &) const = default;
};

// One entry of the quarantine folder: a recorded entry, or a file nothing records.
struct QuarantinedItem {
    QString id;
    QString restorePath;
    QString name;
    QString typeLabel = QStringLiteral("Unknown");
    std::optional<QDateTime> quarantineTime;
    bool serviceEntry = false;
    bool registryEntry = false;
    std::optional<QString> backupFile;
    // The change ("disable" or "restore") that was cut short and that the system could not yet be
    // asked about; empty for a settled entry.
    QString pendingChange;

    bool canAutoRestore() const;
    // What the entry's list line says about an unsettled change; empty for a settled entry.
    QString pendingNote() const;
};

// An entry of the desktop screen's persistence list: from the backend's list or from a local scan.
struct PersistenceItem {
    QString id;
    QString name = QStringLiteral("Unknown");
    QString type = QStringLiteral("Unknown"); // the kind's label
    QString path;
    bool enabled = false;
    bool runAtLoad = false;
    // None when the backend names no level this program knows ("info" and the like).
    std::optional<WindowsItemRisk> risk;
    QStringList riskReasons;
    bool isKnownBad = false;
    std::optional<QString> codeSigning;

    // A backend map; absent or null keys take the defaults above, a value of another JSON type throws
    // std::runtime_error naming the key.
    static PersistenceItem fromJson(const QJsonObject &json);
    static PersistenceItem fromScanned(const DesktopPersistenceItem &item);
    // Known bad, or a level of high or critical.
    bool isSuspicious() const;
};

// The wire's "risk_level" text: a member name ("low", "high", ...) or "clean" for safe, matched as
// written; none for any other text.
std::optional<WindowsItemRisk> persistenceRiskFromWire(const QString &text);

// The backend's persistence list, or why it could not be read (the list is then empty).
struct PersistenceList {
    QList<PersistenceItem> items;
    std::optional<QString> failure;
};

// The icon name for a kind text (first matching keyword; "code" when none matches).
QString persistenceIcon(const QString &kind);

// A scan as the cache file keeps it: when it was written, its items, and the stages it did not check.
struct CachedDesktopScan {
    QDateTime cachedAt;
    QList<DesktopPersistenceItem> items;
    QList<ScanStageGap> notChecked;
};

// Reads the scan cache file's bytes (outside input: any bytes). Nullopt when they are no cache: not a
// JSON object, no ISO "cached_at", no "items" array, or an item that is no object or has indicators
// that are not texts. An item without one of its texts throws std::runtime_error naming the key. A
// "not_checked" entry naming no stage is skipped. Every item read is enabled; an unknown risk is low.
std::optional<CachedDesktopScan> readScanCache(const QByteArray &bytes);

class DesktopSecurityProvider : public QObject {
    Q_OBJECT
public:
    using ScanRunner = std::function<QCoro::Task<WindowsScanResult>(
        DesktopScanConfig, WindowsPersistenceScannerService::ProgressCallback)>;

    static inline const QString kNothingToExport =
        QStringLiteral("No scan results to export. Run a scan first.");

    explicit DesktopSecurityProvider(QObject *parent = nullptr);

    // Replaces the scanner run (tests); the default runs the process-wide scanner.
    void setScanRunner(ScanRunner runner) { m_scanRunner = std::move(runner); }

    // Restores the items of a cache written less than an hour ago, and settles the quarantine
    // entries of a change the last run did not finish.
    QCoro::Task<> init();
    // Runs every scanner stage; never fails (failures become errors of the result).
    QCoro::Task<DesktopScanResult> runFullScan();
    // The report of the last scan; an empty object when exporting is refused.
    OrderedJson exportResults() const;
    // Why there is nothing to export: no scan has ended since start, or the last one checked nothing.
    std::optional<QString> exportRefusal() const;
    // The coverage rows: the marks of the last scan, else of the scan restored from the cache, else
    // of what could run on this system now.
    QList<ScanCoverageRow> scanCoverage() const;
    // Whether opening the screen scans: the setting asks for it and init() restored no scan of the
    // last hour.
    bool scanOnOpen(const DesktopScanConfig &config) const;
    // Whether init() restored the items of a scan of the last hour.
    bool hasCachedScan() const { return m_cacheRestored; }

    // Quarantine. False results leave the reason in error(). The listing settles unfinished changes
    // first and keeps the order of quarantine.
    QCoro::Task<bool> disableItem(DesktopPersistenceItem item);
    QCoro::Task<QList<QuarantinedItem>> getQuarantinedItems();
    QCoro::Task<bool> restoreItem(QString id);
    QCoro::Task<bool> deleteQuarantinedItem(QString id);

    // The backend's persistence list; never fails (a failure is an empty list with its reason, logged).
    QCoro::Task<PersistenceList> fetchPersistenceItems();

    // Host collectors.
    QCoro::Task<> loadHostBrowserExtensions();
    QCoro::Task<> loadHostNetworkConnections();

    bool isScanning() const { return m_isScanning; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &scanStatus() const { return m_scanStatus; }
    double scanProgress() const { return m_scanProgress; }
    const std::optional<DesktopScanResult> &lastScanResult() const { return m_lastScanResult; }
    const QList<DesktopPersistenceItem> &items() const { return m_items; }

    const std::optional<ExtensionSummary> &hostBrowserExtensions() const { return m_hostBrowserExtensions; }
    bool isLoadingHostExtensions() const { return m_isLoadingHostExtensions; }
    const QList<HostNetworkConnection> &hostNetworkConnections() const { return m_hostNetworkConnections; }
    const QStringList &hostNetworkErrors() const { return m_hostNetworkErrors; }
    const QString &hostNetworkSource() const { return m_hostNetworkSource; }
    bool isLoadingHostNetwork() const { return m_isLoadingHostNetwork; }

    // HOME, else USERPROFILE, else "".
    static QString homeFolder();
    static QString cacheFilePath();
    static QString quarantineFolder();
    // Where an export made at `localTime` goes: <home>/kavandor_scan_2025-03-07T14-05-09.json.
    static QString exportFilePath(const QDateTime &localTime);
    // Writes `report` there (indented, atomically, owner-only); throws std::runtime_error.
    static void writeReport(const QString &path, const OrderedJson &report);

    static QList<DesktopPersistenceItem> convertWindowsItems(const QList<WindowsPersistenceItem> &items);

    // At most this many remote addresses are looked up per collection.
    static constexpr int kMaxReputationLookups = 8;

signals:
    void changed();

private:
    void fail(const QString &message);
    QCoro::Task<> saveCachedResults();
    QCoro::Task<> loadCachedResults();
    QCoro::Task<bool> disableWindowsItem(DesktopPersistenceItem item);
    QCoro::Task<> settlePendingEntries();
    QCoro::Task<> enrichConnections();

    ScanRunner m_scanRunner;
    bool m_isScanning = false;
    std::optional<QString> m_error;
    QString m_scanStatus;
    double m_scanProgress = 0;
    std::optional<DesktopScanResult> m_lastScanResult;
    QList<DesktopPersistenceItem> m_items;
    bool m_cacheRestored = false;
    QList<ScanStageGap> m_cachedNotChecked;
    mutable std::optional<QList<ScanStageGap>> m_unavailableHere;
    // The ids of the quarantine entries being changed now.
    std::shared_ptr<QSet<QString>> m_changing = std::make_shared<QSet<QString>>();

    std::optional<ExtensionSummary> m_hostBrowserExtensions;
    bool m_isLoadingHostExtensions = false;
    QList<HostNetworkConnection> m_hostNetworkConnections;
    QStringList m_hostNetworkErrors;
    QString m_hostNetworkSource;
    bool m_isLoadingHostNetwork = false;
};

} // namespace kav::app
