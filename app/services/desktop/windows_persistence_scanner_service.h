#pragma once
// Inventories the autostart ("persistence") places of the Windows computer: runs the Windows tools as
// child processes, reads a few folders, rates each entry and returns one result per run. Keeps no
// state between runs. The stages are virtual so a test can stand in for one.
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/persistence_model.h"
#include "services/desktop/persistence_parsers.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kav::app {

class WindowsPersistenceScannerService {
public:
    using Items = QList<WindowsPersistenceItem>;
    using ProgressCallback = std::function<void(const QString &message, double value)>;

    // The environment variable through which a file path reaches the PowerShell queries.
    static inline const QString kPathVariable = QStringLiteral("KAV_SCAN_TARGET_PATH");

    WindowsPersistenceScannerService() = default;
    virtual ~WindowsPersistenceScannerService() = default;

    // Runs every stage in turn; never fails (an escaping failure ends the stages with one error).
    // A stage whose tool is not on the search path, or whose folders cannot be opened here, is listed
    // as not checked with the reason; so is every stage after an escaping failure.
    QCoro::Task<WindowsScanResult> runFullScan(DesktopScanConfig config, ProgressCallback onProgress);

    // The stages that cannot run on this system now, with the reasons, in scan order.
    static QList<ScanStageGap> stagesUnavailableHere();

    // The stages, in scan order.
    virtual QCoro::Task<Items> scanRegistryRunKeys();
    virtual QCoro::Task<Items> scanScheduledTasks();
    virtual QCoro::Task<Items> scanWindowsServices();
    virtual QCoro::Task<Items> scanStartupFolders();
    virtual QCoro::Task<Items> scanWmiSubscriptions();
    virtual QCoro::Task<Items> scanBrowserExtensions();
    virtual QCoro::Task<Items> scanComObjects();
    virtual QCoro::Task<Items> scanIfeo();
    virtual QCoro::Task<Items> scanWinlogon();
    virtual QCoro::Task<Items> scanAppInitDlls();
    virtual QCoro::Task<Items> scanPrintMonitors();
    virtual QCoro::Task<Items> scanLsaPackages();
    virtual QCoro::Task<Items> scanBootExecute();
    virtual QCoro::Task<Items> scanNetshHelpers();
    virtual QCoro::Task<Items> scanOfficeAddins();
    virtual QCoro::Task<Items> scanPowerShellProfiles();
    virtual QCoro::Task<Items> scanActiveSetup();

    // The Authenticode state of the file at `path` (a Windows path); unknown for no path, a missing
    // file or any failure.
    QCoro::Task<WindowsSigningStatus> checkSigningStatus(std::optional<QString> path);
    // Digests the executables of medium and riskier items; a known malware digest makes the item
    // critical. Replaces elements of `items` in place.
    QCoro::Task<> computeHashes(Items &items);

    // The process-wide scanner.
    static WindowsPersistenceScannerService &instance();

private:
    QCoro::Task<Items> scanExtensionFolder(QString folder, QString browser);
    QCoro::Task<Items> withSigning(QList<persistence::Finding> findings);
    // Runs `reg query <key> <extra...>`; nullopt when the tool failed or exited non-zero.
    QCoro::Task<std::optional<QString>> regQuery(QString key, QStringList extra);
};

} // namespace kav::app
