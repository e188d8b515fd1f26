#pragma once
// The client of the native device-inspection component on the "com.kav.andor/system" channel: scans,
// device facts (apps, keyboards, accessibility services, certificates, usage metrics), the root check
// and the openers of system screens. Every failure comes out as SystemChannelError, in one of three
// classes: no handler (the feature is absent from this build; always so on the desktop, where no
// plug-in serves the channel), "UNSUPPORTED" (the device cannot do it) and any other failure (another
// platform error, or an answer of the wrong shape). What a failure means is the caller's choice.
//
// Answers are string-keyed records. A list answer lies under its key; a missing or null answer, key or
// list gives an empty list; an answer that is not a record, or a list element that is not a record,
// is a failure. The records themselves are handed on as they came: the native side decides their
// keys, and every reader treats every key as optional.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>

namespace kav::app {

enum class SystemFailure {
    missingHandler, // nothing serves the channel or the method
    unsupported,    // a platform error with the code "UNSUPPORTED"
    failed,         // any other platform error, or a malformed answer
};

class SystemChannelError : public std::runtime_error {
public:
    SystemChannelError(SystemFailure failure, QString method, QString code, QString message);

    SystemFailure failure() const { return m_failure; }
    const QString &method() const { return m_method; }
    // The platform error's code; empty for a missing handler, "malformed-reply" for a bad answer.
    const QString &code() const { return m_code; }
    // The platform error's message (may be empty), or the missing-handler text.
    const QString &message() const { return m_message; }

private:
    SystemFailure m_failure;
    QString m_method;
    QString m_code;
    QString m_message;
};

// The native scan stages; each answers its findings under "threats".
enum class NativeScan { network, processes, fileSystem, databases, memory, imeAbuse };

// The usage metrics; each answers one record (see usageMetricKey for the value it carries).
enum class UsageMetric {
    batteryDrain,
    cpuUsage,
    networkActivity,
    screenOnTime,
    dataUsage,
    backgroundProcessCount
};

// What checkRootAccess reported.
struct SystemAccess {
    static inline const QString Standard = QStringLiteral("Standard");
    bool hasRoot = false;
    QString method = Standard; // "Standard", "Shell", "AppProcess" or another text

    bool operator==(const SystemAccess &) const = default;
};

class SystemChannel {
public:
    static constexpr const char *kName = "com.kav.andor/system";

    static QString methodName(NativeScan scan);
    static QString methodName(UsageMetric metric);
    // The key of the value a metric's answer carries ("drainRate", "percentage", ...).
    static QString usageMetricKey(UsageMetric metric);

    // Prepares the native engine; its answer is ignored.
    static QCoro::Task<> initializeScan(bool deepScan, bool hasRoot);
    // The findings of one native scan stage (records under "threats").
    static QCoro::Task<QList<QVariantMap>> runScan(NativeScan scan);

    // The app's record ("appName"); empty when nothing was answered.
    static QCoro::Task<QVariantMap> getAppInfo(QString packageName);
    // Location accesses of the last `hours` hours (records under "accesses").
    static QCoro::Task<QList<QVariantMap>> getLocationAccessHistory(int hours = 24);
    static QCoro::Task<QList<QVariantMap>> getInstalledKeyboards();           // "keyboards"
    static QCoro::Task<QList<QVariantMap>> getEnabledAccessibilityServices(); // "services"
    static QCoro::Task<QList<QVariantMap>> getInstalledApps();                // "apps"
    static QCoro::Task<QList<QVariantMap>> getInstalledCertificates();        // "certificates"
    // The permissions the app used in the background (texts under "permissions").
    static QCoro::Task<QStringList> checkBackgroundPermissionUsage(QString packageName);
    // The metric's record; empty when nothing was answered.
    static QCoro::Task<QVariantMap> getUsageMetric(UsageMetric metric);

    // "hasRoot" (a bool) and "method" (a text); absent or null values take the defaults, values of
    // another type are a failure.
    static QCoro::Task<SystemAccess> checkRootAccess();

    // Openers of system screens. The first two answer whether the screen opened.
    static QCoro::Task<bool> openAppDetails(QString package);
    static QCoro::Task<bool> openVpnSettings();
    static QCoro::Task<> openAccessibilitySettings();
    static QCoro::Task<> openUsageStatsSettings();
};

} // namespace kav::app
