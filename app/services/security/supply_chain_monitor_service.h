#pragma once
// The supply-chain monitor: which libraries of other makers (SDKs) the installed apps carry, which of
// them track the user and which have known vulnerabilities. It keeps the built-in SDK table and the
// tracker signatures loaded from the backend, and publishes per-app results and critical alerts as
// signals (any number of listeners).
//
// A full app scan needs an installed-app inventory, which this desktop build does not have: the scan
// is refused with UnsupportedOperationError and nothing is ever published here.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <stdexcept>

namespace kav::app {

// In this order; the screen picks each category's icon by position.
enum class LibraryCategory {
    analytics,
    advertising,
    crashReporting,
    attribution,
    payment,
    social,
    cloud,
    database,
    networking,
    security,
    ui,
    utility,
    malicious,
    unknown,
};
QString libraryCategoryLabel(LibraryCategory category);
QString libraryCategoryIcon(LibraryCategory category);

enum class LibraryRisk { low, medium, high, critical };

struct Vulnerability {
    QString id; // the CVE identifier
    QString libraryName;
    QString severity; // "critical", "high", "medium" or "low"
    QString description;
    double cvssScore = 0;
};

struct ThirdPartyLibrary {
    QString name;
    QString packagePrefix;
    LibraryCategory category = LibraryCategory::unknown;
    bool isTracker = false;
    LibraryRisk risk = LibraryRisk::low;
};

struct DependencyScanResult {
    QString packageName;
    QString appName;
    QList<ThirdPartyLibrary> libraries;
    QList<Vulnerability> vulnerabilities;
};

class UnsupportedOperationError : public std::runtime_error {
public:
    explicit UnsupportedOperationError(const QString &message);
};

class SupplyChainMonitorService : public QObject {
    Q_OBJECT
public:
    explicit SupplyChainMonitorService(QObject *parent = nullptr);

    // Fills the SDK table, then starts the tracker-signature load without waiting for it.
    QCoro::Task<> initialize();
    // Never fails: a failed load is logged and the set keeps what it had.
    QCoro::Task<> loadTrackerSignatures();
    // Refused on this platform, with scanUnavailableReason().
    QCoro::Task<QList<DependencyScanResult>> scanAllApps();
    // Why a full app scan cannot run in this build: "Full app scan only supported on Android".
    static QString scanUnavailableReason();

    // The SDK table, keyed by package prefix (27 rows once initialised).
    const QHash<QString, ThirdPartyLibrary> &sdkTable() const { return m_sdks; }
    const QSet<QString> &trackerSignatures() const { return m_trackers; }

Q_SIGNALS:
    void scanResult(const kav::app::DependencyScanResult &result);
    void vulnerabilityAlert(const kav::app::Vulnerability &vulnerability);

private:
    void loadSdkDatabase();

    QHash<QString, ThirdPartyLibrary> m_sdks;
    QSet<QString> m_trackers;
};

} // namespace kav::app
