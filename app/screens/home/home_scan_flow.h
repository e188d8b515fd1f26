#pragma once
// The home shell's device check: the permission gate (while a permission the scan needs exists here
// and is not granted, the "Enable deeper scanning" sheet opens instead), the scan, what is recorded
// afterwards (checkup streak, last-scan verdict, the shell's findings) and the "Your results" sheet
// with its fix actions.
//
// The scan is shown by a scan page, which is handed a runner (given a progress callback, it runs the
// device scan) and completes with a ScanResult, or with none when it was left early or the scan
// failed. Until a scan page exists in this build, scanWithoutPage runs the scan in place.
#include "models/security/scan_finding.h"
#include "services/security/device_scan_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kav::app {

class HomeScreen;

class HomeScanFlow {
public:
    using ScanRunner = std::function<QCoro::Task<QList<QVariantMap>>(DeviceScanService::ProgressCallback)>;
    using ScanPage =
        std::function<QCoro::Task<std::optional<ScanResult>>(HomeScreen &home, ScanRunner runner)>;

    HomeScanFlow() = delete;

    // The whole check, as every entry of the shell starts it.
    static QCoro::Task<> startScan(HomeScreen &home, ScanPage page);
    // Runs the scan without showing it: the result counts the stages that ended; a failed scan shows
    // its error in a snack bar and gives none.
    static QCoro::Task<std::optional<ScanResult>> scanWithoutPage(HomeScreen &home, ScanRunner runner);

    // Tries to fix one finding; when nothing opened, a snack bar says where to resolve it.
    static QCoro::Task<> remediate(HomeScreen &home, QVariantMap finding);
    // Tries to fix every finding, most severe first; when some did not open, one snack bar says where
    // to resolve the first of them.
    static QCoro::Task<> remediateAll(HomeScreen &home, QList<QVariantMap> findings);

    static void showPermissionWarning(HomeScreen &home);
    static QString permissionWarningText(double coverage);
};

} // namespace kav::app
