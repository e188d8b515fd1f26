#include "services/security/device_scan_service.h"

#include "detection/advanced_detection_modules.h"
#include "platform/system_channel.h"

#include <QDebug>

namespace kav::app {

namespace {

DeviceScanService *g_installed = nullptr;

struct ScanStage {
    QString name;
    std::function<QCoro::Task<QList<QVariantMap>>()> run;
    bool requiresNative = false;
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// ---- app malware scanner

const QString AppMalwareScanner::UnsupportedMessage = QStringLiteral(
    "App malware scanning needs Android \u2014 iPhone and desktop sandbox every app, so no tool can scan "
    "others for malware there.");

QCoro::Task<QList<QVariantMap>> AppMalwareScanner::scan()
{
    // No build of this application scans other applications yet.
    throw DetectionUnsupportedException(UnsupportedMessage);
    co_return QList<QVariantMap>();
}

// ---- service

const QString DeviceScanService::UnavailableOnThisBuild = QStringLiteral("unavailable on this build");
const QString DeviceScanService::NotSupportedOnThisDevice = QStringLiteral("not supported on this device");

DeviceScanService::DeviceScanService() : m_detection(std::make_unique<AdvancedDetectionManager>()) {}

DeviceScanService::~DeviceScanService() = default;

DeviceScanService &DeviceScanService::instance()
{
    if (g_installed)
        return *g_installed;
    static DeviceScanService *service = new DeviceScanService();
    return *service;
}

void DeviceScanService::setInstance(DeviceScanService *service)
{
    g_installed = service;
}

const QStringList &DeviceScanService::stageNames()
{
    static const QStringList names{QStringLiteral("Network connections"),
                                   QStringLiteral("Running processes"),
                                   QStringLiteral("File system"),
                                   QStringLiteral("App databases"),
                                   QStringLiteral("Memory"),
                                   QStringLiteral("Certificate analysis"),
                                   QStringLiteral("Permission abuse"),
                                   QStringLiteral("Accessibility abuse"),
                                   QStringLiteral("Keylogger detection"),
                                   QStringLiteral("Location stalkers"),
                                   QStringLiteral("App malware scan")};
    return names;
}

QCoro::Task<QList<QVariantMap>> DeviceScanService::performScan(bool deepScan, bool hasRoot,
                                                               ProgressCallback onProgress)
{
    const QStringList &names = stageNames();
    AdvancedDetectionManager *detection = m_detection.get();
    auto native = [](NativeScan scan) { return [scan] { return SystemChannel::runScan(scan); }; };
    auto module = [detection](QString name) {
        return [detection, name] { return detection->runModule(name); };
    };
    const QList<ScanStage> stages{
        {names[0], native(NativeScan::network), true},
        {names[1], native(NativeScan::processes), true},
        {names[2], native(NativeScan::fileSystem), true},
        {names[3], native(NativeScan::databases), true},
        {names[4], native(NativeScan::memory), true},
        {names[5], module(QStringLiteral("certificate")), false},
        {names[6], module(QStringLiteral("permission")), false},
        {names[7], module(QStringLiteral("accessibility")), false},
        {names[8], module(QStringLiteral("keylogger")), false},
        {names[9], module(QStringLiteral("location")), false},
        {names[10], [scanner = std::make_shared<AppMalwareScanner>()] { return scanner->scan(); }, false},
    };

    QList<QVariantMap> findings;
    bool anyStageRan = false;
    bool nativeAvailable = true;
    try {
        co_await SystemChannel::initializeScan(deepScan || hasRoot, hasRoot);
    } catch (const SystemChannelError &error) {
        if (error.failure() == SystemFailure::missingHandler) {
            qDebug().noquote() << QStringLiteral(
                                      "DeviceScanService: native scan channel %1 is not registered on "
                                      "this build")
                                      .arg(quoted(QString::fromLatin1(SystemChannel::kName)));
            nativeAvailable = false;
        } else {
            // The engine may still answer the stages themselves.
            qDebug().noquote() << "DeviceScanService: initializeScan failed: " + error.message();
        }
    }

    const int count = int(stages.size());
    for (int index = 0; index < count; ++index) {
        const ScanStage &stage = stages[index];
        if (onProgress)
            onProgress({index, count, stage.name, false, int(findings.size()), std::nullopt});
        std::optional<QString> reason;
        if (stage.requiresNative && !nativeAvailable) {
            reason = UnavailableOnThisBuild;
        } else {
            try {
                const QList<QVariantMap> found = co_await stage.run();
                findings << found;
                anyStageRan = true;
            } catch (const DetectionUnsupportedException &error) {
                qDebug().noquote() << QStringLiteral(
                                          "DeviceScanService: stage %1 not supported on this platform: %2")
                                          .arg(quoted(stage.name), error.message());
                reason = NotSupportedOnThisDevice;
            } catch (const SystemChannelError &error) {
                if (error.failure() == SystemFailure::missingHandler) {
                    if (stage.requiresNative)
                        nativeAvailable = false;
                    qDebug().noquote() << QStringLiteral("DeviceScanService: stage %1 has no native handler")
                                              .arg(quoted(stage.name));
                    reason = UnavailableOnThisBuild;
                } else {
                    reason = QString::fromUtf8(error.what());
                    qDebug().noquote() << QStringLiteral("DeviceScanService: stage %1 failed: %2")
                                              .arg(quoted(stage.name), *reason);
                }
            } catch (const std::exception &error) {
                reason = QString::fromUtf8(error.what());
                qDebug().noquote() << QStringLiteral("DeviceScanService: stage %1 failed: %2")
                                          .arg(quoted(stage.name), *reason);
            }
        }
        if (onProgress)
            onProgress({index, count, stage.name, true, int(findings.size()), reason});
    }

    if (!anyStageRan)
        throw DeviceScanUnavailableException();
    qDebug().noquote()
        << QStringLiteral("DeviceScanService: scan complete, %1 threats found").arg(findings.size());
    co_return findings;
}

} // namespace kav::app
