// The persistence scan end to end over fake Windows tools on PATH and a fixture drive: progress, the
// items and risks it finds, signing checks and digests, and the process runner, configuration and
// JSON forms beneath it.
#include "desktop_tools.h"

#include "core/preference_store.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"
#include "services/desktop/windows_persistence_scanner_service.h"
#include "support/await.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace kav::app;
using kav::test::FakeTools;

namespace {

struct Progress {
    QStringList messages;
    QList<double> values;
};

WindowsScanResult scan(WindowsPersistenceScannerService &scanner, bool hashVerify,
                       Progress *progress = nullptr)
{
    DesktopScanConfig config;
    config.hashVerify = hashVerify;
    return kav::test::await(scanner.runFullScan(config, [progress](const QString &message, double value) {
        if (progress) {
            progress->messages.append(message);
            progress->values.append(value);
        }
    }));
}

const QStringList kStageMessages{
    "Scanning Registry Run Keys...",   "Scanning Scheduled Tasks...",   "Scanning Windows Services...",
    "Scanning Startup Folders...",     "Scanning WMI Subscriptions...", "Scanning Browser Extensions...",
    "Scanning COM Objects...",         "Scanning IFEO Entries...",      "Scanning Winlogon...",
    "Scanning AppInit DLLs...",        "Scanning Print Monitors...",    "Scanning LSA Packages...",
    "Scanning Boot Execute...",        "Scanning Netsh Helpers...",     "Scanning Office Add-ins...",
    "Scanning PowerShell Profiles...", "Scanning Active Setup..."};
const QList<double> kStageValues{0.1,  0.2, 0.35, 0.45, 0.55, 0.65, 0.6,  0.65, 0.7,
                                 0.75, 0.8, 0.85, 0.88, 0.88, 0.9,  0.92, 0.94};

// A scanner whose IFEO stage fails outright.
class FailingIfeoScanner : public WindowsPersistenceScannerService {
public:
    QCoro::Task<Items> scanComObjects() override
    {
        WindowsPersistenceItem item;
        item.id = QStringLiteral("com_1");
        co_return Items{item};
    }
    QCoro::Task<Items> scanIfeo() override
    {
        throw std::runtime_error("registry hive unreadable");
        co_return Items{};
    }
};

QString summary(const WindowsPersistenceItem &item)
{
    return memberName(item.type) + u'|' + item.name + u'|' + memberName(item.risk) + u'|' +
           memberName(item.signingStatus);
}

} // namespace

class TestPersistenceScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void progressWithEveryToolFailing_data();
    void progressWithEveryToolFailing();
    void failureEscapingAStageEndsTheScan();
    void stagesThatCannotRunAreNotChecked_data();
    void stagesThatCannotRunAreNotChecked();
    void fullScanOverRecordedTools();
    void everyCommandLineHasARecording();
    void pathsNeverReachScriptText();
    void signingOfMissingFileStartsNoTool();
    void hashStage();
    void windowsPaths();

    void runnerPassesArgumentsVerbatim();
    void runnerFailures();
    void configLoadAndSave();
    void jsonKeyOrder();

private:
    std::unique_ptr<WindowsHost> m_host;
    std::unique_ptr<QTemporaryDir> m_emptyDrive;
};

void TestPersistenceScanner::init()
{
    m_host = std::make_unique<WindowsHost>();
    m_emptyDrive = std::make_unique<QTemporaryDir>();
    m_host->setDriveRoot(m_emptyDrive->path());
    WindowsHost::setInstance(m_host.get());
}

void TestPersistenceScanner::cleanup()
{
    WindowsHost::setInstance(nullptr);
    m_host.reset();
    m_emptyDrive.reset();
}

void TestPersistenceScanner::progressWithEveryToolFailing_data()
{
    QTest::addColumn<bool>("toolsPresent");
    QTest::addColumn<bool>("hashVerify");
    QTest::newRow("tools fail, hashes on") << true << true;
    QTest::newRow("tools fail, hashes off") << true << false;
    QTest::newRow("tools missing, hashes on") << false << true;
}

void TestPersistenceScanner::progressWithEveryToolFailing()
{
    QFETCH(bool, toolsPresent);
    QFETCH(bool, hashVerify);
    FakeTools tools;
    const QByteArray savedPath = qgetenv("PATH");
    if (toolsPresent) {
        for (const char *tool : {"reg", "schtasks", "wmic", "powershell"})
            tools.add(QString::fromLatin1(tool), "ERROR: Access is denied.\r\n", 1);
    } else {
        qputenv("PATH", QFile::encodeName(tools.dir())); // nothing to find
    }
    Progress progress;
    WindowsPersistenceScannerService scanner;
    const WindowsScanResult result = scan(scanner, hashVerify, &progress);
    qputenv("PATH", savedPath);

    QVERIFY(result.items.isEmpty());
    QVERIFY(result.errors.isEmpty());
    QStringList messages = kStageMessages;
    QList<double> values = kStageValues;
    if (hashVerify) {
        messages << "Computing file hashes...";
        values << 0.97;
    }
    messages << "Analyzing results..."
             << "Scan complete";
    values << 0.99 << 1.0;
    QCOMPARE(progress.messages, messages);
    QCOMPARE(progress.values, values);
}

void TestPersistenceScanner::failureEscapingAStageEndsTheScan()
{
    FakeTools tools; // no tools: stages before the failing one find nothing but still run
    FailingIfeoScanner scanner;
    Progress progress;
    const WindowsScanResult result = scan(scanner, true, &progress);
    QCOMPARE(result.items.size(), 1);
    QCOMPARE(result.errors, QStringList{"Scan error: registry hive unreadable"});
    QCOMPARE(progress.messages.size(), 9); // eight stages, then the end
    QCOMPARE(progress.messages.at(7), QStringLiteral("Scanning IFEO Entries..."));
    QCOMPARE(progress.messages.last(), QStringLiteral("Scan complete"));
    QCOMPARE(progress.values.last(), 1.0);
    // The failing stage and those after it were not checked; none is reported as clean.
    QCOMPARE(result.checkedStages.size() + result.notChecked.size(), kStageMessages.size());
    QList<WindowsPersistenceType> ended;
    for (const ScanStageGap &gap : result.notChecked)
        if (gap.reason == QStringLiteral("the scan ended early"))
            ended.append(gap.stage);
    QCOMPARE(ended.size(), kStageMessages.size() - 7);
    QCOMPARE(ended.first(), WindowsPersistenceType::imageFileExecution);
}

void TestPersistenceScanner::stagesThatCannotRunAreNotChecked_data()
{
    // Which Windows tools are on PATH, whether the folders open; the stages checked, and the reason
    // given for a stage not checked (by persistence type).
    QTest::addColumn<QStringList>("tools");
    QTest::addColumn<bool>("folders");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("notChecked"); // "type: reason"
    const QStringList regStages{"registryRunKey", "comObject",    "imageFileExecution", "winlogon",
                                "appInitDll",     "printMonitor", "lsaPackage",         "bootExecute",
                                "netshHelper",    "activeSetup"};
    const QString noReg = QStringLiteral("reg is not on the search path");
    const QString noFolders = QStringLiteral("the Windows folders cannot be opened here");
    QStringList everyGap;
    everyGap << "registryRunKey: " + noReg << "scheduledTask: schtasks is not on the search path"
             << "windowsService: wmic is not on the search path"
             << "startupFolder: " + noFolders << "wmiSubscription: wmic is not on the search path"
             << "browserExtension: " + noFolders;
    for (const char *stage : {"comObject", "imageFileExecution", "winlogon", "appInitDll", "printMonitor",
                              "lsaPackage", "bootExecute", "netshHelper"})
        everyGap << QLatin1String(stage) + QStringLiteral(": ") + noReg;
    everyGap << "officeAddin: " + noReg + "; " + noFolders << "powerShellProfile: " + noFolders
             << "activeSetup: " + noReg;
    QTest::newRow("nothing here (this system)") << QStringList() << false << QStringList() << everyGap;

    QStringList wmicGaps{"windowsService: wmic is not on the search path",
                         "wmiSubscription: wmic is not on the search path"};
    QStringList withoutWmic = regStages;
    withoutWmic << "scheduledTask"
                << "startupFolder"
                << "browserExtension"
                << "officeAddin"
                << "powerShellProfile";
    QTest::newRow("no wmic") << QStringList{"reg", "schtasks"} << true << withoutWmic << wmicGaps;
    QStringList all = withoutWmic;
    all << "windowsService"
        << "wmiSubscription";
    QTest::newRow("every source") << QStringList{"reg", "schtasks", "wmic"} << true << all << QStringList();
}

void TestPersistenceScanner::stagesThatCannotRunAreNotChecked()
{
    QFETCH(QStringList, tools);
    QFETCH(bool, folders);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, notChecked);
    FakeTools fakes;
    for (const QString &tool : tools)
        fakes.add(tool, "", 1);
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(fakes.dir())); // only the fakes
    // Without the system drive's folder the Windows folders do not open.
    if (folders)
        QVERIFY(QDir(m_emptyDrive->path()).mkdir(QStringLiteral("C")));
    WindowsPersistenceScannerService scanner;
    const QList<ScanStageGap> predicted = WindowsPersistenceScannerService::stagesUnavailableHere();
    const WindowsScanResult result = scan(scanner, false);
    qputenv("PATH", savedPath);

    QStringList ran;
    for (WindowsPersistenceType stage : result.checkedStages)
        ran.append(memberName(stage));
    ran.sort();
    checked.sort();
    QCOMPARE(ran, checked);
    QStringList gaps;
    for (const ScanStageGap &gap : result.notChecked)
        gaps.append(memberName(gap.stage) + QStringLiteral(": ") + gap.reason);
    QCOMPARE(gaps, notChecked);
    QCOMPARE(predicted, result.notChecked);
    QVERIFY(result.items.isEmpty());
}

void TestPersistenceScanner::fullScanOverRecordedTools()
{
    FakeTools tools;
    kav::test::installRecordedTools(tools);
    kav::test::useFixtureDrive(*m_host);
    WindowsPersistenceScannerService scanner;
    const WindowsScanResult result = scan(scanner, true);

    QStringList found;
    for (const WindowsPersistenceItem &item : result.items)
        found.append(summary(item));
    const QStringList expected{
        // Run keys (HKLM Run, HKCU Run, HKCU RunOnce, WOW6432Node Run, the policy's Run)
        "registryRunKey|SecurityHealth|medium|unknown",
        "registryRunKey|RtkAudUService|safe|unknown",
        "registryRunKey|VMware User Process|safe|unknown",
        "registryRunKey|Updater|safe|unknown",
        "registryRunKey|OneDrive|medium|unknown",
        "registryRunKey|Discord|medium|unknown",
        "registryRunKey|WinUpdateHelper|critical|unknown",
        "registryRunKey|Helper|critical|unknown", // digest matches a known one
        "registryRunKey|Updater|medium|unknown",
        "registryRunOnce|Cleanup|critical|unknown",
        "registryRunKey|SunJavaUpdateSched|safe|unknown",
        "registryRunKey|InventoryAgent|safe|unknown",
        "registryRunKey|SysUpdate|high|unknown", // a script in the user's roaming folder
        // Scheduled tasks
        "scheduledTask|GoogleUpdateTaskMachineCore{6A1C2A3B-59E4-4A7B-9C11-2B3D4E5F6A7B}|safe|unknown",
        "scheduledTask|OneDrive Reporting Task-S-1-5-21-3623811015|medium|unknown",
        "scheduledTask|Nightly|safe|unknown",
        "scheduledTask|Updater|critical|unknown",
        // Services
        "windowsService|Audiosrv|safe|unknown",
        "windowsService|AudioEndpointBuilder|safe|unknown",
        "windowsService|gupdate|safe|unknown",
        "windowsService|VulnSvc|safe|unknown",
        "windowsService|Fax|safe|unknown",
        "windowsService|UpdSvc|medium|unknown",
        // Startup folders: the user's, then the common one
        "startupFolder|Spotify.lnk|low|unsigned",
        "startupFolder|Teams Helper.EXE|medium|microsoftSigned",
        "startupFolder|sync.cmd|high|unsigned",
        "startupFolder|desktop.ini|low|unsigned",
        "wmiSubscription|WMI Event Subscription|high|unknown",
        // Browser extensions
        "browserExtension|__MSG_extName__|low|unknown",
        "browserExtension|nmmhkkegccagdldgiimedpiccmgmieda|low|unknown", // manifest outside a version folder,
        // Registry places
        "comObject|hook.dll|high|unknown",
        "comObject|FileSyncShell64.dll|high|unknown",
        "comObject|MMDevAPI32.dll|high|unknown", // 32-bit view, a system class taken over
        "imageFileExecution|IFEO: notepad.exe|critical|unknown",
        "imageFileExecution|IFEO: sethc.exe|critical|unknown",
        "winlogon|Winlogon Userinit|safe|unknown",
        "winlogon|Winlogon Shell|high|unknown",
        "appInitDll|AppInit DLL|critical|unknown",
        "printMonitor|Print Monitor: AppMon.dll|high|unknown",
        "printMonitor|Print Monitor: localspl.dll|safe|unknown",
        "printMonitor|Print Monitor: tcpmon.dll|high|unknown",
        "printMonitor|Print Monitor: USBMON.DLL|safe|unknown",
        "printMonitor|Print Monitor: C:\\Users\\Public\\Libraries\\prnhelper.dll|high|unknown",
        "lsaPackage|LSA Package: mimilib|critical|unknown",
        "bootExecute|Boot Execute|safe|unknown",
        "bootExecute|Boot Execute|critical|unknown",
        // Office: registry (every add-in alike, wherever it loads from), then files (lower-cased names)
        "officeAddin|Grammarly for Microsoft Word|medium|unknown",
        "officeAddin|PDFMaker Office COM Add-in|medium|unknown",
        "officeAddin|Quick Tools for Excel|medium|unknown",
        "officeAddin|Microsoft Power Pivot for Excel|medium|unknown",
        "officeAddin|Microsoft Teams Meeting Add-in for Microsoft Office|medium|unknown",
        "officeAddin|Microsoft Exchange Add-in|medium|unknown",
        "officeAddin|OneNote Notes about PowerPoint Presentations|medium|unknown",
        "officeAddin|letterhead.dot|medium|unknown",
        "officeAddin|normal macros.dotm|high|invalidSignature",
        "powerShellProfile|Microsoft.PowerShell_profile.ps1|medium|unsigned",
        "powerShellProfile|profile.ps1|high|unsigned",
        // Active Setup: HKLM, HKCU, WOW6432Node
        "activeSetup|{2C7339CF-2B09-4501-B3F3-F3508C9228ED}|high|unknown",
        "activeSetup|Microsoft Windows Mail Setup|safe|unknown",
        "activeSetup|Google Chrome|high|unknown",
        "activeSetup|Internet Explorer Setup Tools|high|unknown",
        "activeSetup|Dell Update Helper|safe|unknown",
        "activeSetup|Zoomify Sync|high|unknown",
        "activeSetup|Template Cache|high|unknown",
        "activeSetup|Microsoft Windows Media Player|safe|unknown",
        "activeSetup|Internet Explorer Enhanced Security Configuration|safe|unknown",
    };
    QCOMPARE(found, expected);
    QVERIFY(result.errors.isEmpty());
    QCOMPARE(result.totalItems, int(expected.size()));
    QCOMPARE(result.criticalItems, int(found.filter(QStringLiteral("|critical|")).size()));
    QCOMPARE(result.highRiskItems, int(found.filter(QStringLiteral("|high|")).size()));
    QCOMPARE(result.mediumRiskItems, int(found.filter(QStringLiteral("|medium|")).size()));

    // Digests: the tool's letter case is kept; a match raises the risk and says why.
    const auto byName = [&](const QString &name) {
        for (const WindowsPersistenceItem &item : result.items) {
            if (item.name == name)
                return item;
        }
        return WindowsPersistenceItem{};
    };
    const WindowsPersistenceItem helper = byName(QStringLiteral("Helper"));
    QCOMPARE(helper.hash, QStringLiteral("A1B2C3D4E5F6A7B8C9D0E1F2A3B4C5D6E7F8A9B0C1D2E3F4A5B6C7D8E9F0A1B2"));
    QCOMPARE(helper.indicators, QStringList{"Hash matches known malware"});
    const WindowsPersistenceItem service = byName(QStringLiteral("UpdSvc"));
    QCOMPARE(service.hash,
             QStringLiteral("9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08"));
    QVERIFY(service.indicators.isEmpty());
    QVERIFY(!byName(QStringLiteral("SecurityHealth")).hash); // no drive path to hash

    // Entries of the rarer places: where each points and why it is reported.
    const struct {
        const char *name;
        const char *path;
        std::optional<QString> command;
        QStringList indicators;
    } rarePlaces[] = {
        {"SysUpdate",
         "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run",
         "C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Protect\\sysupd.vbs",
         {}},
        {"MMDevAPI32.dll",
         "C:\\Users\\alice\\AppData\\Local\\Temp\\mmdevapi\\MMDevAPI32.dll",
         std::nullopt,
         {"COM object in non-standard location"}},
        {"Quick Tools for Excel",
         "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Office\\Excel\\Addins\\XlQuickTools.Connect",
         std::nullopt,
         {"Office add-in - can execute code when Office applications open"}},
        {"Template Cache",
         "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Active Setup\\Installed "
         "Components\\{7F3A1C52-9B4E-4D2A-A6C1-5E8D0B2F4C93}",
         "\"C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Templates\\tmplcache.exe\" /init",
         {"Non-standard Active Setup component - runs on user login"}},
    };
    for (const auto &expectedItem : rarePlaces) {
        const WindowsPersistenceItem item = byName(QString::fromUtf8(expectedItem.name));
        QCOMPARE(item.path, QString::fromUtf8(expectedItem.path));
        QCOMPARE(item.command, expectedItem.command);
        QCOMPARE(item.indicators, expectedItem.indicators);
        QVERIFY(!item.hash); // nothing on the drive to hash
    }

    const WindowsPersistenceItem startup = byName(QStringLiteral("sync.cmd"));
    QCOMPARE(startup.path, QStringLiteral("C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Windows\\Start "
                                          "Menu\\Programs\\Startup\\sync.cmd"));
    QVERIFY(startup.modifiedAt && startup.modifiedAt->isValid());

    // Ids are the same in a second run.
    const WindowsScanResult again = scan(scanner, false);
    QCOMPARE(again.items.size(), result.items.size());
    for (qsizetype i = 0; i < again.items.size(); ++i)
        QCOMPARE(again.items.at(i).id, result.items.at(i).id);
    QVERIFY(std::none_of(again.items.cbegin(), again.items.cend(),
                         [](const auto &item) { return item.hash.has_value(); }));
}

void TestPersistenceScanner::everyCommandLineHasARecording()
{
    FakeTools tools;
    kav::test::installRecordedTools(tools);
    kav::test::useFixtureDrive(*m_host);
    WindowsPersistenceScannerService scanner;
    scan(scanner, false);

    // The scan runs each of its command lines once, each has a recording (a missing key is recorded
    // as reg's own failure), and no recording of these tools is left unused.
    const QStringList scannerTools{"reg", "schtasks", "wmic"};
    QStringList recorded;
    for (const kav::test::RecordedRun &run : kav::test::recordedRuns()) {
        if (scannerTools.contains(run.tool))
            recorded.append(run.tool + u' ' + run.answer.arguments);
    }
    QStringList ran;
    for (const QString &tool : scannerTools) {
        for (const QStringList &arguments : tools.invocations(tool))
            ran.append(tool + u' ' + arguments.join(u' '));
    }
    recorded.sort();
    ran.sort();
    QCOMPARE(ran, recorded);
}

void TestPersistenceScanner::pathsNeverReachScriptText()
{
    // A startup file whose name is PowerShell syntax: the queries carry no part of it.
    const QString startup =
        m_emptyDrive->path() + QStringLiteral("/C/ProgramData/Microsoft/Windows/Start Menu/Programs/Startup");
    QVERIFY(QDir().mkpath(startup));
    const QString crafted = QStringLiteral("a'; Remove-Item -Recurse C:\\ $(calc).exe");
    QFile file(startup + u'/' + QString(crafted).replace(u'\\', u'_'));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    FakeTools tools;
    tools.addScript(QStringLiteral("powershell"),
                    "printf '%s' \"$KAV_SCAN_TARGET_PATH\" > \"$KAV_FAKE_DATA/target\"\n"
                    "printf 'NotSigned\\r\\n'\n");
    WindowsPersistenceScannerService scanner;
    const WindowsScanResult result = scan(scanner, false);
    QCOMPARE(result.items.size(), 1);
    QCOMPARE(result.items.at(0).signingStatus, WindowsSigningStatus::unsigned_);
    const auto runs = tools.invocations(QStringLiteral("powershell"));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0),
             (QStringList{"-NoProfile", "-NonInteractive", "-Command",
                          "(Get-AuthenticodeSignature -LiteralPath $env:KAV_SCAN_TARGET_PATH).Status"}));
    QFile target(tools.dir() + QStringLiteral("/.data/target"));
    QVERIFY(target.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(target.readAll()), result.items.at(0).path);
}

void TestPersistenceScanner::signingOfMissingFileStartsNoTool()
{
    FakeTools tools;
    tools.add(QStringLiteral("powershell"), "Valid\r\n");
    WindowsPersistenceScannerService scanner;
    QCOMPARE(kav::test::await(scanner.checkSigningStatus(QStringLiteral("C:\\nowhere\\x.exe"))),
             WindowsSigningStatus::unknown);
    QCOMPARE(kav::test::await(scanner.checkSigningStatus(std::nullopt)), WindowsSigningStatus::unknown);
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
}

void TestPersistenceScanner::hashStage()
{
    FakeTools tools;
    tools.addScript(
        QStringLiteral("powershell"),
        "printf '%s\\n' \"$KAV_SCAN_TARGET_PATH\" >> \"$KAV_FAKE_DATA/targets\"\n"
        "case \"$KAV_SCAN_TARGET_PATH\" in\n"
        "*app.exe) printf 'A7B8C9D0E1F2A3B4C5D6E7F8A9B0C1D2E3F4A5B6C7D8E9F0A1B2C3D4E5F6A7B8\\r\\n' ;;\n"
        "*short.exe) printf 'ABC\\r\\n' ;;\n"
        "*) exit 1 ;;\n"
        "esac\n");
    const auto item = [](WindowsItemRisk risk, std::optional<QString> command,
                         const QString &path = QString()) {
        WindowsPersistenceItem made;
        made.risk = risk;
        made.command = std::move(command);
        made.path = path;
        made.indicators = {QStringLiteral("earlier finding")};
        return made;
    };
    WindowsPersistenceScannerService::Items items{
        item(WindowsItemRisk::medium, QStringLiteral("\"C:\\Program Files\\My App\\app.exe\" --run")),
        item(WindowsItemRisk::high, QStringLiteral("cmd /c C:\\x\\run.bat")),
        item(WindowsItemRisk::low, QStringLiteral("C:\\x\\low.exe")),
        item(WindowsItemRisk::critical, std::nullopt, QStringLiteral("C:\\x\\short.exe")),
        item(WindowsItemRisk::medium, QStringLiteral("C:\\x\\fail.exe")),
    };
    const auto before = items;
    WindowsPersistenceScannerService scanner;
    kav::test::await(scanner.computeHashes(items));

    QCOMPARE(items.at(0).hash,
             QStringLiteral("A7B8C9D0E1F2A3B4C5D6E7F8A9B0C1D2E3F4A5B6C7D8E9F0A1B2C3D4E5F6A7B8"));
    QCOMPARE(items.at(0).risk, WindowsItemRisk::critical);
    QCOMPARE(items.at(0).indicators, (QStringList{"earlier finding", "Hash matches known malware"}));
    for (int i = 1; i < items.size(); ++i)
        QCOMPARE(items.at(i), before.at(i));
    QFile targets(tools.dir() + QStringLiteral("/.data/targets"));
    QVERIFY(targets.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(targets.readAll()),
             QStringLiteral("C:\\Program Files\\My App\\app.exe\nC:\\x\\short.exe\nC:\\x\\fail.exe\n"));
}

void TestPersistenceScanner::windowsPaths()
{
    WindowsHost host;
    host.setVariable(QStringLiteral("PATH"), std::nullopt);
    host.setVariable(QStringLiteral("SystemRoot"), QStringLiteral("D:\\Win"));
    QVERIFY(!host.variable(QStringLiteral("PATH")));
    QCOMPARE(host.variableOr(QStringLiteral("SystemRoot"), QString()), QStringLiteral("D:\\Win"));
#ifndef Q_OS_WIN
    QCOMPARE(host.localPath(QStringLiteral("c:\\Users\\a b\\x.txt")), QStringLiteral("c:/Users/a b/x.txt"));
    host.setDriveRoot(QStringLiteral("/fixture"));
    QCOMPARE(host.localPath(QStringLiteral("c:\\Users\\a b\\x.txt")),
             QStringLiteral("/fixture/C/Users/a b/x.txt"));
    // A path left without its drive by an unset variable stays inside the root.
    QCOMPARE(host.localPath(QStringLiteral("\\Documents\\profile.ps1")),
             QStringLiteral("/fixture/Documents/profile.ps1"));
#endif
}

void TestPersistenceScanner::runnerPassesArgumentsVerbatim()
{
    FakeTools tools;
    tools.add(QStringLiteral("reg"), "line\r\n", 3);
    ToolRun run;
    run.program = QStringLiteral("reg");
    run.arguments = {QStringLiteral("query"), QStringLiteral("HKCU\\A B; echo hi"),
                     QStringLiteral("\"$(x)\" `y` | z")};
    const ToolResult result = kav::test::await(runTool(run));
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.output, QStringLiteral("line\r\n"));
    QCOMPARE(tools.invocations(QStringLiteral("reg")), QList<QStringList>{run.arguments});
}

void TestPersistenceScanner::runnerFailures()
{
    FakeTools tools;
    tools.addScript(QStringLiteral("schtasks"), "exec sleep 10\n");
    ToolRun slow;
    slow.program = QStringLiteral("schtasks");
    slow.timeout = std::chrono::milliseconds(300);
    QElapsedTimer timer;
    timer.start();
    QVERIFY_THROWS_EXCEPTION(ToolRunError, kav::test::await(runTool(slow)));
    QVERIFY(timer.elapsed() < 5000);

    ToolRun missing;
    missing.program = QStringLiteral("kav-no-such-tool");
    QVERIFY_THROWS_EXCEPTION(ToolRunError, kav::test::await(runTool(missing)));

    // wmic writes UTF-16 with a byte-order mark.
    QCOMPARE(decodeToolOutput(QByteArray("\xff\xfeN\0o\0d\0e\0\r\0\r\0\n\0", 16)),
             QStringLiteral("Node\r\r\n"));
}

void TestPersistenceScanner::configLoadAndSave()
{
    QTemporaryDir dir;
    PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
    PreferenceStore::setInstance(&store);
    const DesktopScanConfig defaults;
    QCOMPARE(DesktopScanConfig::load(), defaults);
    QVERIFY(defaults.autoStartup && defaults.hashVerify && !defaults.deep && defaults.intervalHours == 24);

    store.setBool(DesktopScanConfig::kDeepKey, true);
    store.setBool(DesktopScanConfig::kHashVerifyKey, false);
    DesktopScanConfig stored = DesktopScanConfig::load();
    QVERIFY(stored.deep && !stored.hashVerify);

    // One key of the wrong type: the whole record reads as the defaults, and saving repairs it.
    store.setString(DesktopScanConfig::kIntervalHoursKey, QStringLiteral("daily"));
    QCOMPARE(DesktopScanConfig::load(), defaults);
    stored.intervalHours = 6;
    QVERIFY(stored.save());
    QCOMPARE(store.typeOf(DesktopScanConfig::kIntervalHoursKey), PreferenceStore::Type::Int);
    QCOMPARE(DesktopScanConfig::load(), stored);
    PreferenceStore::setInstance(nullptr);
}

void TestPersistenceScanner::jsonKeyOrder()
{
    WindowsPersistenceItem bare;
    bare.id = QStringLiteral("reg_1");
    const QByteArray itemJson = bare.toJson().toJson(false);
    QCOMPARE(itemJson,
             QByteArray("{\"id\":\"reg_1\",\"name\":\"\",\"path\":\"\",\"command\":null,\"type\":"
                        "\"registryRunKey\",\"risk\":\"medium\",\"signing_status\":\"unknown\","
                        "\"publisher\":null,\"description\":null,\"hash\":null,\"created_at\":null,"
                        "\"modified_at\":null,\"is_enabled\":true,\"is_hidden\":false,\"indicators\":[],"
                        "\"metadata\":null}"));

    WindowsScanResult result;
    result.scannedAt = QDateTime(QDate(2026, 12, 17), QTime(23, 5, 9, 42));
    result.scanDuration = std::chrono::microseconds(1999);
    bare.signingStatus = WindowsSigningStatus::unsigned_;
    bare.metadata = QList<std::pair<QString, QString>>{{"state", "Running"}, {"start_mode", "Auto"}};
    result.items = {bare};
    result.errors = {QStringLiteral("Scan error: \"quoted\"\n")};
    const QByteArray text = result.toJson().toJson(true);
    const QJsonObject parsed = QJsonDocument::fromJson(text).object();
    QCOMPARE(parsed.value(u"scanned_at").toString(), QStringLiteral("2026-12-17T23:05:09.042"));
    QCOMPARE(parsed.value(u"scan_duration_ms").toInt(), 1);
    QCOMPARE(parsed.value(u"errors").toArray().at(0).toString(), result.errors.at(0));
    const auto position = [&](const char *key) { return text.indexOf(QByteArray("\"") + key + "\""); };
    QVERIFY(position("scanned_at") < position("scan_duration_ms"));
    QVERIFY(position("medium_risk_items") < position("items"));
    QVERIFY(position("state") < position("start_mode")); // metadata keeps the collector's order
    QVERIFY(text.contains("\"signing_status\": \"unsigned\""));
}

QTEST_GUILESS_MAIN(TestPersistenceScanner)
#include "tst_persistence_scanner.moc"
