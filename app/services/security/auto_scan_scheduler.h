#pragma once
// Runs a device scan without the user when one is due. It has no timer: it checks each time it is
// asked (the home shell asks once at start). The schedule is read from the preference store: "scan_auto"
// (default true), "scan_freq" (hours, default 24, clamped to 1..168), "scan_wifi" (default true: only
// over Wi-Fi or Ethernet) and the scheduler's own stamp "auto_scan_last_at" (milliseconds since the
// epoch, default 0).
//
// A finished scan is stamped and announced through the notification service, naming the stages that
// did not run to completion (so a partial scan never reads as all clear). A scan that cannot run
// at all (DeviceScanUnavailableException) is stamped too, so such a device is not asked again before the
// next period; any other failure is only logged and retried at the next call. Overlapping calls never
// start two scans: the first call holds the scheduler from its first step to its last.
#include "models/security/scan_finding.h"
#include "platform/connectivity_source.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kav::app {

class AutoScanScheduler {
public:
    static constexpr const char *AutoKey = "scan_auto";
    static constexpr const char *FrequencyKey = "scan_freq";
    static constexpr const char *WifiOnlyKey = "scan_wifi";
    static constexpr const char *LastAtKey = "auto_scan_last_at";
    static constexpr int kMinHours = 1;
    static constexpr int kMaxHours = 168;
    static constexpr int kDefaultHours = 24;

    struct Dependencies {
        // Runs a device scan without deep scan or root, reporting each stage to the callback.
        std::function<QCoro::Task<QList<QVariantMap>>(std::function<void(const DeviceScanProgress &)>)> scan;
        // Posts the scan-complete notification (duration in whole seconds, number of findings, the
        // names of the stages that did not run to completion, in stage order).
        std::function<QCoro::Task<>(int durationSeconds, int threatCount, QStringList notRun)> notifyComplete;
        // The current links; nullptr means ConnectivitySource::instance().
        ConnectivitySource *connectivity = nullptr;
    };

    // Over the process-wide scan service, notification service and connectivity source.
    AutoScanScheduler();
    explicit AutoScanScheduler(Dependencies dependencies);

    static AutoScanScheduler &instance();
    // Installs `scheduler` (not owned); nullptr restores the process-wide one.
    static void setInstance(AutoScanScheduler *scheduler);

    // The period in hours for a stored frequency.
    static int clampedHours(qint64 storedHours);

    // Runs at most one scan, when one is due; never reports a result. Only a failure to stamp after a
    // scan that could not run reaches the caller.
    QCoro::Task<> runIfDue();

    bool isRunning() const { return m_running; }

private:
    QCoro::Task<> runOnce();
    void stamp();

    Dependencies m_deps;
    bool m_running = false;
};

} // namespace kav::app
