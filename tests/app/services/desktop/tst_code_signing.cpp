// Code signing and file reputation: program paths of command lines, PowerShell's signature answers,
// certutil digests, the verification run over fake tools, and the readers of the records the tab
// shows (signed files, reputation answers, server firewall rules).
#include "desktop_tools.h"

#include "models/api/json_reader.h"
#include "providers/code_signing_provider.h"
#include "services/desktop/code_signing.h"
#include "services/desktop/firewall_rule.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace kav::app;
using namespace kav::app::code_signing;
using kav::test::await;
using kav::test::FakeTools;
using kav::test::recordedToolOutput;
using kav::test::recordedToolText;

namespace {

template<typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// A drive folder standing in for C:\ with the given files, installed as the Windows host.
struct FixtureDrive {
    QTemporaryDir dir;
    WindowsHost host;
    explicit FixtureDrive(const QStringList &files)
    {
        host.setDriveRoot(dir.path());
        for (const QString &file : files) {
            const QString local = host.localPath(file);
            QDir().mkpath(QFileInfo(local).path());
            QFile f(local);
            f.open(QIODevice::WriteOnly);
        }
        WindowsHost::setInstance(&host);
    }
    ~FixtureDrive() { WindowsHost::setInstance(nullptr); }
};

// A fake powershell that answers from the file named by KAV_SIGNING_PATH: unsigned for "tool",
// valid for the rest; it notes every path it was given.
void addSigningTool(FakeTools &tools)
{
    const QByteArray valid = recordedToolOutput(QStringLiteral("powershell_authenticode_valid.json"));
    const QByteArray unsignedAnswer =
        recordedToolOutput(QStringLiteral("powershell_authenticode_unsigned.json"));
    tools.addScript(QStringLiteral("powershell"),
                    "printf '%s\\n' \"$KAV_SIGNING_PATH\" >> \"$KAV_FAKE_DATA/paths\"\n"
                    "case \"$KAV_SIGNING_PATH\" in\n"
                    "*tool*) printf '%s' '" +
                        unsignedAnswer.trimmed() +
                        "' ;;\n"
                        "*broken*) printf 'not json' ;;\n"
                        "*denied*) echo 'Access denied' >&2; exit 1 ;;\n"
                        "*) printf '%s' '" +
                        valid.trimmed() + "' ;;\nesac\n");
}

} // namespace

class TestCodeSigning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void executablePath_data();
    void executablePath();
    void candidates();
    void developer_data();
    void developer();
    void signatureStatus_data();
    void signatureStatus();
    void certutilDigest();
    void hashing();
    void verificationRun();
    void uncheckedFiles_data();
    void uncheckedFiles();
    void lookup();
    void readers();
    void serverRules();
    void icons_data();
    void icons();
};

void TestCodeSigning::executablePath_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path"); // "-" for none
    QTest::newRow("quoted with arguments") << "\"C:\\Program Files\\App\\app.exe\" --tray"
                                           << "C:\\Program Files\\App\\app.exe";
    QTest::newRow("unquoted with spaces") << "C:\\Program Files\\App\\app.exe --tray"
                                          << "C:\\Program";
    QTest::newRow("lone quote") << "\"C:\\App\\app.exe"
                                << "-";
    QTest::newRow("empty quotes") << "\"\" run"
                                  << "-";
    QTest::newRow("bare") << "  C:\\Tools\\tool.exe  "
                          << "C:\\Tools\\tool.exe";
    QTest::newRow("empty") << ""
                           << "-";
}

void TestCodeSigning::executablePath()
{
    QFETCH(QString, command);
    QCOMPARE(extractExecutablePath(command).value_or(QStringLiteral("-")), fetched<QString>("path"));
}

void TestCodeSigning::candidates()
{
    QStringList commands{"%SystemRoot%\\system32\\svc.exe", "rundll32.exe shell32.dll", "C:/Tools/a.exe",
                         "\"C:\\Tools\\b.exe\" /x",         "C:\\Tools\\b.exe",         "c:\\tools\\b.exe"};
    for (int i = 0; i < 60; ++i)
        commands.append(QStringLiteral("D:\\Apps\\app%1.exe").arg(i));
    const QStringList paths = candidatePaths(commands);
    QCOMPARE(paths.size(), kMaxFiles);
    QCOMPARE(paths.mid(0, 4),
             (QStringList{"C:/Tools/a.exe", "C:\\Tools\\b.exe", "c:\\tools\\b.exe", "D:\\Apps\\app0.exe"}));
    QCOMPARE(paths.last(), QStringLiteral("D:\\Apps\\app46.exe"));
}

void TestCodeSigning::developer_data()
{
    QTest::addColumn<QString>("subject"); // "-" for none
    QTest::addColumn<QString>("developer");
    QTest::newRow("several parts") << "CN=Foo Inc, O=Foo"
                                   << "Foo Inc";
    QTest::newRow("no common name") << "O=Foo, C=US"
                                    << "O=Foo, C=US";
    QTest::newRow("quoted comma") << "CN=\"Foo, Inc\", O=Foo"
                                  << "\"Foo";
    QTest::newRow("none") << "-"
                          << "";
}

void TestCodeSigning::developer()
{
    QFETCH(QString, subject);
    const std::optional<QString> given =
        subject == QStringLiteral("-") ? std::nullopt : std::optional(subject);
    QCOMPARE(developerFromSubject(given), fetched<QString>("developer"));
}

void TestCodeSigning::signatureStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("flags"); // "signed,valid", "-" when the file is left out
    QTest::newRow("valid") << QByteArray(R"({"Status":0,"StatusMessage":"ok","Subject":"CN=Foo Inc, O=Foo"})")
                           << "1,1";
    QTest::newRow("not signed") << QByteArray(R"({"Status":2,"StatusMessage":null,"Subject":null})") << "0,0";
    QTest::newRow("not trusted") << QByteArray(R"({"Status":4,"Subject":"CN=Foo"})") << "1,0";
    QTest::newRow("hash mismatch") << QByteArray(R"({"Status":3.0})") << "1,0";
    QTest::newRow("no status") << QByteArray(R"({"StatusMessage":"?"})") << "1,0";
    QTest::newRow("empty output") << QByteArray("") << "-";
    QTest::newRow("array") << QByteArray("[]") << "-";
    // A status no int holds, or no whole number, is no answer (a cast of it was undefined).
    QTest::newRow("status 1e99") << QByteArray(R"({"Status":1e99})") << "-";
    QTest::newRow("status -1e99") << QByteArray(R"({"Status":-1e99})") << "-";
    QTest::newRow("status 2^31") << QByteArray(R"({"Status":2147483648})") << "-";
    QTest::newRow("fractional status") << QByteArray(R"({"Status":0.5})") << "-";
}

void TestCodeSigning::signatureStatus()
{
    QFETCH(QByteArray, answer);
    const auto record = signingRecord(QStringLiteral("C:\\Apps\\Foo\\foo.exe"), answer);
    const QString flags = fetched<QString>("flags");
    QCOMPARE(record.has_value(), flags != QStringLiteral("-"));
    if (!record)
        return;
    const SignedApp app = SignedApp::fromJson(*record);
    QCOMPARE(QStringLiteral("%1,%2").arg(int(app.isSigned)).arg(int(app.isValid)), flags);
    QCOMPARE(app.name, QStringLiteral("foo.exe"));
    QCOMPARE(app.source, QStringLiteral("local"));
    QCOMPARE(app.bundleId, QString());
    QVERIFY(!app.teamId);
    QCOMPARE(record->keys().size(), 9);
}

void TestCodeSigning::certutilDigest()
{
    const auto plain = digestFromCertutil(recordedToolText(QStringLiteral("certutil_hashfile.txt")));
    const auto spaced = digestFromCertutil(recordedToolText(QStringLiteral("certutil_hashfile_spaced.txt")));
    QCOMPARE(plain,
             std::optional<QString>("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    QCOMPARE(spaced, plain);
    QVERIFY(!digestFromCertutil(
        QStringLiteral("CertUtil: -hashfile command completed successfully.\r\nabc\r\n")));
    // A spaced line as wide as a digest but with a digit dropped from one pair is not a digest.
    QVERIFY(!digestFromCertutil(QStringLiteral("SHA256 hash of file C:\\App.exe:\r\n"
                                               "9f 86 d0 81 88 4c 7d 65 9a 2f ea a0 c5 5a d0 15 a3 d 65 9a "
                                               "2f ea a0 c5 5a d0  6c 15 b0 f0 0a 08\r\n")));
    // A longer digest (SHA-512, or one digit too many) is not a SHA-256 digest cut short.
    const QString sha512 =
        QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08").repeated(2);
    QVERIFY(!digestFromCertutil(QStringLiteral("SHA512 hash of C:\\App.exe:\r\n") + sha512 +
                                QStringLiteral("\r\n")));
    QVERIFY(!digestFromCertutil(QStringLiteral("SHA256 hash of C:\\App.exe:\r\n") + *plain +
                                QStringLiteral("0\r\n")));
    QString spacedLong;
    for (qsizetype i = 0; i < sha512.size(); i += 2)
        spacedLong += sha512.mid(i, 2) + u' ';
    QVERIFY(!digestFromCertutil(spacedLong.trimmed()));
}

void TestCodeSigning::hashing()
{
    FakeTools tools;
    tools.addFromFile(QStringLiteral("certutil"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/certutil_hashfile_spaced.txt"));
    const QString path = QStringLiteral("C:\\Program Files\\O'Brien & Co\\app.exe");
    QCOMPARE(await(CodeSigningCheck::sha256(path)),
             QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    QCOMPARE(tools.invocations(QStringLiteral("certutil")),
             (QList<QStringList>{{"-hashfile", path, "SHA256"}}));

    tools.add(QStringLiteral("certutil"), {}, 2, "CertUtil: The system cannot find the file specified.\r\n");
    QCOMPARE(
        kav::test::messageOf(kav::test::failureOf(CodeSigningCheck::sha256(path))),
        QStringLiteral("certutil failed (exit 2): CertUtil: The system cannot find the file specified."));
    tools.add(QStringLiteral("certutil"), "CertUtil: -hashfile command completed successfully.\r\n");
    QCOMPARE(kav::test::messageOf(kav::test::failureOf(CodeSigningCheck::sha256(path))),
             QStringLiteral("certutil produced no hash output"));
}

void TestCodeSigning::verificationRun()
{
    const QString quoted = QStringLiteral("C:\\Users\\O'Neil\\App\\app.exe");
    FixtureDrive drive({quoted, "C:\\Tools\\tool.exe", "C:\\Tools\\broken.exe", "C:\\Tools\\denied.exe",
                        "C:\\Tools\\other.exe"});
    FakeTools tools;
    addSigningTool(tools);
    CodeSigningProvider provider;
    QSignalSpy changes(&provider, &CodeSigningProvider::changed);
    QList<bool> busy;
    connect(&provider, &CodeSigningProvider::changed, this,
            [&] { busy.append(provider.isVerifyingCodeSigning()); });

    await(provider.verifyLocalCodeSigning(
        {"\"" + quoted + "\" --hidden", "C:\\Tools\\tool.exe /q", "C:\\Tools\\missing.exe",
         "C:\\Tools\\broken.exe", "C:\\Tools\\denied.exe", "C:\\Tools\\other.exe", "C:\\Tools\\tool.exe"}));
    QCOMPARE(busy, (QList<bool>{true, false}));
    QStringList summary;
    for (const SignedApp &app : provider.signedApps())
        summary.append(app.name + u'|' + QString::number(int(app.state())) + u'|' + app.developer);
    // Unsigned first; the missing file, the unreadable answer and the failed run are left out.
    QCOMPARE(summary, (QStringList{"tool.exe|2|", "app.exe|0|Foo Inc", "other.exe|0|Foo Inc"}));
    // Each file once, as data: the apostrophe reached PowerShell through the variable only.
    QFile paths(tools.dir() + QStringLiteral("/.data/paths"));
    QVERIFY(paths.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(paths.readAll()).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{quoted, "C:\\Tools\\tool.exe", "C:\\Tools\\broken.exe", "C:\\Tools\\denied.exe",
                          "C:\\Tools\\other.exe"}));
    for (const QStringList &run : tools.invocations(QStringLiteral("powershell")))
        QCOMPARE(run, (QStringList{"-NoProfile", "-Command", signingScript()}));
    // What could not be checked is reported as such, in the order tried, never as clean or unsigned.
    QCOMPARE(
        provider.notChecked(),
        (QList<UncheckedFile>{{"C:\\Tools\\broken.exe", "Get-AuthenticodeSignature gave no readable answer"},
                              {"C:\\Tools\\denied.exe", "Get-AuthenticodeSignature failed (exit 1)"}}));
    QVERIFY(!provider.checkedNothing());
}

void TestCodeSigning::uncheckedFiles_data()
{
    QTest::addColumn<QByteArray>("tool"); // the fake powershell's body; none on the search path when empty
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("signedNames");
    QTest::addColumn<QStringList>("unchecked"); // "path|reason"
    QTest::addColumn<QString>("reason");        // notCheckedReason() when nothing was checked, else ""

    const QStringList both{"C:\\Apps\\a.exe", "C:\\Apps\\b.exe"};
    const QString noTool = QStringLiteral("powershell is not on the search path");
    QTest::newRow("no powershell") << QByteArray() << both << QStringList()
                                   << QStringList{both[0] + u'|' + noTool, both[1] + u'|' + noTool}
                                   << QStringLiteral("Code signatures cannot be checked on this system: "
                                                     "powershell is not on the search path.");
    QTest::newRow("powershell fails")
        << QByteArray("echo 'execution policy' >&2; exit 5\n") << both << QStringList()
        << QStringList{both[0] + "|Get-AuthenticodeSignature failed (exit 5)",
                       both[1] + "|Get-AuthenticodeSignature failed (exit 5)"}
        << QStringLiteral("Code signatures cannot be checked on this system: "
                          "Get-AuthenticodeSignature failed (exit 5).");
    // A status of another JSON type is no answer either.
    QTest::newRow("text status") << QByteArray("printf '{\"Status\":\"Valid\"}'\n") << both.mid(0, 1)
                                 << QStringList()
                                 << QStringList{both[0] +
                                                "|Get-AuthenticodeSignature gave no readable answer"}
                                 << QStringLiteral("Code signatures cannot be checked on this system: "
                                                   "Get-AuthenticodeSignature gave no readable answer.");
    QTest::newRow("one of two fails")
        << QByteArray("case \"$KAV_SIGNING_PATH\" in *b.exe) exit 1 ;; *) printf '{\"Status\":2}' ;; esac\n")
        << both << QStringList{"a.exe"} << QStringList{both[1] + "|Get-AuthenticodeSignature failed (exit 1)"}
        << QString();
    // Files that are not there give nothing to check, which is no failure of the check.
    QTest::newRow("no powershell, no files")
        << QByteArray() << QStringList() << QStringList() << QStringList() << QString();
}

void TestCodeSigning::uncheckedFiles()
{
    QFETCH(QByteArray, tool);
    QFETCH(QStringList, files);
    FixtureDrive drive(files);
    FakeTools tools;
    if (!tool.isEmpty())
        tools.addScript(QStringLiteral("powershell"), tool);
    QVERIFY(!tool.isEmpty() || !toolOnPath(QStringLiteral("powershell")));
    CodeSigningProvider provider;
    await(provider.verifyLocalCodeSigning({"C:\\Apps\\a.exe", "C:\\Apps\\b.exe /q"}));

    QStringList names;
    for (const SignedApp &app : provider.signedApps())
        names.append(app.name);
    QCOMPARE(names, fetched<QStringList>("signedNames"));
    QStringList unchecked;
    for (const UncheckedFile &file : provider.notChecked())
        unchecked.append(file.path + u'|' + file.reason);
    QCOMPARE(unchecked, fetched<QStringList>("unchecked"));
    const QString reason = fetched<QString>("reason");
    QCOMPARE(provider.checkedNothing(), !reason.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(provider.notCheckedReason(), reason);
}

void TestCodeSigning::lookup()
{
    FakeTools tools;
    tools.addFromFile(QStringLiteral("certutil"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/certutil_hashfile.txt"));
    CodeSigningProvider provider;
    QString asked;
    provider.setHashLookup([&asked](QString digest) -> QCoro::Task<QJsonObject> {
        asked = digest;
        co_return object(R"({"found":true,"detections":3,"total_engines":70})");
    });
    const FileReputation reputation =
        await(provider.lookupFileOnVirusTotal(QStringLiteral("C:\\App\\app.exe")));
    QCOMPARE(asked, QStringLiteral("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    QVERIFY(reputation.found && reputation.flagged());
    QCOMPARE(reputation.totalEngines, 70);
}

void TestCodeSigning::readers()
{
    const SignedApp blank = SignedApp::fromJson({});
    QCOMPARE(blank.name, QStringLiteral("Unknown"));
    QCOMPARE(blank.source, QStringLiteral("server"));
    QCOMPARE(blank.state(), SignedApp::State::unsigned_);
    QVERIFY(!blank.path);

    const FileReputation empty = FileReputation::fromJson({});
    QVERIFY(!empty.found && !empty.flagged());
    QCOMPARE(empty.sha256, QString());
    const FileReputation byHash = FileReputation::fromJson(object(R"({"found":false,"hash":"ab"})"));
    QCOMPARE(byHash.sha256, QStringLiteral("ab"));
    QVERIFY(FileReputation::fromJson(object(R"({"malicious":true,"detections":0})")).flagged());
    QVERIFY(
        !FileReputation::fromJson(object(R"({"found":true,"detections":0.9,"total_engines":70})")).flagged());
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, FileReputation::fromJson(object(R"({"found":"yes"})")));
    for (const char *outOfRange :
         {R"({"detections":1e99})", R"({"detections":-1e99})", R"({"total_engines":2147483648})"})
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, FileReputation::fromJson(object(outOfRange)));
}

void TestCodeSigning::serverRules()
{
    const ServerFirewallRule blank = ServerFirewallRule::fromJson({});
    QCOMPARE(blank.name, QStringLiteral("Unknown Rule"));
    QVERIFY(blank.isBlock() && blank.enabled && blank.id.isEmpty());
    QCOMPARE(blank.protocol, QStringLiteral("any"));
    QCOMPARE(blank.detailLine(),
             QStringLiteral("All ports \u2022 Any address \u2022 enforced on server host"));

    const ServerFirewallRule emptyTexts = ServerFirewallRule::fromJson(
        object(R"({"action":"BLOCK","dest_port":"","dest_address":"","enabled":null,"name":""})"));
    QVERIFY(emptyTexts.isBlock() && emptyTexts.enabled && !emptyTexts.destPort && !emptyTexts.destAddress);
    QCOMPARE(emptyTexts.name, QString());
    QVERIFY(!ServerFirewallRule::fromJson(object(R"({"action":"deny"})")).isBlock());

    const QJsonArray list = QJsonDocument::fromJson(R"([{"name":"a"},{"dest_port":22}])").array();
    QVERIFY_THROWS_EXCEPTION(JsonTypeError, ServerFirewallRule::listFromJson(list));

    ServerFirewallRuleDraft draft;
    draft.target = QStringLiteral("server");
    draft.name = QStringLiteral("  spaced ");
    draft.protocol = QStringLiteral("Any");
    draft.direction = QStringLiteral("Outbound");
    draft.port = QStringLiteral("80-90");
    const QJsonObject body = serverRuleBody(draft);
    QCOMPARE(QJsonDocument(body).toJson(QJsonDocument::Compact),
             QByteArray(R"({"action":"block","dest_port":"80-90","direction":"outbound","enabled":true,)"
                        R"("name":"  spaced ","protocol":"any"})"));
}

void TestCodeSigning::icons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::newRow("browser") << "chrome.exe"
                             << "globus";
    QTest::newRow("mail") << "OUTLOOK.EXE"
                          << "letter";
    QTest::newRow("mail before code") << "mailcode.exe"
                                      << "letter";
    QTest::newRow("terminal before code") << "terminalcode.exe"
                                          << "code_square";
    QTest::newRow("code") << "Code.exe"
                          << "code";
    QTest::newRow("other") << "svchost.exe"
                           << "smartphone";
}

void TestCodeSigning::icons()
{
    QFETCH(QString, name);
    QCOMPARE(appIcon(name), fetched<QString>("icon"));
}

QTEST_GUILESS_MAIN(TestCodeSigning)
#include "tst_code_signing.moc"
