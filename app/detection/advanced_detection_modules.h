#pragma once
// The in-app half of the device scan: modules that ask the native component over the system channel
// for raw facts (apps and their permissions, keyboards, accessibility services, certificates, location
// accesses, usage metrics) and turn them into scan findings by fixed rules.
//
// The list queries a module depends on (keyboards, accessibility services, apps, certificates) throw
// DetectionUnsupportedException when the device answers "UNSUPPORTED" and otherwise log the failure
// and count as empty; every other query falls back to its default silently. Without a native handler
// every module therefore completes with no findings. A record whose fields have the wrong type (a
// keyboard without a permission list, an access whose package is not text) fails the module.
#include "models/security/scan_finding.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace kav::app {

class GeolocationStalkerDetector {
public:
    // Packages with more than this many location accesses in the last day are reported.
    static constexpr int kAccessLimit = 100;
    QCoro::Task<QList<QVariantMap>> detectLocationStalkers();
};

class RootingMalwareDetector {
public:
    QCoro::Task<QList<QVariantMap>> detectRootingMalware();
};

class KeystrokeLoggerDetector {
public:
    static const QStringList &trustedKeyboards();
    QCoro::Task<QList<QVariantMap>> detectKeyloggers();
};

class AccessibilityAbuseDetector {
public:
    QCoro::Task<QList<QVariantMap>> detectAccessibilityAbuse();
};

class PermissionAbuseDetector {
public:
    struct Combination {
        QString name;
        QStringList permissions;
        QString severity;
    };
    static const QList<Combination> &combinations();
    QCoro::Task<QList<QVariantMap>> detectPermissionAbuse();
};

class CertificateAnalyzer {
public:
    QCoro::Task<QList<QVariantMap>> detectCertificateThreats();
};

class BehavioralAnomalyDetector {
public:
    struct Baseline {
        double threshold = 0;
        double average = 0;
    };
    static const QString LearningPeriodMessage;

    // Metric name and baseline, in the order the names were added.
    QList<QPair<QString, Baseline>> baselines;

    QCoro::Task<QList<QVariantMap>> detectAnomalies();
    // "batteryDrain" -> "battery Drain".
    static QString spacedMetricName(const QString &metric);
};

// Thrown by the behavioural detector while it has no baselines.
class UnsupportedOperationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AdvancedDetectionManager {
public:
    AdvancedDetectionManager();

    // Runs the module named (compared in lower case): "behavioral", "certificate", "permission",
    // "accessibility", "keylogger", "rooting" or "location". Another name fails with "Unknown module: "
    // and the name; a module's own errors pass through.
    QCoro::Task<QList<QVariantMap>> runModule(QString name);

    BehavioralAnomalyDetector &behavioral() { return *m_behavioral; }

private:
    std::unique_ptr<BehavioralAnomalyDetector> m_behavioral;
    std::unique_ptr<CertificateAnalyzer> m_certificates;
    std::unique_ptr<PermissionAbuseDetector> m_permissions;
    std::unique_ptr<AccessibilityAbuseDetector> m_accessibility;
    std::unique_ptr<KeystrokeLoggerDetector> m_keyloggers;
    std::unique_ptr<RootingMalwareDetector> m_rooting;
    std::unique_ptr<GeolocationStalkerDetector> m_location;
};

} // namespace kav::app
