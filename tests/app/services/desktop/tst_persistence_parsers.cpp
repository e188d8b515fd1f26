// The scanner's readers of tool output and its rating rules, over recorded outputs (CR LF line ends,
// localised and awkward rows) and small inline cases.
#include "desktop_tools.h"

#include "services/desktop/persistence_parsers.h"

#include <QObject>
#include <QTest>

using namespace kav::app;
using namespace kav::app::persistence;
using kav::test::recordedToolText;

namespace {

// "name|risk|signing path" of each finding, the shape most tables below compare.
QStringList summaries(const QList<Finding> &findings)
{
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(finding.item.name + u'|' + memberName(finding.item.risk) + u'|' +
                     finding.signingPath.value_or(QStringLiteral("-")));
    return lines;
}

QString crlf(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

} // namespace

class TestPersistenceParsers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regValueLine_data();
    void regValueLine();
    void csvLine_data();
    void csvLine();
    void executablePath_data();
    void executablePath();
    void commandRisk_data();
    void commandRisk();
    void fileRisk_data();
    void fileRisk();
    void knownPublisher_data();
    void knownPublisher();
    void signatureStatus_data();
    void signatureStatus();
    void idsAreStable();
    void malformedDigestsAreDropped();

    void runKeys();
    void scheduledTasks();
    void scheduledTasksLocalised();
    void services();
    void wmiConsumers();
    void comObjects();
    void ifeo();
    void winlogon_data();
    void winlogon();
    void appInit();
    void printMonitors();
    void lsaPackages_data();
    void lsaPackages();
    void bootExecute_data();
    void bootExecute();
    void netshHelpers();
    void officeAddins();
    void activeSetup();
    void profileText_data();
    void profileText();
    void garbageNeverCrashes();
};

void TestPersistenceParsers::regValueLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // name|type|data, or empty for no value line
    QTest::newRow("quoted command") << QStringLiteral(
                                           "    OneDrive    REG_SZ    \"C:\\A\\OneDrive.exe\" /background\r")
                                    << QStringLiteral("OneDrive|REG_SZ|\"C:\\A\\OneDrive.exe\" /background");
    QTest::newRow("name with blanks")
        << QStringLiteral("    VMware User Process    REG_SZ    a.exe  -n   x\r")
        << QStringLiteral("VMware User Process|REG_SZ|a.exe -n x");
    QTest::newRow("empty data") << QStringLiteral("    EmptyValue    REG_SZ    \r") << QString();
    QTest::newRow("key line") << QStringLiteral("HKEY_CURRENT_USER\\SOFTWARE\\Run\r") << QString();
    QTest::newRow("blank") << QString() << QString();
    QTest::newRow("tabs") << QStringLiteral("\tName\t\tREG_SZ\t\tC:\\x.exe")
                          << QStringLiteral("Name|REG_SZ|C:\\x.exe");
}

void TestPersistenceParsers::regValueLine()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const auto value = splitRegValueLine(line);
    QCOMPARE(value ? value->name + u'|' + value->type + u'|' + value->data : QString(), expected);
}

void TestPersistenceParsers::csvLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("quoted commas") << QStringLiteral(
                                          "\"a\",\"Backs up documents, pictures, and settings\",\"c\"")
                                   << QStringList{"a", "Backs up documents, pictures, and settings", "c"};
    QTest::newRow("doubled quotes vanish")
        << QStringLiteral("\"say \"\"hi\"\"\",x") << QStringList{"say hi", "x"};
    QTest::newRow("empty") << QString() << QStringList{""};
    QTest::newRow("empty fields") << QStringLiteral(",,") << QStringList{"", "", ""};
    QTest::newRow("unterminated quote") << QStringLiteral("\"a,b") << QStringList{"a,b"};
}

void TestPersistenceParsers::csvLine()
{
    QFETCH(QString, line);
    QFETCH(QStringList, fields);
    QCOMPARE(parseCsvLine(line), fields);
}

void TestPersistenceParsers::executablePath_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path"); // empty: none
    QTest::newRow("quoted with blanks") << QStringLiteral("\"C:\\Program Files\\App\\app.exe\" -x")
                                        << QStringLiteral("C:\\Program Files\\App\\app.exe");
    QTest::newRow("unquoted with blanks")
        << QStringLiteral("C:\\Program Files\\App\\app.exe -x") << QString();
    QTest::newRow("unquoted") << QStringLiteral("C:\\Tools\\app.exe -x")
                              << QStringLiteral("C:\\Tools\\app.exe");
    QTest::newRow("upper-case extension") << QStringLiteral("C:\\Tools\\APP.EXE") << QString();
    QTest::newRow("variable") << QStringLiteral("%windir%\\system32\\x.exe") << QString();
    QTest::newRow("batch file") << QStringLiteral("cmd /c \"C:\\a b\\run.bat\"") << QString();
    QTest::newRow("second quoted") << QStringLiteral("\"notes.txt\" \"D:\\x\\y.exe\"")
                                   << QStringLiteral("D:\\x\\y.exe");
    QTest::newRow("last exe before blank")
        << QStringLiteral("C:\\a.exe.d\\b.exe x") << QStringLiteral("C:\\a.exe.d\\b.exe");
    QTest::newRow("empty") << QString() << QString();
}

void TestPersistenceParsers::executablePath()
{
    QFETCH(QString, command);
    QFETCH(QString, path);
    QCOMPARE(extractPathFromCommand(command).value_or(QString()), path);
}

void TestPersistenceParsers::commandRisk_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<WindowsItemRisk>("risk");
    QTest::newRow("empty") << QString() << WindowsItemRisk::medium;
    QTest::newRow("script under Program Files")
        << QStringLiteral("C:\\Program Files\\App\\run.ps1") << WindowsItemRisk::high;
    QTest::newRow("vbs") << QStringLiteral("C:\\x\\a.vbs") << WindowsItemRisk::high;
    QTest::newRow("-noprofile") << QStringLiteral("pwsh.exe -NoProfile -File C:\\x\\a.txt")
                                << WindowsItemRisk::critical;
    QTest::newRow("encoded") << QStringLiteral("powershell -enc SQBFAFgA") << WindowsItemRisk::critical;
    QTest::newRow("system folder") << QStringLiteral("C:\\Windows\\System32\\svc.exe")
                                   << WindowsItemRisk::safe;
    QTest::newRow("Program Files") << QStringLiteral("\"C:\\Program Files\\A\\a.exe\"")
                                   << WindowsItemRisk::safe;
    QTest::newRow("temp") << QStringLiteral("C:\\Users\\a\\AppData\\Local\\Temp\\x.exe")
                          << WindowsItemRisk::high;
    QTest::newRow("fragment inside a word")
        << QStringLiteral("C:\\Program Files\\Wiexpert\\w.exe") << WindowsItemRisk::critical;
    QTest::newRow("elsewhere") << QStringLiteral("D:\\Tools\\tool.exe") << WindowsItemRisk::medium;
}

void TestPersistenceParsers::commandRisk()
{
    QFETCH(QString, command);
    QFETCH(WindowsItemRisk, risk);
    QCOMPARE(assessCommandRisk(command), risk);
}

void TestPersistenceParsers::fileRisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<WindowsItemRisk>("risk");
    QTest::newRow("LNK") << QStringLiteral("Spotify.LNK") << WindowsItemRisk::low;
    QTest::newRow("exe") << QStringLiteral("helper.exe") << WindowsItemRisk::medium;
    QTest::newRow("cmd") << QStringLiteral("sync.cmd") << WindowsItemRisk::high;
    QTest::newRow("bat") << QStringLiteral("a.bat") << WindowsItemRisk::high;
    QTest::newRow("js") << QStringLiteral("a.js") << WindowsItemRisk::high;
    QTest::newRow("ps1") << QStringLiteral("a.ps1") << WindowsItemRisk::low;
    QTest::newRow("no extension") << QStringLiteral("README") << WindowsItemRisk::low;
}

void TestPersistenceParsers::fileRisk()
{
    QFETCH(QString, name);
    QFETCH(WindowsItemRisk, risk);
    QCOMPARE(assessFileRisk(name), risk);
}

void TestPersistenceParsers::knownPublisher_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("known");
    QTest::newRow("Dell Inc.") << QStringLiteral("Dell Inc.") << true;
    QTest::newRow("upper case") << QStringLiteral("DELL UPDATE") << true;
    QTest::newRow("two words") << QStringLiteral("Microsoft Windows Mail Setup") << true;
    QTest::newRow("amd inside a word") << QStringLiteral("Camden Tools") << false;
    QTest::newRow("zoom inside a word") << QStringLiteral("Zoomify Sync") << false;
    QTest::newRow("ibm inside a word") << QStringLiteral("IBMX Agent") << false;
    QTest::newRow("google product") << QStringLiteral("Google Chrome") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPersistenceParsers::knownPublisher()
{
    QFETCH(QString, text);
    QFETCH(bool, known);
    QCOMPARE(isKnownPublisher(text), known);
    QVERIFY(!isKnownPublisher(std::nullopt));
}

void TestPersistenceParsers::signatureStatus_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("verdict");
    QTest::newRow("valid") << QStringLiteral("Valid\r\n") << int(SignatureVerdict::valid);
    QTest::newRow("not signed, any case")
        << QStringLiteral("NOTSIGNED\r\n") << int(SignatureVerdict::notSigned);
    QTest::newRow("tampered") << QStringLiteral("HashMismatch\r\n") << int(SignatureVerdict::invalid);
    QTest::newRow("untrusted root") << QStringLiteral("NotTrusted") << int(SignatureVerdict::unknown);
    QTest::newRow("nothing") << QString() << int(SignatureVerdict::unknown);
}

void TestPersistenceParsers::signatureStatus()
{
    QFETCH(QString, output);
    QFETCH(int, verdict);
    QCOMPARE(int(signatureVerdict(output)), verdict);
    QCOMPARE(signingStatusForValid(u"CN=Microsoft Corporation, O=Microsoft Corporation"),
             WindowsSigningStatus::microsoftSigned);
    QCOMPARE(signingStatusForValid(u"CN=\"Spotify AB\""), WindowsSigningStatus::trustedPublisher);
}

void TestPersistenceParsers::idsAreStable()
{
    // Frozen: ids are stored in the scan cache and must not change between runs or builds.
    QCOMPARE(itemId(u"reg_", u"OneDrive"), QStringLiteral("reg_8703313962921318605"));
    QCOMPARE(itemId(u"svc_", u""), QStringLiteral("svc_14695981039346656037"));
    QVERIFY(itemId(u"reg_", u"a") != itemId(u"reg_", u"b"));
}

void TestPersistenceParsers::malformedDigestsAreDropped()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("malformed malware digest")));
    const auto digests = validDigests({QString(65, u'a'), QString(64, u'B'), QString(63, u'c') + u'z'});
    QCOMPARE(digests, (QSet<QString>{QString(64, u'b')}));
    QCOMPARE(knownMalwareHashes().size(), 7);
}

void TestPersistenceParsers::runKeys()
{
    const QString key = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    const auto findings = parseRunKey(key, recordedToolText(QStringLiteral("reg_run_hklm.txt")));
    QCOMPARE(
        summaries(findings),
        (QStringList{"SecurityHealth|medium|-",
                     "RtkAudUService|safe|C:\\Windows\\System32\\DriverStore\\FileRepository\\realtekservice."
                     "inf_amd64_07b5e4c2\\RtkAudUService64.exe",
                     "VMware User Process|safe|C:\\Program Files\\VMware\\VMware Tools\\vmtoolsd.exe",
                     "Updater|safe|-"}));
    QCOMPARE(findings.at(3).item.command,
             QStringLiteral("C:\\Program Files\\Updater App\\updater.exe /silent"));
    QCOMPARE(findings.at(0).item.path, key);
    QCOMPARE(findings.at(0).item.type, WindowsPersistenceType::registryRunKey);
    const auto once =
        parseRunKey(QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce"),
                    recordedToolText(QStringLiteral("reg_runonce_hkcu.txt")));
    QCOMPARE(once.size(), 1);
    QCOMPARE(once.at(0).item.type, WindowsPersistenceType::registryRunOnce);
    QCOMPARE(once.at(0).item.risk, WindowsItemRisk::critical); // wscript
}

void TestPersistenceParsers::scheduledTasks()
{
    const auto findings = parseScheduledTasks(recordedToolText(QStringLiteral("schtasks_query.csv")));
    QCOMPARE(summaries(findings),
             (QStringList{"GoogleUpdateTaskMachineCore{6A1C2A3B-59E4-4A7B-9C11-2B3D4E5F6A7B}|safe|-",
                          "OneDrive Reporting Task-S-1-5-21-3623811015|medium|-", "Nightly|safe|-",
                          "Updater|critical|-"}));
    QCOMPARE(findings.at(2).item.path, QStringLiteral("\\Vendor\\Backup Agent\\Nightly"));
    QCOMPARE(findings.at(2).item.command,
             QStringLiteral("C:\\Program Files\\Backup Agent\\agent.exe --nightly"));
    QCOMPARE(findings.at(0).item.isEnabled, true);
    QCOMPARE(findings.at(2).item.isEnabled, false); // Running
    QCOMPARE(findings.at(3).item.isEnabled, false); // Disabled
}

void TestPersistenceParsers::scheduledTasksLocalised()
{
    const QString output =
        crlf("\n\"Hostname\",\"Aufgabenname\",\"N\xC3\xA4\x63hste Laufzeit\",\"Status\",\"A\","
             "\"B\",\"C\",\"Autor\",\"Auszuf\xC3\xBChrende Aufgabe\"\n"
             "\"PC\",\"\\Sicherung\",\"N/A\",\"Bereit\",\"A\",\"B\",\"C\",\"alice\","
             "\"C:\\Tools\\sich.exe /q\"\n"
             "\"PC\",\"\\kurz\",\"N/A\",\"Bereit\",\"A\",\"B\",\"C\",\"alice\"\n");
    const auto findings = parseScheduledTasks(output);
    QCOMPARE(summaries(findings), QStringList{"Sicherung|medium|C:\\Tools\\sich.exe"});
    QCOMPARE(findings.at(0).item.isEnabled, false); // only the English "Ready" counts
}

void TestPersistenceParsers::services()
{
    const auto findings = parseServices(recordedToolText(QStringLiteral("wmic_services.csv")));
    QCOMPARE(summaries(findings),
             (QStringList{"Audiosrv|safe|C:\\Windows\\System32\\svchost.exe",
                          "AudioEndpointBuilder|safe|C:\\Windows\\System32\\svchost.exe",
                          "gupdate|safe|C:\\Program Files (x86)\\Google\\Update\\GoogleUpdate.exe",
                          "VulnSvc|safe|-", "Fax|safe|C:\\Windows\\system32\\fxssvc.exe",
                          "UpdSvc|medium|C:\\ProgramData\\upd\\updsvc.exe"}));
    const WindowsPersistenceItem &builder = findings.at(1).item;
    QCOMPARE(builder.description,
             QStringLiteral("Manages audio devices for the Windows Audio service. If this "
                            "service is stopped, audio devices and effects will not function "
                            "properly."));
    QCOMPARE(builder.path,
             QStringLiteral("C:\\Windows\\System32\\svchost.exe -k LocalSystemNetworkRestricted -p"));
    QCOMPARE(*builder.metadata,
             (QList<std::pair<QString, QString>>{{"start_mode", "Auto"}, {"state", "Running"}}));
    QCOMPARE(findings.at(3).item.path, QStringLiteral("C:\\Program Files\\Vuln App\\service.exe -run"));
    QCOMPARE(findings.at(4).item.isEnabled, false);
}

void TestPersistenceParsers::wmiConsumers()
{
    const auto finding = parseWmiConsumers(recordedToolText(QStringLiteral("wmic_consumers.txt")));
    QVERIFY(finding);
    QCOMPARE(finding->item.name, QStringLiteral("WMI Event Subscription"));
    QCOMPARE(finding->item.risk, WindowsItemRisk::high);
    QVERIFY(!parseWmiConsumers(crlf("\n\nCreatorSID={1,2}\nName=SCM Event Log Consumer\n\n")));
}

void TestPersistenceParsers::comObjects()
{
    const auto findings = parseComObjects(recordedToolText(QStringLiteral("reg_clsid_hkcu.txt")));
    QCOMPARE(
        summaries(findings),
        (QStringList{"hook.dll|high|C:\\Users\\alice\\AppData\\Roaming\\Microsoft\\Installer\\hook.dll",
                     "FileSyncShell64.dll|high|C:\\Users\\alice\\AppData\\Local\\Microsoft\\OneDrive\\23.226."
                     "1031.0003\\FileSyncShell64.dll"}));
    QCOMPARE(findings.at(0).item.indicators, QStringList{"COM object in non-standard location"});
}

void TestPersistenceParsers::ifeo()
{
    const auto findings = parseIfeo(recordedToolText(QStringLiteral("reg_ifeo.txt")));
    QCOMPARE(summaries(findings),
             (QStringList{"IFEO: notepad.exe|critical|\"C:\\Program Files\\Notepad++\\notepad++.exe\" "
                          "-notepadStyleCmdline -z",
                          "IFEO: sethc.exe|critical|C:\\Windows\\System32\\cmd.exe"}));
    QCOMPARE(*findings.at(0).item.metadata, (QList<std::pair<QString, QString>>{{"target", "notepad.exe"}}));
}

void TestPersistenceParsers::winlogon_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("expected"); // name|risk, or empty for no item
    QTest::newRow("default shell") << QStringLiteral("    Shell    REG_SZ    explorer.exe\r") << QString();
    QTest::newRow("default shell, comma")
        << QStringLiteral("    Shell    REG_SZ    explorer.exe,\r") << QStringLiteral("Winlogon Shell|safe");
    QTest::newRow("second program") << QStringLiteral("    Shell    REG_SZ    explorer.exe, C:\\evil.exe\r")
                                    << QStringLiteral("Winlogon Shell|high");
    QTest::newRow("other shell") << QStringLiteral("    Shell    REG_SZ    cmd.exe\r")
                                 << QStringLiteral("Winlogon Shell|high");
    QTest::newRow("default userinit")
        << QStringLiteral("    Userinit    REG_SZ    C:\\Windows\\system32\\userinit.exe,\r")
        << QStringLiteral("Winlogon Userinit|safe");
    QTest::newRow("userinit plus program")
        << QStringLiteral("    Userinit    REG_SZ    C:\\Windows\\system32\\userinit.exe,C:\\evil.exe\r")
        << QStringLiteral("Winlogon Userinit|high");
    QTest::newRow("longer name") << QStringLiteral("    ShellInfrastructure    REG_SZ    sihost.exe\r")
                                 << QString();
    QTest::newRow("taskman") << QStringLiteral("    Taskman    REG_SZ    C:\\x.exe\r")
                             << QStringLiteral("Winlogon Taskman|high");
    QTest::newRow("appsetup") << QStringLiteral("    AppSetup    REG_EXPAND_SZ    logon.cmd\r")
                              << QStringLiteral("Winlogon AppSetup|high");
    QTest::newRow("other type") << QStringLiteral("    Shell    REG_DWORD    0x1\r") << QString();
}

void TestPersistenceParsers::winlogon()
{
    QFETCH(QString, line);
    QFETCH(QString, expected);
    const QString key = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon");
    const auto findings = parseWinlogon(key, QStringLiteral("\r\nHKEY_LOCAL_MACHINE\\x\r\n") + line + u'\n');
    QCOMPARE(findings.size(), expected.isEmpty() ? 0 : 1);
    if (findings.isEmpty())
        return;
    const WindowsPersistenceItem &item = findings.at(0).item;
    QCOMPARE(item.name + u'|' + memberName(item.risk), expected);
    QCOMPARE(item.path, key);
    QCOMPARE(item.indicators.isEmpty(), item.risk == WindowsItemRisk::safe);
}

void TestPersistenceParsers::appInit()
{
    QVERIFY(!parseAppInitDlls(recordedToolText(QStringLiteral("reg_appinit.txt"))));
    const auto finding = parseAppInitDlls(recordedToolText(QStringLiteral("reg_appinit_wow64.txt")));
    QVERIFY(finding);
    QCOMPARE(summaries(QList<Finding>{*finding}),
             QStringList{"AppInit DLL|critical|C:\\PROGRA~2\\Citrix\\System32\\mfaphook.dll"});
}

void TestPersistenceParsers::printMonitors()
{
    const auto findings = parsePrintMonitors(recordedToolText(QStringLiteral("reg_print_monitors.txt")),
                                             QStringLiteral("C:\\Windows"));
    QStringList lines;
    for (const Finding &finding : findings)
        lines.append(finding.item.name + u'|' + memberName(finding.item.risk) + u'|' + finding.item.path);
    QCOMPARE(lines, (QStringList{"Print Monitor: AppMon.dll|high|C:\\Windows\\System32\\AppMon.dll",
                                 "Print Monitor: localspl.dll|safe|C:\\Windows\\System32\\localspl.dll",
                                 "Print Monitor: tcpmon.dll|high|C:\\Windows\\System32\\tcpmon.dll",
                                 "Print Monitor: USBMON.DLL|safe|C:\\Windows\\System32\\USBMON.DLL",
                                 // A full path stays what it is.
                                 "Print Monitor: C:\\Users\\Public\\Libraries\\prnhelper.dll|high|"
                                 "C:\\Users\\Public\\Libraries\\prnhelper.dll"}));
}

void TestPersistenceParsers::lsaPackages_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("empty multi-string") << QStringLiteral("\"\"") << QStringList{};
    QTest::newRow("only msv1_0") << QStringLiteral("msv1_0") << QStringList{};
    QTest::newRow("one extra") << QStringLiteral(
                                      "kerberos\\0msv1_0\\0schannel\\0wdigest\\0tspkg\\0pku2u\\0mimilib")
                               << QStringList{"LSA Package: mimilib"};
    QTest::newRow("case and blanks") << QStringLiteral("MSV1_0\\0Evil Pkg")
                                     << QStringList{"LSA Package: Evil", "LSA Package: Pkg"};
}

void TestPersistenceParsers::lsaPackages()
{
    QFETCH(QString, value);
    QFETCH(QStringList, names);
    const QString key = QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Lsa");
    const auto findings = parseLsaPackages(
        key, QStringLiteral("\r\nHKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Lsa\r\n"
                            "    Security Packages    REG_MULTI_SZ    ") +
                 value + QStringLiteral("\r\n\r\n"));
    QStringList found;
    for (const Finding &finding : findings) {
        found.append(finding.item.name);
        QCOMPARE(finding.item.risk, WindowsItemRisk::critical);
        QCOMPARE(finding.item.path, key);
    }
    QCOMPARE(found, names);
}

void TestPersistenceParsers::bootExecute_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("default") << QStringLiteral("autocheck autochk *")
                             << QStringList{"autocheck autochk *|safe"};
    QTest::newRow("default, other case")
        << QStringLiteral("AUTOCHECK AUTOCHK *") << QStringList{"AUTOCHECK AUTOCHK *|safe"};
    QTest::newRow("second entry") << QStringLiteral("autocheck autochk *\\0sdnclean64.exe")
                                  << QStringList{"autocheck autochk *|safe", "sdnclean64.exe|critical"};
}

void TestPersistenceParsers::bootExecute()
{
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    const auto findings =
        parseBootExecute(QStringLiteral("\r\nHKEY_LOCAL_MACHINE\\x\r\n    BootExecute    REG_MULTI_SZ    ") +
                         value + QStringLiteral("\r\n\r\n"));
    QStringList found;
    for (const Finding &finding : findings)
        found.append(*finding.item.command + u'|' + memberName(finding.item.risk));
    QCOMPARE(found, expected);
}

void TestPersistenceParsers::netshHelpers()
{
    // Helpers registered as named values are not default values: the recorded system gives none.
    QVERIFY(parseNetshHelpers(recordedToolText(QStringLiteral("reg_netsh.txt"))).isEmpty());
    const auto findings =
        parseNetshHelpers(crlf("\nHKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\NetSh\\a\n"
                               "    (Default)    REG_SZ    C:\\Windows\\System32\\ifmon.dll\n\n"
                               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\NetSh\\b\n"
                               "    (Default)    REG_SZ    helper.dll\n"));
    QCOMPARE(summaries(findings),
             (QStringList{"Netsh Helper: ifmon.dll|safe|C:\\Windows\\System32\\ifmon.dll",
                          "Netsh Helper: helper.dll|high|helper.dll"}));
}

void TestPersistenceParsers::officeAddins()
{
    auto findings = parseOfficeAddins(recordedToolText(QStringLiteral("reg_office_word_hkcu.txt")));
    findings += parseOfficeAddins(recordedToolText(QStringLiteral("reg_office_outlook_hklm.txt")));
    QCOMPARE(summaries(findings),
             (QStringList{"Grammarly for Microsoft Word|medium|-", "Microsoft Exchange Add-in|medium|-"}));
    QCOMPARE(
        findings.at(0).item.path,
        QStringLiteral(
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Office\\Word\\Addins\\Grammarly.WordAddin.Connect"));
    QCOMPARE(*findings.at(0).item.metadata,
             (QList<std::pair<QString, QString>>{{"addin_id", "Grammarly.WordAddin.Connect"}}));
}

void TestPersistenceParsers::activeSetup()
{
    const auto findings = parseActiveSetup(recordedToolText(QStringLiteral("reg_active_setup_hklm.txt")));
    QCOMPARE(
        summaries(findings),
        (QStringList{"{2C7339CF-2B09-4501-B3F3-F3508C9228ED}|high|-",
                     "Microsoft Windows Mail Setup|safe|C:\\Windows\\System32\\rundll32.exe",
                     "Google Chrome|high|C:\\Program Files\\Google\\Chrome\\Application\\120.0.6099.110\\"
                     "Installer\\chrmstp.exe",
                     "Internet Explorer Setup Tools|high|C:\\Windows\\System32\\ie4uinit.exe",
                     "Dell Update Helper|safe|C:\\ProgramData\\DellHelper\\helper.exe",
                     // The last component is judged like every other one.
                     "Zoomify Sync|high|C:\\Windows\\Temp\\zoomify\\sync.exe"}));
    QCOMPARE(findings.last().item.indicators,
             QStringList{"Non-standard Active Setup component - runs on user login"});
    QVERIFY(findings.at(1).item.indicators.isEmpty());
}

void TestPersistenceParsers::profileText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<WindowsItemRisk>("risk");
    QTest::addColumn<QStringList>("indicators");
    const QString autostart = QStringLiteral("Executes automatically when PowerShell starts");
    QTest::newRow("aliases") << QStringLiteral("Set-Alias ll Get-ChildItem\r\n") << WindowsItemRisk::medium
                             << QStringList{autostart};
    QTest::newRow("encoded") << QStringLiteral("pwsh -enc ZQBjAGgAbwA=") << WindowsItemRisk::critical
                             << QStringList{"Contains encoded command execution", autostart};
    QTest::newRow("bits only") << QStringLiteral("Import-Module BitsTransfer") << WindowsItemRisk::high
                               << QStringList{"Contains network/download commands", autostart};
    QTest::newRow("download") << QStringLiteral("Invoke-WebRequest https://example.test/x")
                              << WindowsItemRisk::critical
                              << QStringList{"Contains suspicious PowerShell patterns",
                                             "Contains network/download commands", autostart};
}

void TestPersistenceParsers::profileText()
{
    QFETCH(QString, text);
    QFETCH(WindowsItemRisk, risk);
    QFETCH(QStringList, indicators);
    const auto assessment = assessProfileText(text);
    QCOMPARE(assessment.risk, risk);
    QCOMPARE(assessment.indicators, indicators);
}

void TestPersistenceParsers::garbageNeverCrashes()
{
    // Bytes that are no tool's output: every reader copes and every item it makes has an id.
    const QStringList inputs{QString(),
                             QStringLiteral("\r\r\n\n\""),
                             QStringLiteral("HK\r\n    StubPath  REG_"),
                             QStringLiteral("InprocServer32\n    REG_SZ"),
                             QStringLiteral("\"\"\"\n,,,,,,,,,,\n,,,,,,,,,,"),
                             QString(2000, u',') + u'\n' + QString(3, u'\n') + QString(20, u',')};
    for (const QString &input : inputs) {
        QList<Finding> all = parseRunKey(QStringLiteral("K"), input) + parseScheduledTasks(input) +
                             parseServices(input) + parseComObjects(input) + parseIfeo(input) +
                             parseWinlogon(QStringLiteral("K"), input) +
                             parsePrintMonitors(input, QStringLiteral("C:\\Windows")) +
                             parseLsaPackages(QStringLiteral("K"), input) + parseBootExecute(input) +
                             parseNetshHelpers(input) + parseOfficeAddins(input) + parseActiveSetup(input);
        for (const Finding &finding : all)
            QVERIFY(!finding.item.id.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestPersistenceParsers)
#include "tst_persistence_parsers.moc"
