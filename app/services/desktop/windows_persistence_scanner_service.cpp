#include "services/desktop/windows_persistence_scanner_service.h"

#include "core/clock.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include <exception>
#include <iterator>
#include <optional>

namespace kav::app {

using persistence::Finding;

namespace {

using Items = WindowsPersistenceScannerService::Items;

const QString kSystemRootFallback = QStringLiteral("C:\\Windows");

QString systemRoot()
{
    return WindowsHost::instance().variableOr(QStringLiteral("SystemRoot"), kSystemRootFallback);
}

QString userProfile()
{
    return WindowsHost::instance().variableOr(QStringLiteral("USERPROFILE"), QString());
}

QString localPath(const QString &windowsPath)
{
    return WindowsHost::instance().localPath(windowsPath);
}

// The entries of a folder (given as a Windows path), in name order, links followed.
QFileInfoList listFolder(const QString &windowsFolder, QDir::Filters filters)
{
    QDir dir(localPath(windowsFolder));
    return dir.entryInfoList(filters | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

std::optional<QDateTime> validTime(const QDateTime &time)
{
    return time.isValid() ? std::optional<QDateTime>(time) : std::nullopt;
}

// A PowerShell query about one file: the path travels in an environment variable, never in the
// script's text, and the user's profile scripts are not run.
ToolRun powershellQuery(const QString &script, const QString &path)
{
    ToolRun run;
    run.program = QStringLiteral("powershell");
    run.arguments = {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"),
                     QStringLiteral("-Command"), script};
    run.extraEnvironment.insert(WindowsPersistenceScannerService::kPathVariable, path);
    return run;
}

ToolRun toolRun(const QString &program, const QStringList &arguments)
{
    ToolRun run;
    run.program = program;
    run.arguments = arguments;
    return run;
}

ToolRun scheduledTasksQuery()
{
    return toolRun(QStringLiteral("schtasks"), {QStringLiteral("/query"), QStringLiteral("/fo"),
                                                QStringLiteral("csv"), QStringLiteral("/v")});
}

ToolRun servicesQuery()
{
    return toolRun(QStringLiteral("wmic"), {QStringLiteral("service"), QStringLiteral("get"),
                                            QStringLiteral("Name,PathName,StartMode,State,Description"),
                                            QStringLiteral("/format:csv")});
}

ToolRun wmiConsumersQuery()
{
    return toolRun(QStringLiteral("wmic"), {QStringLiteral("/namespace:\\\\root\\subscription"),
                                            QStringLiteral("path"), QStringLiteral("__EventConsumer"),
                                            QStringLiteral("get"), QStringLiteral("/format:list")});
}

QStringList recursiveQuery()
{
    return {QStringLiteral("/s")};
}

QStringList valueQuery(const QString &name)
{
    return {QStringLiteral("/v"), name};
}

QString pathArgument()
{
    return QStringLiteral("-LiteralPath $env:") + WindowsPersistenceScannerService::kPathVariable;
}

// What a stage reads: the Windows tools it runs and whether it opens Windows folders.
enum Source : unsigned { reg = 1, schtasks = 2, wmic = 4, folders = 8 };

using Stage = QCoro::Task<Items> (WindowsPersistenceScannerService::*)();
struct StageEntry {
    const char *message;
    double value;
    Stage stage;
    WindowsPersistenceType kind;
    unsigned sources;
};
using T = WindowsPersistenceType;
using S = WindowsPersistenceScannerService;
const StageEntry kStages[] = {
    {"Scanning Registry Run Keys...", 0.1, &S::scanRegistryRunKeys, T::registryRunKey, reg},
    {"Scanning Scheduled Tasks...", 0.2, &S::scanScheduledTasks, T::scheduledTask, schtasks},
    {"Scanning Windows Services...", 0.35, &S::scanWindowsServices, T::windowsService, wmic},
    {"Scanning Startup Folders...", 0.45, &S::scanStartupFolders, T::startupFolder, folders},
    {"Scanning WMI Subscriptions...", 0.55, &S::scanWmiSubscriptions, T::wmiSubscription, wmic},
    {"Scanning Browser Extensions...", 0.65, &S::scanBrowserExtensions, T::browserExtension, folders},
    {"Scanning COM Objects...", 0.6, &S::scanComObjects, T::comObject, reg},
    {"Scanning IFEO Entries...", 0.65, &S::scanIfeo, T::imageFileExecution, reg},
    {"Scanning Winlogon...", 0.7, &S::scanWinlogon, T::winlogon, reg},
    {"Scanning AppInit DLLs...", 0.75, &S::scanAppInitDlls, T::appInitDll, reg},
    {"Scanning Print Monitors...", 0.8, &S::scanPrintMonitors, T::printMonitor, reg},
    {"Scanning LSA Packages...", 0.85, &S::scanLsaPackages, T::lsaPackage, reg},
    {"Scanning Boot Execute...", 0.88, &S::scanBootExecute, T::bootExecute, reg},
    {"Scanning Netsh Helpers...", 0.88, &S::scanNetshHelpers, T::netshHelper, reg},
    {"Scanning Office Add-ins...", 0.9, &S::scanOfficeAddins, T::officeAddin, reg | folders},
    {"Scanning PowerShell Profiles...", 0.92, &S::scanPowerShellProfiles, T::powerShellProfile, folders},
    {"Scanning Active Setup...", 0.94, &S::scanActiveSetup, T::activeSetup, reg},
};

// Why a stage reading `sources` cannot run on this system; nullopt when it can. A stage that reads
// nothing of what it needs finds nothing, which is no clean result.
std::optional<QString> unavailableReason(unsigned sources)
{
    QStringList reasons;
    static const std::pair<Source, const char *> tools[] = {
        {reg, "reg"}, {schtasks, "schtasks"}, {wmic, "wmic"}};
    for (const auto &[source, tool] : tools) {
        if ((sources & source) && findTool(QLatin1String(tool)).isEmpty())
            reasons.append(QStringLiteral("%1 is not on the search path").arg(QLatin1String(tool)));
    }
    if ((sources & folders) && !WindowsHost::instance().opensWindowsPaths())
        reasons.append(QStringLiteral("the Windows folders cannot be opened here"));
    if (reasons.isEmpty())
        return std::nullopt;
    return reasons.join(QStringLiteral("; "));
}

} // namespace

QList<ScanStageGap> WindowsPersistenceScannerService::stagesUnavailableHere()
{
    QList<ScanStageGap> gaps;
    for (const StageEntry &entry : kStages)
        if (const auto reason = unavailableReason(entry.sources))
            gaps.append({entry.kind, *reason});
    return gaps;
}

WindowsPersistenceScannerService &WindowsPersistenceScannerService::instance()
{
    static WindowsPersistenceScannerService scanner;
    return scanner;
}

QCoro::Task<WindowsScanResult> WindowsPersistenceScannerService::runFullScan(DesktopScanConfig config,
                                                                             ProgressCallback onProgress)
{
    const auto report = [&](const QString &message, double value) {
        if (onProgress)
            onProgress(message, value);
    };
    Clock &clock = Clock::instance();
    const QDateTime startedAt = clock.now();
    const auto startTick = clock.elapsed();
    Items items;
    QStringList errors;
    QList<WindowsPersistenceType> checked;
    QList<ScanStageGap> notChecked;
    qsizetype next = 0; // the stage running, or the first not reached
    try {
        for (; next < qsizetype(std::size(kStages)); ++next) {
            const StageEntry &entry = kStages[next];
            report(QString::fromLatin1(entry.message), entry.value);
            const auto unavailable = unavailableReason(entry.sources);
            items.append(co_await (this->*entry.stage)());
            if (unavailable)
                notChecked.append({entry.kind, *unavailable});
            else
                checked.append(entry.kind);
        }
        if (config.hashVerify) {
            report(QStringLiteral("Computing file hashes..."), 0.97);
            co_await computeHashes(items);
        }
        report(QStringLiteral("Analyzing results..."), 0.99);
    } catch (const std::exception &error) {
        errors.append(QStringLiteral("Scan error: ") + QString::fromUtf8(error.what()));
    } catch (...) {
        errors.append(QStringLiteral("Scan error: unknown failure"));
    }
    for (; next < qsizetype(std::size(kStages)); ++next)
        notChecked.append({kStages[next].kind, QStringLiteral("the scan ended early")});
    const auto duration = clock.elapsed() - startTick;
    report(QStringLiteral("Scan complete"), 1.0);

    WindowsScanResult result;
    result.scannedAt = startedAt;
    result.scanDuration = std::chrono::duration_cast<std::chrono::microseconds>(duration);
    result.totalItems = static_cast<int>(items.size());
    for (const WindowsPersistenceItem &item : items) {
        result.criticalItems += item.risk == WindowsItemRisk::critical;
        result.highRiskItems += item.risk == WindowsItemRisk::high;
        result.mediumRiskItems += item.risk == WindowsItemRisk::medium;
    }
    result.items = std::move(items);
    result.errors = std::move(errors);
    result.checkedStages = std::move(checked);
    result.notChecked = std::move(notChecked);
    co_return result;
}

QCoro::Task<std::optional<QString>> WindowsPersistenceScannerService::regQuery(QString key, QStringList extra)
{
    try {
        ToolRun run;
        run.program = QStringLiteral("reg");
        run.arguments = extra;
        run.arguments.prepend(key);
        run.arguments.prepend(QStringLiteral("query"));
        ToolResult result = co_await runTool(std::move(run));
        if (result.exitCode != 0)
            co_return std::nullopt;
        co_return std::move(result.output);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<Items> WindowsPersistenceScannerService::withSigning(QList<Finding> findings)
{
    Items items;
    items.reserve(findings.size());
    for (Finding &finding : findings) {
        if (finding.signingPath)
            finding.item.signingStatus = co_await checkSigningStatus(finding.signingPath);
        items.append(std::move(finding.item));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanRegistryRunKeys()
{
    static const QStringList keys{
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
        QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run"),
    };
    Items items;
    for (const QString &key : keys) {
        const auto output = co_await regQuery(key, QStringList());
        if (output)
            items.append(co_await withSigning(persistence::parseRunKey(key, *output)));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanScheduledTasks()
{
    try {
        ToolResult result = co_await runTool(scheduledTasksQuery());
        if (result.exitCode != 0)
            co_return Items{};
        co_return co_await withSigning(persistence::parseScheduledTasks(result.output));
    } catch (const std::exception &) {
        co_return Items{};
    }
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanWindowsServices()
{
    try {
        ToolResult result = co_await runTool(servicesQuery());
        if (result.exitCode != 0)
            co_return Items{};
        co_return co_await withSigning(persistence::parseServices(result.output));
    } catch (const std::exception &) {
        co_return Items{};
    }
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanStartupFolders()
{
    const WindowsHost &host = WindowsHost::instance();
    QStringList folders;
    if (const auto appData = host.variable(QStringLiteral("APPDATA")))
        folders.append(*appData + QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
    // The common folder lies under ProgramData, which is not always on drive C.
    folders.append(host.variableOr(QStringLiteral("ProgramData"), QStringLiteral("C:\\ProgramData")) +
                   QStringLiteral("\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"));
    Items items;
    for (const QString &folder : folders) {
        try {
            if (!QFileInfo(localPath(folder)).isDir())
                continue;
            for (const QFileInfo &entry : listFolder(folder, QDir::Files)) {
                const QString fullPath = joinWindowsPath(folder, entry.fileName());
                WindowsPersistenceItem item;
                item.id = persistence::itemId(u"startup_", fullPath);
                item.name = entry.fileName();
                item.path = fullPath;
                item.type = WindowsPersistenceType::startupFolder;
                item.risk = persistence::assessFileRisk(item.name);
                item.createdAt = validTime(entry.birthTime());
                item.modifiedAt = validTime(entry.lastModified());
                item.signingStatus = co_await checkSigningStatus(fullPath);
                items.append(std::move(item));
            }
        } catch (const std::exception &) {
            continue;
        }
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanWmiSubscriptions()
{
    try {
        ToolResult result = co_await runTool(wmiConsumersQuery());
        if (result.exitCode != 0)
            co_return Items{};
        if (auto finding = persistence::parseWmiConsumers(result.output))
            co_return Items{std::move(finding->item)};
    } catch (const std::exception &) {
    }
    co_return Items{};
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanBrowserExtensions()
{
    const QString profile = userProfile();
    Items items;
    items.append(co_await scanExtensionFolder(
        profile + QStringLiteral("\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Extensions"),
        QStringLiteral("Chrome")));
    const QString firefoxProfiles =
        profile + QStringLiteral("\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles");
    if (QFileInfo(localPath(firefoxProfiles)).isDir()) {
        for (const QFileInfo &entry : listFolder(firefoxProfiles, QDir::Dirs)) {
            items.append(co_await scanExtensionFolder(
                joinWindowsPath(joinWindowsPath(firefoxProfiles, entry.fileName()),
                                QStringLiteral("extensions")),
                QStringLiteral("Firefox")));
        }
    }
    items.append(co_await scanExtensionFolder(
        profile + QStringLiteral("\\AppData\\Local\\Microsoft\\Edge\\User Data\\Default\\Extensions"),
        QStringLiteral("Edge")));
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanExtensionFolder(QString folder, QString browser)
{
    Items items;
    if (!QFileInfo(localPath(folder)).isDir())
        co_return items;
    for (const QFileInfo &extension : listFolder(folder, QDir::Dirs)) {
        const QString extensionId = extension.fileName();
        const QString extensionPath = joinWindowsPath(folder, extensionId);
        std::optional<QString> name;
        for (const QFileInfo &version : listFolder(extensionPath, QDir::Dirs)) {
            QFile manifest(localPath(joinWindowsPath(joinWindowsPath(extensionPath, version.fileName()),
                                                     QStringLiteral("manifest.json"))));
            if (!manifest.exists())
                continue;
            if (manifest.open(QIODevice::ReadOnly)) {
                const QJsonValue value = QJsonDocument::fromJson(manifest.readAll()).object().value(u"name");
                if (value.isString())
                    name = value.toString();
            }
            break;
        }
        WindowsPersistenceItem item;
        item.id = persistence::itemId(u"ext_", extensionId);
        item.name = name.value_or(extensionId);
        item.path = extensionPath;
        item.type = WindowsPersistenceType::browserExtension;
        item.risk = WindowsItemRisk::low;
        item.metadata.emplace();
        item.metadata->append({QStringLiteral("browser"), browser});
        item.metadata->append({QStringLiteral("extension_id"), extensionId});
        items.append(std::move(item));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanComObjects()
{
    static const QStringList keys{QStringLiteral("HKCU\\SOFTWARE\\Classes\\CLSID"),
                                  QStringLiteral("HKCU\\SOFTWARE\\Classes\\Wow6432Node\\CLSID")};
    Items items;
    for (const QString &key : keys) {
        if (const auto output = co_await regQuery(key, recursiveQuery()))
            items.append(co_await withSigning(persistence::parseComObjects(*output)));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanIfeo()
{
    const auto output = co_await regQuery(
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options"),
        recursiveQuery());
    if (!output)
        co_return Items{};
    co_return co_await withSigning(persistence::parseIfeo(*output));
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanWinlogon()
{
    static const QStringList keys{
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon")};
    Items items;
    for (const QString &key : keys) {
        if (const auto output = co_await regQuery(key, QStringList()))
            items.append(co_await withSigning(persistence::parseWinlogon(key, *output)));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanAppInitDlls()
{
    static const QStringList keys{
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows"),
        QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Windows NT\\CurrentVersion\\Windows")};
    Items items;
    for (const QString &key : keys) {
        const auto output = co_await regQuery(key, valueQuery(QStringLiteral("AppInit_DLLs")));
        if (!output)
            continue;
        if (auto finding = persistence::parseAppInitDlls(*output))
            items.append(co_await withSigning(QList<Finding>(1, std::move(*finding))));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanPrintMonitors()
{
    const auto output = co_await regQuery(
        QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors"), recursiveQuery());
    if (!output)
        co_return Items{};
    co_return co_await withSigning(persistence::parsePrintMonitors(*output, systemRoot()));
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanLsaPackages()
{
    static const QList<std::pair<QString, QString>> pairs{
        {QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Lsa"),
         QStringLiteral("Security Packages")},
        {QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Lsa"),
         QStringLiteral("Authentication Packages")},
        {QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Lsa\\OSConfig"),
         QStringLiteral("Security Packages")},
    };
    Items items;
    for (const auto &[key, value] : pairs) {
        const QString queriedKey = key;
        if (const auto output = co_await regQuery(queriedKey, valueQuery(value)))
            items.append(co_await withSigning(persistence::parseLsaPackages(queriedKey, *output)));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanBootExecute()
{
    const auto output =
        co_await regQuery(QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager"),
                          valueQuery(QStringLiteral("BootExecute")));
    if (!output)
        co_return Items{};
    co_return co_await withSigning(persistence::parseBootExecute(*output));
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanNetshHelpers()
{
    const auto output =
        co_await regQuery(QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\NetSh"), recursiveQuery());
    if (!output)
        co_return Items{};
    co_return co_await withSigning(persistence::parseNetshHelpers(*output));
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanOfficeAddins()
{
    static const QStringList keys{
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Office\\Word\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Office\\Word\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Office\\Word\\Addins"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Office\\Excel\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Office\\Excel\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Office\\Excel\\Addins"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Office\\Outlook\\Addins"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Office\\PowerPoint\\Addins"),
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Office\\PowerPoint\\Addins"),
    };
    Items items;
    for (const QString &key : keys) {
        if (const auto output = co_await regQuery(key, recursiveQuery()))
            items.append(co_await withSigning(persistence::parseOfficeAddins(*output)));
    }

    const QString profile = userProfile();
    const QStringList folders{profile + QStringLiteral("\\AppData\\Roaming\\Microsoft\\Word\\STARTUP"),
                              profile + QStringLiteral("\\AppData\\Roaming\\Microsoft\\Excel\\XLSTART"),
                              profile + QStringLiteral("\\AppData\\Roaming\\Microsoft\\AddIns")};
    for (const QString &folder : folders) {
        if (!QFileInfo(localPath(folder)).isDir())
            continue;
        for (const QFileInfo &entry : listFolder(folder, QDir::Files)) {
            const QString fullPath = joinWindowsPath(folder, entry.fileName());
            const QString name = entry.fileName().toLower();
            const bool macroEnabled =
                name.endsWith(u".dotm") || name.endsWith(u".xlam") || name.endsWith(u".ppam");
            WindowsPersistenceItem item;
            item.id = persistence::itemId(u"officeFile_", fullPath);
            item.name = name;
            item.path = fullPath;
            item.type = WindowsPersistenceType::officeAddin;
            item.risk = macroEnabled ? WindowsItemRisk::high : WindowsItemRisk::medium;
            if (macroEnabled)
                item.indicators.append(QStringLiteral("Macro-enabled Office add-in file"));
            item.signingStatus = co_await checkSigningStatus(fullPath);
            items.append(std::move(item));
        }
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanPowerShellProfiles()
{
    const QString profile = userProfile();
    const QString root = systemRoot();
    const QStringList paths{
        profile + QStringLiteral("\\Documents\\WindowsPowerShell\\Microsoft.PowerShell_profile.ps1"),
        profile + QStringLiteral("\\Documents\\PowerShell\\Microsoft.PowerShell_profile.ps1"),
        profile + QStringLiteral("\\Documents\\WindowsPowerShell\\profile.ps1"),
        profile + QStringLiteral("\\Documents\\PowerShell\\profile.ps1"),
        root + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\Microsoft.PowerShell_profile.ps1"),
        root + QStringLiteral("\\System32\\WindowsPowerShell\\v1.0\\profile.ps1"),
    };
    Items items;
    for (const QString &path : paths) {
        QFile file(localPath(path));
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            continue;
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString text = decoder.decode(file.readAll());
        if (decoder.hasError())
            continue;
        const auto assessment = persistence::assessProfileText(text);
        WindowsPersistenceItem item;
        item.id = persistence::itemId(u"psprofile_", path);
        item.name = windowsFileName(path);
        item.path = path;
        item.type = WindowsPersistenceType::powerShellProfile;
        item.risk = assessment.risk;
        item.signingStatus = WindowsSigningStatus::unsigned_;
        item.modifiedAt = validTime(QFileInfo(file).lastModified());
        item.indicators = assessment.indicators;
        items.append(std::move(item));
    }
    co_return items;
}

QCoro::Task<Items> WindowsPersistenceScannerService::scanActiveSetup()
{
    static const QStringList keys{
        QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Active Setup\\Installed Components"),
        QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Active Setup\\Installed Components"),
        QStringLiteral("HKLM\\SOFTWARE\\WOW6432Node\\Microsoft\\Active Setup\\Installed Components"),
    };
    Items items;
    for (const QString &key : keys) {
        if (const auto output = co_await regQuery(key, recursiveQuery()))
            items.append(co_await withSigning(persistence::parseActiveSetup(*output)));
    }
    co_return items;
}

QCoro::Task<WindowsSigningStatus>
WindowsPersistenceScannerService::checkSigningStatus(std::optional<QString> path)
{
    if (!path || path->isEmpty())
        co_return WindowsSigningStatus::unknown;
    try {
        if (!QFileInfo(localPath(*path)).isFile())
            co_return WindowsSigningStatus::unknown;
        const ToolResult status = co_await runTool(powershellQuery(
            QStringLiteral("(Get-AuthenticodeSignature ") + pathArgument() + QStringLiteral(").Status"),
            *path));
        switch (persistence::signatureVerdict(status.output)) {
        case persistence::SignatureVerdict::valid: {
            const ToolResult subject = co_await runTool(
                powershellQuery(QStringLiteral("(Get-AuthenticodeSignature ") + pathArgument() +
                                    QStringLiteral(").SignerCertificate.Subject"),
                                *path));
            co_return persistence::signingStatusForValid(subject.output);
        }
        case persistence::SignatureVerdict::notSigned:
            co_return WindowsSigningStatus::unsigned_;
        case persistence::SignatureVerdict::invalid:
            co_return WindowsSigningStatus::invalidSignature;
        case persistence::SignatureVerdict::unknown:
            break;
        }
    } catch (const std::exception &) {
    }
    co_return WindowsSigningStatus::unknown;
}

QCoro::Task<> WindowsPersistenceScannerService::computeHashes(Items &items)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        const WindowsPersistenceItem &item = items.at(i);
        if (item.risk == WindowsItemRisk::safe || item.risk == WindowsItemRisk::low)
            continue;
        const auto executable = persistence::extractPathFromCommand(item.command.value_or(item.path));
        if (!executable)
            continue;
        try {
            const ToolResult result =
                co_await runTool(powershellQuery(QStringLiteral("(Get-FileHash -Algorithm SHA256 ") +
                                                     pathArgument() + QStringLiteral(").Hash"),
                                                 *executable));
            if (result.exitCode != 0)
                continue;
            const QString digest = result.output.trimmed();
            if (digest.size() != 64)
                continue;
            WindowsPersistenceItem updated = items.at(i);
            updated.hash = digest;
            if (persistence::knownMalwareHashes().contains(digest.toLower())) {
                updated.risk = WindowsItemRisk::critical;
                updated.indicators.append(QStringLiteral("Hash matches known malware"));
            }
            items[i] = std::move(updated);
        } catch (const std::exception &) {
            continue;
        }
    }
}

} // namespace kav::app
