// The host collectors on Linux: socket table rows read into connection records, a fixture /proc with
// owners found (or not) through fd links, the browser profiles of a fixture home folder, and the seam
// that picks the system's collectors.
#include "desktop_tools.h"

#include "services/desktop/desktop_host_collector.h"
#include "services/desktop/linux_host.h"
#include "services/desktop/proc_net.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace kav::app;
using kav::test::connectionRow;
using kav::test::writeFixtureFile;

Q_DECLARE_METATYPE(kav::app::ProcNetTable)

namespace {

constexpr const char *kTcpHeading = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                                    "retrnsmt   uid  timeout inode\n";
constexpr const char *kTcp6Heading = "  sl  local_address                         remote_address          "
                                     "              st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                                     "inode\n";

// One kernel row: slot, the two endpoints, the state and the inode, the other columns as the kernel
// fills them.
QByteArray socketRow(int slot, const char *local, const char *remote, const char *state, const char *inode)
{
    return QByteArray("  ") + QByteArray::number(slot) + ": " + local + ' ' + remote + ' ' + state +
           " 00000000:00000000 00:00000000 00000000  1000        0 " + inode +
           " 1 0000000000000000 100 0 0 10 0\n";
}

void symlink(const QString &target, const QString &link)
{
    QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
    QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0,
             qPrintable(link));
}

QStringList rowsOf(const QList<HostNetworkConnection> &connections)
{
    QStringList rows;
    for (const HostNetworkConnection &connection : connections)
        rows.append(connectionRow(connection));
    return rows;
}

} // namespace

class TestLinuxHostCollector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void socketRows_data();
    void socketRows();
    void kernelLayoutReadsAsItsColumns_data();
    void kernelLayoutReadsAsItsColumns();
    void procFixture();
    void missingTables();

    void profilesIni_data();
    void profilesIni();
    void browserProfiles();
    void noBrowsers();

    void systemSeam();

private:
    QTemporaryDir m_root;
    QString m_proc;
    QString m_home;
    std::unique_ptr<LinuxHost> m_host;
};

void TestLinuxHostCollector::initTestCase()
{
    // The fixtures below write the hex columns as a little-endian kernel does.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        QSKIP("fixtures are written for a little-endian machine");
}

void TestLinuxHostCollector::init()
{
    QVERIFY(m_root.isValid());
    m_proc = m_root.path() + QStringLiteral("/proc");
    m_home = m_root.path() + QStringLiteral("/home/alice");
    QVERIFY(QDir().mkpath(m_proc) && QDir().mkpath(m_home));
    m_host = std::make_unique<LinuxHost>();
    m_host->setProcRoot(m_proc);
    m_host->setHomeFolder(m_home);
    LinuxHost::setInstance(m_host.get());
}

void TestLinuxHostCollector::cleanup()
{
    LinuxHost::setInstance(nullptr);
    setHostSystem(std::nullopt);
    // An unreadable fixture folder must be opened again to be removed.
    QFile::setPermissions(m_proc + QStringLiteral("/200/fd"), QFile::ReadOwner | QFile::WriteOwner);
    QDir(m_root.path()).removeRecursively();
    QDir().mkpath(m_root.path());
}

void TestLinuxHostCollector::socketRows_data()
{
    QTest::addColumn<ProcNetTable>("table");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("record"); // "" when the line is skipped as malformed

    const auto tcp = ProcNetTable::Tcp;
    const auto tcp6 = ProcNetTable::Tcp6;
    const auto udp = ProcNetTable::Udp;
    const auto udp6 = ProcNetTable::Udp6;
    const char *any6 = "00000000000000000000000000000000:0000";

    QTest::newRow("tcp listening on loopback")
        << tcp << socketRow(0, "0100007F:1F91", "00000000:0000", "0A", "4242")
        << "tcp|127.0.0.1|8081|0.0.0.0|0|LISTENING|-|-";
    QTest::newRow("tcp established") << tcp << socketRow(1, "0501A8C0:C350", "08080808:01BB", "01", "77")
                                     << "tcp|192.168.1.5|50000|8.8.8.8|443|ESTABLISHED|-|-";
    QTest::newRow("tcp lower-case hex") << tcp << socketRow(2, "0501a8c0:c350", "22d8b85d:01bb", "08", "78")
                                        << "tcp|192.168.1.5|50000|93.184.216.34|443|CLOSE_WAIT|-|-";
    for (const auto &[code, name] :
         std::initializer_list<std::pair<const char *, const char *>>{{"02", "SYN_SENT"},
                                                                      {"03", "SYN_RECEIVED"},
                                                                      {"04", "FIN_WAIT_1"},
                                                                      {"05", "FIN_WAIT_2"},
                                                                      {"06", "TIME_WAIT"},
                                                                      {"07", "CLOSED"},
                                                                      {"09", "LAST_ACK"},
                                                                      {"0B", "CLOSING"},
                                                                      {"0C", "SYN_RECEIVED"}})
        QTest::newRow(qPrintable(QStringLiteral("tcp state %1").arg(QLatin1String(code))))
            << tcp << socketRow(3, "0100007F:0050", "0100007F:D431", code, "0")
            << QStringLiteral("tcp|127.0.0.1|80|127.0.0.1|54321|%1|-|-").arg(QLatin1String(name));
    QTest::newRow("tcp6 listening on any")
        << tcp6 << socketRow(0, "00000000000000000000000000000000:0016", any6, "0A", "500")
        << "tcp|::|22|::|0|LISTENING|-|-";
    QTest::newRow("tcp6 loopback") << tcp6
                                   << socketRow(1, "00000000000000000000000001000000:0277",
                                                "00000000000000000000000001000000:E0F2", "01", "501")
                                   << "tcp|::1|631|::1|57586|ESTABLISHED|-|-";
    QTest::newRow("tcp6 IPv4-mapped reads as IPv4")
        << tcp6
        << socketRow(2, "0000000000000000FFFF00000700000A:1F90", "0000000000000000FFFF000008080808:01BB",
                     "01", "502")
        << "tcp|10.0.0.7|8080|8.8.8.8|443|ESTABLISHED|-|-";
    QTest::newRow("tcp6 global") << tcp6
                                 << socketRow(3, "B80D0120000000000000000005000000:C544",
                                              "00470626000000000000000084831068:01BB", "01", "503")
                                 << "tcp|2001:db8::5|50500|2606:4700::6810:8384|443|ESTABLISHED|-|-";
    QTest::newRow("udp unconnected") << udp << socketRow(0, "00000000:14E9", "00000000:0000", "07", "600")
                                     << "udp|0.0.0.0|5353||0||-|-";
    QTest::newRow("udp connected") << udp << socketRow(1, "0100007F:9C40", "3500007F:0035", "01", "601")
                                   << "udp|127.0.0.1|40000|127.0.0.53|53||-|-";
    QTest::newRow("udp6 unconnected")
        << udp6 << socketRow(0, "00000000000000000000000000000000:0222", any6, "07", "602")
        << "udp|::|546||0||-|-";

    const QByteArray good = socketRow(4, "0100007F:1F91", "00000000:0000", "0A", "1");
    QTest::newRow("too few columns") << tcp << QByteArray("   4: 0100007F:1F91 00000000:0000 0A\n") << "";
    QTest::newRow("not hex") << tcp << socketRow(4, "0100007G:1F91", "00000000:0000", "0A", "1") << "";
    QTest::newRow("IPv6 width in tcp")
        << tcp << socketRow(4, "00000000000000000000000001000000:0016", "00000000:0000", "0A", "1") << "";
    QTest::newRow("IPv4 width in tcp6") << tcp6 << good << "";
    QTest::newRow("port over 16 bits")
        << tcp << socketRow(4, "0100007F:1F910", "00000000:0000", "0A", "1") << "";
    QTest::newRow("no port") << tcp << socketRow(4, "0100007F:", "00000000:0000", "0A", "1") << "";
    QTest::newRow("state 00") << tcp << socketRow(4, "0100007F:1F91", "00000000:0000", "00", "1") << "";
    QTest::newRow("state 0D") << tcp << socketRow(4, "0100007F:1F91", "00000000:0000", "0D", "1") << "";
    QTest::newRow("state 100") << tcp << socketRow(4, "0100007F:1F91", "00000000:0000", "100", "1") << "";
    QTest::newRow("inode not decimal")
        << tcp << socketRow(4, "0100007F:1F91", "00000000:0000", "0A", "12a") << "";
    QTest::newRow("inode past 64 bits")
        << tcp << socketRow(4, "0100007F:1F91", "00000000:0000", "0A", "99999999999999999999") << "";
    QTest::newRow("slot without colon") << tcp << QByteArray(good).replace("4:", "4 ") << "";
    QTest::newRow("binary") << udp << QByteArray("\x00\xff\x01:\x7f", 5) << "";
}

void TestLinuxHostCollector::socketRows()
{
    QFETCH(ProcNetTable, table);
    QFETCH(QByteArray, line);
    QFETCH(QString, record);

    ProcNetRows rows;
    const QByteArray heading =
        table == ProcNetTable::Tcp || table == ProcNetTable::Udp ? kTcpHeading : kTcp6Heading;
    parseProcNetTable(heading + line + "\n \n", table, rows);
    QCOMPARE(rowsOf(rows.connections), record.isEmpty() ? QStringList() : QStringList{record});
    QCOMPARE(rows.inodes.size(), rows.connections.size());
    QCOMPARE(rows.skippedLines, record.isEmpty() ? 1 : 0);
    // Each address goes back to the column it came from.
    if (!record.isEmpty()) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        const HostNetworkConnection &connection = rows.connections.at(0);
        QCOMPARE(procNetHexAddress(connection.localAddress, table), columns.at(1).split(':').at(0).toUpper());
        QCOMPARE(procNetHexAddress(connection.remoteAddress, table),
                 columns.at(2).split(':').at(0).toUpper());
        QCOMPARE(rows.inodes.at(0), columns.at(9).toULongLong());
    }
}

// Rows are cut at the kernel's fixed places when they are laid out its way. A row that only looks so
// (a tab, a control character or a stray space at any place of its fixed part) must read exactly as
// its blank-separated columns do, which the same row with every run of blanks made one space gives.
void TestLinuxHostCollector::kernelLayoutReadsAsItsColumns_data()
{
    QTest::addColumn<ProcNetTable>("table");
    QTest::addColumn<QByteArray>("line");
    const QByteArray tcp = socketRow(1, "0501A8C0:C350", "08080808:01BB", "01", "4243");
    const QByteArray tcp6 = socketRow(2, "0000000000000000FFFF00000700000A:1F90",
                                      "B80D0120000000000000000005000000:C544", "06", "502");
    for (const auto &[table, row] :
         {std::pair{ProcNetTable::Tcp, tcp}, std::pair{ProcNetTable::Tcp6, tcp6}}) {
        const qsizetype fixedEnd = row.indexOf(" 1000 ") + 1; // the fixed part ends before the uid
        for (qsizetype at = row.indexOf(':') + 1; at < fixedEnd; ++at) {
            for (const char blank : {'\t', '\x01', ' '}) {
                QByteArray line = row;
                line[at] = blank;
                QTest::addRow("%s, 0x%02x at %lld", table == ProcNetTable::Tcp ? "tcp" : "tcp6", blank,
                              static_cast<long long>(at))
                    << table << line;
            }
        }
    }
}

void TestLinuxHostCollector::kernelLayoutReadsAsItsColumns()
{
    QFETCH(ProcNetTable, table);
    QFETCH(QByteArray, line);
    ProcNetRows cut;
    parseProcNetTable(line, table, cut);
    // Two spaces between columns never fit the kernel's fixed places (an endpoint would start with
    // one): the reference is read column by column.
    ProcNetRows split;
    parseProcNetTable(line.simplified().replace(" ", "  "), table, split);
    QCOMPARE(rowsOf(cut.connections), rowsOf(split.connections));
    QCOMPARE(cut.inodes, split.inodes);
    QCOMPARE(cut.skippedLines, split.skippedLines);
}

void TestLinuxHostCollector::procFixture()
{
    writeFixtureFile(m_proc + QStringLiteral("/net/tcp"),
                     kTcpHeading + socketRow(0, "0100007F:1F91", "00000000:0000", "0A", "1001") +
                         socketRow(1, "0501A8C0:C350", "08080808:01BB", "01", "1002") +
                         socketRow(2, "0501A8C0:C351", "08080808:01BB", "06", "0") + "   3: garbage\n");
    writeFixtureFile(m_proc + QStringLiteral("/net/tcp6"),
                     kTcp6Heading + socketRow(0, "0000000000000000FFFF00000700000A:1F90",
                                              "0000000000000000FFFF00000800000A:D000", "01", "2001"));
    writeFixtureFile(m_proc + QStringLiteral("/net/udp"),
                     kTcpHeading + socketRow(0, "00000000:14E9", "00000000:0000", "07", "3001"));
    writeFixtureFile(m_proc + QStringLiteral("/net/udp6"),
                     kTcp6Heading + socketRow(0, "00000000000000000000000000000000:0222",
                                              "00000000000000000000000000000000:0000", "07", "3002"));
    // 100 holds the listening socket and shares the connection with its child 150: the lower id names it.
    symlink(QStringLiteral("socket:[1001]"), m_proc + QStringLiteral("/100/fd/3"));
    symlink(QStringLiteral("socket:[1002]"), m_proc + QStringLiteral("/100/fd/4"));
    symlink(QStringLiteral("/dev/null"), m_proc + QStringLiteral("/100/fd/0"));
    symlink(QStringLiteral("pipe:[1001]"), m_proc + QStringLiteral("/100/fd/5"));
    writeFixtureFile(m_proc + QStringLiteral("/100/comm"), "nginx\n");
    symlink(QStringLiteral("socket:[1002]"), m_proc + QStringLiteral("/150/fd/9"));
    writeFixtureFile(m_proc + QStringLiteral("/150/comm"), "nginx-worker\n");
    // 200 holds 2001 but its fd folder cannot be opened (another user's process): no owner, no guess
    // from its name. (A file in place of the folder, so the test holds as root too.)
    writeFixtureFile(m_proc + QStringLiteral("/200/fd"), "");
    QFile::setPermissions(m_proc + QStringLiteral("/200/fd"), {});
    writeFixtureFile(m_proc + QStringLiteral("/200/comm"), "sshd\n");
    // 300 has no comm to read: its id without a name.
    symlink(QStringLiteral("socket:[3001]"), m_proc + QStringLiteral("/300/fd/1"));
    // Not processes.
    symlink(QStringLiteral("socket:[3002]"), m_proc + QStringLiteral("/self/fd/1"));
    symlink(QStringLiteral("socket:[3002]"), m_proc + QStringLiteral("/12ab/fd/1"));

    setHostSystem(HostSystem::Linux);
    const auto collection = kav::test::await(collectHostNetworkConnections());
    QCOMPARE(rowsOf(collection.items), (QStringList{
                                           "tcp|127.0.0.1|8081|0.0.0.0|0|LISTENING|100|nginx",
                                           "tcp|192.168.1.5|50000|8.8.8.8|443|ESTABLISHED|100|nginx",
                                           "tcp|192.168.1.5|50001|8.8.8.8|443|TIME_WAIT|-|-",
                                           "tcp|10.0.0.7|8080|10.0.0.8|53248|ESTABLISHED|-|-",
                                           "udp|0.0.0.0|5353||0||300|-",
                                           "udp|::|546||0||-|-",
                                       }));
    QCOMPARE(collection.errors,
             QStringList{QStringLiteral("1 malformed line(s) skipped in %1/net/tcp").arg(m_proc)});
    QCOMPARE(collection.source, kProcNetSource);
}

void TestLinuxHostCollector::missingTables()
{
    // No IPv6 in the kernel: tcp6 and udp6 absent is no error.
    writeFixtureFile(m_proc + QStringLiteral("/net/tcp"), kTcpHeading);
    writeFixtureFile(m_proc + QStringLiteral("/net/udp"), kTcpHeading);
    auto collection = collectLinuxNetworkConnections(*m_host);
    QVERIFY(collection.items.isEmpty());
    QVERIFY(collection.errors.isEmpty());

    m_host->setProcRoot(m_root.path() + QStringLiteral("/nowhere"));
    collection = collectLinuxNetworkConnections(*m_host);
    QVERIFY(collection.items.isEmpty());
    QCOMPARE(collection.errors,
             QStringList{QStringLiteral("no socket table readable under %1/nowhere/net").arg(m_root.path())});
}

void TestLinuxHostCollector::profilesIni_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QList<FirefoxProfileEntry>>("entries");

    QTest::newRow("installer layout")
        << QByteArray(
               "[Install4F96D1932A9F858E]\nDefault=Profiles/ab.default-release\nLocked=1\n\n"
               "[Profile1]\nName=default\nIsRelative=1\nPath=Profiles/cd.default\n\n"
               "[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/ab.default-release\r\n"
               "Default=1\r\n\r\n[General]\nStartWithLastProfile=1\nVersion=2\n")
        << QList<FirefoxProfileEntry>{{"Profiles/cd.default", true}, {"Profiles/ab.default-release", true}};
    QTest::newRow("absolute, repeated, missing path")
        << QByteArray("; a comment\n[Profile0]\nIsRelative=0\nPath=/data/ff/work\n[Profile1]\nName=x\n"
                      "[Profile2]\nPath = /data/ff/work \nIsRelative=0\n[Profile3]\nPath=\n")
        << QList<FirefoxProfileEntry>{{"/data/ff/work", false}};
    QTest::newRow("not ini") << QByteArray("\x00\xff garbage = [", 15) << QList<FirefoxProfileEntry>{};
}

void TestLinuxHostCollector::profilesIni()
{
    QFETCH(QByteArray, ini);
    QFETCH(QList<FirefoxProfileEntry>, entries);
    QCOMPARE(parseFirefoxProfilesIni(ini), entries);
}

void TestLinuxHostCollector::browserProfiles()
{
    const QString config = m_home + QStringLiteral("/.config");
    writeFixtureFile(
        config + QStringLiteral("/google-chrome/Default/Extensions/abc/1.0_0/manifest.json"),
        R"({"name":"Tab Helper","version":"1.0","permissions":["tabs","cookies","<all_urls>"]})");
    writeFixtureFile(config + QStringLiteral("/google-chrome/System Profile/Extensions/sys/1/manifest.json"),
                     R"({"name":"Ignored"})");
    writeFixtureFile(
        config + QStringLiteral("/BraveSoftware/Brave-Browser/Profile 2/Extensions/def/2.0_0/manifest.json"),
        R"({"name":"Wallet","version":"2.0","permissions":["storage"]})");
    writeFixtureFile(config + QStringLiteral("/chromium/Default/Extensions/bad/1_0/manifest.json"), "{oops");

    const QString firefox = m_home + QStringLiteral("/.mozilla/firefox");
    const QString elsewhere = m_root.path() + QStringLiteral("/elsewhere/work");
    writeFixtureFile(firefox + QStringLiteral("/profiles.ini"),
                     "[Profile0]\nIsRelative=1\nPath=ab.default-release\n[Profile1]\nIsRelative=1\n"
                     "Path=cd.broken\n[Profile2]\nIsRelative=0\nPath=" +
                         QFile::encodeName(elsewhere) + "\n[Profile3]\nIsRelative=1\nPath=never.made\n");
    writeFixtureFile(firefox + QStringLiteral("/ab.default-release/extensions.json"),
                     R"({"addons":[{"id":"dbg@example","type":"extension","version":"3","active":true,
                         "defaultLocale":{"name":"Debugger"},
                         "userPermissions":{"permissions":["nativeMessaging"],"origins":["<all_urls>"]}}]})");
    writeFixtureFile(firefox + QStringLiteral("/cd.broken/extensions.json"), "{");
    writeFixtureFile(elsewhere + QStringLiteral("/extensions.json"),
                     R"({"addons":[{"id":"w@example","type":"extension","userDisabled":true}]})");
    // Not listed in profiles.ini: not a profile Firefox uses.
    writeFixtureFile(firefox + QStringLiteral("/orphan/extensions.json"),
                     R"({"addons":[{"id":"o@example","type":"extension"}]})");

    setHostSystem(HostSystem::Linux);
    const auto collection = collectHostBrowserExtensions();
    QStringList found;
    for (const BrowserExtension &extension : collection.items)
        found.append(QStringList{extension.browser, extension.name, wireString(extension.riskLevel),
                                 extension.profilePath.mid(m_root.path().size())}
                         .join(u'|'));
    QCOMPARE(found, (QStringList{"Chrome|Tab Helper|high|/home/alice/.config/google-chrome/Default",
                                 "Brave|Wallet|low|/home/alice/.config/BraveSoftware/Brave-Browser/Profile 2",
                                 "Firefox|Debugger|critical|/home/alice/.mozilla/firefox/ab.default-release",
                                 "Firefox|w@example|low|/elsewhere/work"}));
    QCOMPARE(collection.items.at(0).installPath,
             config + QStringLiteral("/google-chrome/Default/Extensions/abc/1.0_0"));
    QCOMPARE(collection.items.at(3).enabled, std::optional<bool>(false));
    QCOMPARE(collection.errors.size(), 2);
    QVERIFY(collection.errors.at(0).startsWith(QStringLiteral("Chromium/bad: unparseable manifest: ")));
    QVERIFY(collection.errors.at(1).startsWith(
        QStringLiteral("Firefox %1/cd.broken: unparseable extensions.json: ").arg(firefox)));
    QCOMPARE(collection.source,
             QStringLiteral("manifest scan of Chrome, Brave, Chromium profiles (local device); "
                            "extensions.json scan of 3 Firefox profile(s) (local device)"));
}

void TestLinuxHostCollector::noBrowsers()
{
    auto collection = collectLinuxBrowserExtensions(*m_host);
    QVERIFY(collection.items.isEmpty());
    QVERIFY(collection.errors.isEmpty());
    QCOMPARE(collection.source, QStringLiteral("no Chromium-family browser profiles found on this device; "
                                               "Firefox not installed (no profiles directory)"));

    // A Firefox folder without its profile list.
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.mozilla/firefox/ab.default")));
    collection = collectLinuxBrowserExtensions(*m_host);
    QVERIFY(collection.items.isEmpty());
    QCOMPARE(collection.errors.size(), 1);
    QVERIFY(collection.errors.at(0).startsWith(QStringLiteral("Firefox: cannot read profiles.ini: ")));
    QVERIFY(collection.source.endsWith(
        QStringLiteral("; Firefox installed but no profiles with extensions.json found")));
}

void TestLinuxHostCollector::systemSeam()
{
#ifdef Q_OS_LINUX
    QCOMPARE(hostSystem(), HostSystem::Linux);
#endif
    writeFixtureFile(m_proc + QStringLiteral("/net/tcp"), kTcpHeading);
    setHostSystem(HostSystem::Linux);
    QCOMPARE(kav::test::await(collectHostNetworkConnections()).source, kProcNetSource);
    QCOMPARE(collectHostBrowserExtensions().source,
             QStringLiteral("no Chromium-family browser profiles found on this device; "
                            "Firefox not installed (no profiles directory)"));

    // Forced to Windows: netstat and the profile variables, as on a Windows machine.
    setHostSystem(HostSystem::Windows);
    kav::test::FakeTools tools;
    tools.add(QStringLiteral("netstat"), "  TCP    10.0.0.2:5000   8.8.8.8:443   ESTABLISHED   42\r\n");
    tools.add(QStringLiteral("tasklist"), "\"app.exe\",\"42\"\r\n");
    const auto windows = kav::test::await(collectHostNetworkConnections());
    QCOMPARE(windows.source, kNetstatSource);
    QCOMPARE(rowsOf(windows.items), QStringList{"tcp|10.0.0.2|5000|8.8.8.8|443|ESTABLISHED|42|app.exe"});
    WindowsHost windowsHost;
    windowsHost.setVariable(QStringLiteral("LOCALAPPDATA"), std::nullopt);
    windowsHost.setVariable(QStringLiteral("APPDATA"), std::nullopt);
    WindowsHost::setInstance(&windowsHost);
    const auto extensions = collectHostBrowserExtensions();
    WindowsHost::setInstance(nullptr);
    QCOMPARE(extensions.errors.size(), 2);
    QVERIFY(extensions.errors.at(0).startsWith(QStringLiteral("LOCALAPPDATA environment variable not set")));
}

QTEST_GUILESS_MAIN(TestLinuxHostCollector)
#include "tst_linux_host_collector.moc"
