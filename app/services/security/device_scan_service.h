#pragma once
// The on-device threat scan: eleven stages run one after another. Five ask the native scan engine over
// the system channel, five run the in-app detection modules and the last runs the app malware scanner.
// The findings of every stage are collected in stage order; each stage reports its start and its end to
// an optional progress callback, the end report saying why a stage did not run to completion:
// "unavailable on this build" (no native handler), "not supported on this device" (the device cannot
// do it) or the text of the error that stopped it. Only when no stage ran at all does the scan fail,
// with DeviceScanUnavailableException, after the last end report.
//
// The service keeps no state between scans and does not keep two scans apart; callers that must not
// overlap guard themselves.
#include "models/security/scan_finding.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace kav::app {

class AdvancedDetectionManager;

// Scanning other applications for malware needs Android; everywhere else the scan says so.
class AppMalwareScanner {
public:
    static const QString UnsupportedMessage;
    QCoro::Task<QList<QVariantMap>> scan();
};

class DeviceScanService {
public:
    static constexpr int kStageCount = 11;
    static const QString UnavailableOnThisBuild;
    static const QString NotSupportedOnThisDevice;

    using ProgressCallback = std::function<void(const DeviceScanProgress &)>;

    DeviceScanService();
    ~DeviceScanService();

    // The process-wide service unless a test installed another.
    static DeviceScanService &instance();
    // Installs `service` (not owned); nullptr restores the process-wide one.
    static void setInstance(DeviceScanService *service);

    // The stage names, in order.
    static const QStringList &stageNames();

    // Runs all stages. `deepScan` and `hasRoot` only shape what the native engine is prepared with
    // (a device with root access always gets a deep scan). An error of the progress callback ends the
    // scan; so does an error preparing the native engine that is neither a missing handler nor a
    // platform error.
    QCoro::Task<QList<QVariantMap>> performScan(bool deepScan = false, bool hasRoot = false,
                                                ProgressCallback onProgress = {});

    AdvancedDetectionManager &detectionManager() { return *m_detection; }

private:
    std::unique_ptr<AdvancedDetectionManager> m_detection;
};

} // namespace kav::app
