#include "detection/advanced_detection_modules.h"

#include "core/clock.h"
#include "platform/system_channel.h"

#include <QDebug>

#include <cmath>
#include <functional>

namespace kav::app {

namespace {

const QString NotSupported = QStringLiteral("not supported on this device");

using ListQuery = std::function<QCoro::Task<QList<QVariantMap>>()>;

// One of the list queries a module depends on: "UNSUPPORTED" means the module cannot work here, any
// other failure is logged and counts as an empty list.
QCoro::Task<QList<QVariantMap>> essentialList(ListQuery query, QString logText)
{
    try {
        co_return co_await query();
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::unsupported)
            throw DetectionUnsupportedException(error.message().isEmpty() ? NotSupported : error.message());
        qDebug().noquote() << logText + QString::fromUtf8(error.what());
    }
    co_return QList<QVariantMap>();
}

// The app's name from the native side, or the package name when it cannot tell.
QCoro::Task<QString> appNameOf(QString packageName)
{
    try {
        const QVariantMap info = co_await SystemChannel::getAppInfo(packageName);
        const QVariant name = info.value(QStringLiteral("appName"));
        if (!name.isNull())
            co_return name.toString();
    } catch (const std::exception &) {
        // The package name stands in.
    }
    co_return packageName;
}

[[noreturn]] void wrongField(const QString &record, const QString &key, const QString &expected)
{
    throw std::runtime_error(
        QStringLiteral("%1 record: \"%2\" is not %3").arg(record, key, expected).toStdString());
}

QString textField(const QVariantMap &record, const QString &key, const QString &what)
{
    const QVariant value = record.value(key);
    if (value.typeId() != QMetaType::QString)
        wrongField(what, key, QStringLiteral("a text"));
    return value.toString();
}

QStringList textListField(const QVariantMap &record, const QString &key, const QString &what)
{
    const QVariant value = record.value(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        wrongField(what, key, QStringLiteral("a list"));
    return value.toStringList();
}

bool flag(const QVariantMap &record, const QString &key)
{
    const QVariant value = record.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

} // namespace

// ---- location

QCoro::Task<QList<QVariantMap>> GeolocationStalkerDetector::detectLocationStalkers()
{
    QList<QVariantMap> accesses;
    try {
        accesses = co_await SystemChannel::getLocationAccessHistory(24);
    } catch (const std::exception &) {
        // No history: nothing to report.
    }
    const QString what = QStringLiteral("location access");
    QStringList packages;
    QHash<QString, QList<QVariantMap>> byPackage;
    for (const QVariantMap &access : std::as_const(accesses)) {
        const QString package = textField(access, QStringLiteral("packageName"), what);
        if (!byPackage.contains(package))
            packages << package;
        byPackage[package] << access;
    }
    QList<QVariantMap> findings;
    for (const QString &package : std::as_const(packages)) {
        const QList<QVariantMap> &group = byPackage[package];
        if (group.size() <= kAccessLimit)
            continue;
        const QString appName = co_await appNameOf(package);
        int background = 0;
        for (const QVariantMap &access : group)
            background += flag(access, QStringLiteral("isBackground")) ? 1 : 0;
        const QVariantMap metadata{
            {QStringLiteral("packageName"), package},
            {QStringLiteral("appName"), appName},
            {QStringLiteral("accessCount"), int(group.size())},
            {QStringLiteral("lastAccess"), group.last().value(QStringLiteral("timestamp"))},
            {QStringLiteral("backgroundAccess"), background}};
        findings << makeFinding(
            QStringLiteral("location_") + package, QStringLiteral("Excessive Location Tracking"),
            QStringLiteral("%1 accessed location %2 times").arg(appName).arg(group.size()),
            QStringLiteral("HIGH"), QStringLiteral("location"), package, false, metadata);
    }
    co_return findings;
}

// ---- rooting

QCoro::Task<QList<QVariantMap>> RootingMalwareDetector::detectRootingMalware()
{
    co_return QList<QVariantMap>();
}

// ---- keyloggers

const QStringList &KeystrokeLoggerDetector::trustedKeyboards()
{
    static const QStringList packages{QStringLiteral("com.google.android.inputmethod.latin"),
                                      QStringLiteral("com.android.inputmethod.latin"),
                                      QStringLiteral("com.samsung.android.honeyboard"),
                                      QStringLiteral("com.microsoft.swiftkey.swiftkeyconfigurator")};
    return packages;
}

QCoro::Task<QList<QVariantMap>> KeystrokeLoggerDetector::detectKeyloggers()
{
    const QList<QVariantMap> keyboards = co_await essentialList(&SystemChannel::getInstalledKeyboards,
                                                                QStringLiteral("Error getting keyboards: "));
    const QString what = QStringLiteral("keyboard");
    QList<QVariantMap> findings;
    for (const QVariantMap &keyboard : keyboards) {
        const QStringList permissions = textListField(keyboard, QStringLiteral("permissions"), what);
        if (!permissions.contains(QStringLiteral("INTERNET")))
            continue;
        const QString package = findingText(keyboard, QStringLiteral("packageName"));
        if (trustedKeyboards().contains(package))
            continue;
        const QString appName = findingText(keyboard, QStringLiteral("appName"));
        const QVariantMap metadata{
            {QStringLiteral("packageName"), keyboard.value(QStringLiteral("packageName"))},
            {QStringLiteral("appName"), keyboard.value(QStringLiteral("appName"))},
            {QStringLiteral("permissions"), keyboard.value(QStringLiteral("permissions"))},
            {QStringLiteral("isEnabled"), keyboard.value(QStringLiteral("isEnabled"))},
            {QStringLiteral("isDefault"), keyboard.value(QStringLiteral("isDefault"))}};
        findings << makeFinding(
            QStringLiteral("keyboard_") + package, QStringLiteral("Suspicious Keyboard App"),
            QStringLiteral("Keyboard with internet access: ") + appName, QStringLiteral("CRITICAL"),
            QStringLiteral("keylogger"), package, false, metadata);
    }
    try {
        findings << co_await SystemChannel::runScan(NativeScan::imeAbuse);
    } catch (const std::exception &) {
        // No input-method findings from the native side.
    }
    co_return findings;
}

// ---- accessibility

QCoro::Task<QList<QVariantMap>> AccessibilityAbuseDetector::detectAccessibilityAbuse()
{
    const QList<QVariantMap> services =
        co_await essentialList(&SystemChannel::getEnabledAccessibilityServices,
                               QStringLiteral("Error getting accessibility services: "));
    QList<QVariantMap> findings;
    for (const QVariantMap &service : services) {
        const QString package = findingText(service, QStringLiteral("packageName"));
        if (package.startsWith(QLatin1String("com.android.")) ||
            package.startsWith(QLatin1String("com.google.android.")))
            continue;
        const QString appName = co_await appNameOf(package);
        const QVariantMap metadata{
            {QStringLiteral("packageName"), package},
            {QStringLiteral("appName"), appName},
            {QStringLiteral("capabilities"), service.value(QStringLiteral("capabilities"))},
            {QStringLiteral("canRetrieveWindowContent"),
             service.value(QStringLiteral("canRetrieveWindowContent"))},
            {QStringLiteral("enabledDate"), service.value(QStringLiteral("enabledDate"))}};
        findings << makeFinding(
            QStringLiteral("accessibility_") + package, QStringLiteral("Accessibility Service Enabled"),
            QStringLiteral("Third-party app has accessibility access: ") + appName, QStringLiteral("HIGH"),
            QStringLiteral("accessibility"), package, false, metadata);
    }
    co_return findings;
}

// ---- permissions

const QList<PermissionAbuseDetector::Combination> &PermissionAbuseDetector::combinations()
{
    static const QList<Combination> table{
        {QStringLiteral("Full Surveillance Suite"),
         {QStringLiteral("CAMERA"), QStringLiteral("RECORD_AUDIO"), QStringLiteral("ACCESS_FINE_LOCATION"),
          QStringLiteral("READ_CONTACTS"), QStringLiteral("READ_SMS")},
         QStringLiteral("CRITICAL")},
        {QStringLiteral("Data Exfiltration Suite"),
         {QStringLiteral("READ_CONTACTS"), QStringLiteral("READ_SMS"), QStringLiteral("READ_CALL_LOG"),
          QStringLiteral("GET_ACCOUNTS"), QStringLiteral("INTERNET")},
         QStringLiteral("HIGH")},
        {QStringLiteral("Location Tracker"),
         {QStringLiteral("ACCESS_FINE_LOCATION"), QStringLiteral("ACCESS_BACKGROUND_LOCATION"),
          QStringLiteral("INTERNET")},
         QStringLiteral("HIGH")},
    };
    return table;
}

QCoro::Task<QList<QVariantMap>> PermissionAbuseDetector::detectPermissionAbuse()
{
    const QList<QVariantMap> apps = co_await essentialList(&SystemChannel::getInstalledApps,
                                                           QStringLiteral("Error getting installed apps: "));
    const QString what = QStringLiteral("app");
    QList<QVariantMap> findings;
    for (const QVariantMap &app : apps) {
        const QString package = findingText(app, QStringLiteral("packageName"));
        const QString appName = findingText(app, QStringLiteral("appName"));
        const QStringList permissions = textListField(app, QStringLiteral("permissions"), what);
        for (const Combination &combination : combinations()) {
            const bool matched =
                std::all_of(combination.permissions.cbegin(), combination.permissions.cend(),
                            [&permissions](const QString &p) { return permissions.contains(p); });
            if (!matched)
                continue;
            const QVariantMap metadata{
                {QStringLiteral("packageName"), package},
                {QStringLiteral("appName"), appName},
                {QStringLiteral("permissions"), app.value(QStringLiteral("permissions"))},
                {QStringLiteral("comboMatched"), combination.name},
                {QStringLiteral("installDate"), app.value(QStringLiteral("installDate"))}};
            findings << makeFinding(
                QStringLiteral("perm_") + package, QStringLiteral("Suspicious Permissions: ") + appName,
                QStringLiteral("App has %1 permissions").arg(combination.name), combination.severity,
                QStringLiteral("permission"), package, false, metadata);
        }
        QStringList background;
        try {
            background = co_await SystemChannel::checkBackgroundPermissionUsage(package);
        } catch (const std::exception &) {
            // Nothing known about background use.
        }
        if (!background.isEmpty()) {
            const QVariantMap metadata{{QStringLiteral("packageName"), package},
                                       {QStringLiteral("backgroundUsage"), background}};
            findings << makeFinding(QStringLiteral("bg_perm_") + package,
                                    QStringLiteral("Background Permission Abuse: ") + appName,
                                    QStringLiteral("App using sensitive permissions in background"),
                                    QStringLiteral("HIGH"), QStringLiteral("permission"), package, false,
                                    metadata);
        }
    }
    co_return findings;
}

// ---- certificates

QCoro::Task<QList<QVariantMap>> CertificateAnalyzer::detectCertificateThreats()
{
    const QList<QVariantMap> certificates = co_await essentialList(
        &SystemChannel::getInstalledCertificates, QStringLiteral("Error getting certificates: "));
    QList<QVariantMap> findings;
    for (const QVariantMap &certificate : certificates) {
        const QString serial = findingText(certificate, QStringLiteral("serial"));
        const QString subject = findingText(certificate, QStringLiteral("subject"));
        const QVariant storedPath = certificate.value(QStringLiteral("path"));
        const QString path =
            storedPath.isNull() ? QStringLiteral("System Certificate Store") : storedPath.toString();
        const QString type = QStringLiteral("certificate");
        if (flag(certificate, QStringLiteral("isUserInstalled"))) {
            QVariantMap metadata;
            for (const char *key : {"subject", "issuer", "serial", "validFrom", "validTo"})
                metadata.insert(QString::fromLatin1(key), certificate.value(QString::fromLatin1(key)));
            findings << makeFinding(QStringLiteral("cert_") + serial,
                                    QStringLiteral("Suspicious Certificate Installed"),
                                    QStringLiteral("User-installed certificate detected: ") + subject,
                                    QStringLiteral("HIGH"), type, path, true, metadata);
        }
        if (flag(certificate, QStringLiteral("isExpired")) && flag(certificate, QStringLiteral("isActive")))
            findings << makeFinding(QStringLiteral("cert_expired_") + serial,
                                    QStringLiteral("Expired Certificate in Use"),
                                    QStringLiteral("Active expired certificate: ") + subject,
                                    QStringLiteral("MEDIUM"), type, path, true, certificate);
        if (flag(certificate, QStringLiteral("isSelfSigned")))
            findings << makeFinding(QStringLiteral("cert_selfsigned_") + serial,
                                    QStringLiteral("Self-Signed Certificate"),
                                    QStringLiteral("Potentially malicious self-signed cert: ") + subject,
                                    QStringLiteral("MEDIUM"), type, path, true, certificate);
    }
    co_return findings;
}

// ---- behaviour

const QString BehavioralAnomalyDetector::LearningPeriodMessage = QStringLiteral(
    "Behavioral analysis needs an on-device learning period and is not available in this build yet.");

QString BehavioralAnomalyDetector::spacedMetricName(const QString &metric)
{
    QString spaced;
    for (const QChar c : metric) {
        if (c.isUpper())
            spaced += QLatin1Char(' ');
        spaced += c;
    }
    return spaced.trimmed();
}

QCoro::Task<QList<QVariantMap>> BehavioralAnomalyDetector::detectAnomalies()
{
    if (baselines.isEmpty())
        throw UnsupportedOperationError(LearningPeriodMessage.toStdString());

    const QString timestamp = Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs);
    QVariantMap metrics{{QStringLiteral("timestamp"), timestamp}};
    const QList<QPair<QString, UsageMetric>> sources{
        {QStringLiteral("batteryDrain"), UsageMetric::batteryDrain},
        {QStringLiteral("cpuUsage"), UsageMetric::cpuUsage},
        {QStringLiteral("networkActivity"), UsageMetric::networkActivity},
        {QStringLiteral("screenOnTime"), UsageMetric::screenOnTime},
        {QStringLiteral("backgroundProcessCount"), UsageMetric::backgroundProcessCount},
        {QStringLiteral("dataUsage"), UsageMetric::dataUsage}};
    for (const auto &[key, metric] : sources) {
        double value = 0;
        try {
            const QVariantMap answer = co_await SystemChannel::getUsageMetric(metric);
            const QVariant number = answer.value(SystemChannel::usageMetricKey(metric));
            bool ok = false;
            const double read = number.toDouble(&ok);
            if (ok && number.typeId() != QMetaType::QString && number.typeId() != QMetaType::Bool)
                value = read;
        } catch (const std::exception &) {
            // The metric stays 0.
        }
        metrics.insert(key, value);
    }

    QList<QVariantMap> findings;
    for (const auto &[metric, baseline] : std::as_const(baselines)) {
        const double current = metrics.value(metric).toDouble();
        // Without a positive average there is nothing to measure the deviation against.
        if (!(current > baseline.threshold) || !(baseline.average > 0))
            continue;
        const long deviation = std::lround((current - baseline.average) / baseline.average * 100);
        const QVariantMap metadata{{QStringLiteral("metric"), metric},
                                   {QStringLiteral("baseline"), baseline.average},
                                   {QStringLiteral("current"), current},
                                   {QStringLiteral("deviation"), QStringLiteral("%1%").arg(deviation)},
                                   {QStringLiteral("timestamp"), timestamp}};
        const qint64 now = Clock::instance().now().toMSecsSinceEpoch();
        findings << makeFinding(QStringLiteral("anomaly_%1_%2").arg(metric).arg(now),
                                QStringLiteral("Behavioral Anomaly: ") + spacedMetricName(metric),
                                QStringLiteral("%1 is %2% above normal baseline").arg(metric).arg(deviation),
                                deviation > 100 ? QStringLiteral("HIGH") : QStringLiteral("MEDIUM"),
                                QStringLiteral("behavioral"), metric, false, metadata);
    }
    co_return findings;
}

// ---- manager

AdvancedDetectionManager::AdvancedDetectionManager()
    : m_behavioral(std::make_unique<BehavioralAnomalyDetector>()),
      m_certificates(std::make_unique<CertificateAnalyzer>()),
      m_permissions(std::make_unique<PermissionAbuseDetector>()),
      m_accessibility(std::make_unique<AccessibilityAbuseDetector>()),
      m_keyloggers(std::make_unique<KeystrokeLoggerDetector>()),
      m_rooting(std::make_unique<RootingMalwareDetector>()),
      m_location(std::make_unique<GeolocationStalkerDetector>())
{
}

QCoro::Task<QList<QVariantMap>> AdvancedDetectionManager::runModule(QString name)
{
    const QString key = name.toLower();
    if (key == QLatin1String("behavioral"))
        co_return co_await m_behavioral->detectAnomalies();
    if (key == QLatin1String("certificate"))
        co_return co_await m_certificates->detectCertificateThreats();
    if (key == QLatin1String("permission"))
        co_return co_await m_permissions->detectPermissionAbuse();
    if (key == QLatin1String("accessibility"))
        co_return co_await m_accessibility->detectAccessibilityAbuse();
    if (key == QLatin1String("keylogger"))
        co_return co_await m_keyloggers->detectKeyloggers();
    if (key == QLatin1String("rooting"))
        co_return co_await m_rooting->detectRootingMalware();
    if (key == QLatin1String("location"))
        co_return co_await m_location->detectLocationStalkers();
    throw std::invalid_argument((QStringLiteral("Unknown module: ") + name).toStdString());
}

} // namespace kav::app
