// The host collectors: extension risk, the browser profile readers over a small fixture drive, and the
// netstat/tasklist readers over recorded output.
#include "desktop_tools.h"

#include "services/desktop/desktop_host_collector.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::app;
using kav::test::FakeTools;
using kav::test::writeFixtureFile;

class TestDesktopHostCollector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void extensionRisk_data();
    void extensionRisk();
    void chromiumProfiles();
    void firefoxProfiles();
    void missingVariables();
    void summary();
    void extensionsFoundTitle_data();
    void extensionsFoundTitle();

    void addressSplit_data();
    void addressSplit();
    void publicAddresses_data();
    void publicAddresses();
    void netstatRows();
    void toolFailures();

private:
    QTemporaryDir m_drive;
    std::unique_ptr<WindowsHost> m_host;
    QString m_local; // the fixture's C:\Users\alice\AppData\Local
};

void TestDesktopHostCollector::init()
{
    QVERIFY(m_drive.isValid());
    m_host = std::make_unique<WindowsHost>();
    m_host->setDriveRoot(m_drive.path());
    m_host->setVariable(QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\Users\\alice\\AppData\\Local"));
    m_host->setVariable(QStringLiteral("APPDATA"), QStringLiteral("C:\\Users\\alice\\AppData\\Roaming"));
    m_local = m_drive.path() + QStringLiteral("/C/Users/alice/AppData/Local");
    WindowsHost::setInstance(m_host.get());
}

void TestDesktopHostCollector::cleanup()
{
    WindowsHost::setInstance(nullptr);
    QDir(m_drive.path()).removeRecursively();
    QDir().mkpath(m_drive.path());
}

void TestDesktopHostCollector::extensionRisk_data()
{
    QTest::addColumn<QStringList>("permissions");
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QStringList>("reasons");

    const QString allSites = QStringLiteral("Can read and change data on all websites");
    QTest::newRow("tabs and <all_urls>") << QStringList{"tabs", "<all_urls>"} << QStringList{"<all_urls>"}
                                         << "medium" << QStringList{allSites, "Can access browser tabs"};
    QTest::newRow("nativeMessaging on all https sites")
        << QStringList{"nativeMessaging"} << QStringList{"https://*/*"} << "critical"
        << QStringList{allSites, "Can communicate with native applications outside the browser"};
    QTest::newRow("storage only") << QStringList{"storage"} << QStringList{} << "low"
                                  << QStringList{"No high-impact permissions requested"};
    QTest::newRow("debugger without host access") << QStringList{"debugger"} << QStringList{} << "low"
                                                  << QStringList{"Can attach the debugger to browser tabs"};
    QTest::newRow("cookies on all sites") << QStringList{"COOKIES"} << QStringList{"*://*/*"} << "high"
                                          << QStringList{allSites, "Can read browser cookies"};
    QTest::newRow("blocking requests on all sites")
        << QStringList{"webRequestBlocking"} << QStringList{"http://*/*"} << "medium"
        << QStringList{allSites, "Can intercept network requests"};
    QTest::newRow("clipboard alone") << QStringList{"clipboardRead"} << QStringList{"https://example.com/*"}
                                     << "medium" << QStringList{"Can read the clipboard"};
}

void TestDesktopHostCollector::extensionRisk()
{
    QFETCH(QStringList, permissions);
    QFETCH(QStringList, hosts);
    QFETCH(QString, level);
    QFETCH(QStringList, reasons);
    QCOMPARE(assessExtensionRisk(permissions, hosts),
             (ExtensionRisk{severityLevelFromString(level), reasons}));
}

void TestDesktopHostCollector::chromiumProfiles()
{
    const QString chrome = m_local + QStringLiteral("/Google/Chrome/User Data");
    // Two versions: plain character order picks 1.9_0 over 1.10_0.
    const QString ext = chrome + QStringLiteral("/Default/Extensions/abcdef");
    writeFixtureFile(ext + QStringLiteral("/1.10_0/manifest.json"), R"({"name":"Newer","version":"1.10"})");
    writeFixtureFile(ext + QStringLiteral("/1.9_0/manifest.json"),
                     R"({"name":"__MSG_appName__","default_locale":"de_DE","version":"1.9",
                  "permissions":["tabs","<all_urls>",7]})");
    writeFixtureFile(ext + QStringLiteral("/1.9_0/_locales/de/messages.json"),
                     R"({"APPNAME":{"message":"Blocker"}})");
    // No "name": listed under its id. Unparseable manifests are reported and skipped.
    writeFixtureFile(chrome + QStringLiteral("/Profile 1/Extensions/noname/2.0_0/manifest.json"),
                     R"({"version":"2.0"})");
    writeFixtureFile(chrome + QStringLiteral("/Profile 1/Extensions/broken/1_0/manifest.json"), "{not json");
    // Ignored: the Temp folder, a Guest Profile, an extension without any manifest.
    writeFixtureFile(chrome + QStringLiteral("/Default/Extensions/Temp/1/manifest.json"),
                     R"({"name":"Temp"})");
    writeFixtureFile(chrome + QStringLiteral("/Guest Profile/Extensions/guest/1/manifest.json"),
                     R"({"name":"Guest"})");
    QDir().mkpath(chrome + QStringLiteral("/Default/Extensions/empty/1.0_0"));
    QDir().mkpath(m_local + QStringLiteral("/Microsoft/Edge/User Data")); // found, no profiles

    const auto collection = collectBrowserExtensions(*m_host);
    QCOMPARE(collection.items.size(), 2);
    const BrowserExtension &first = collection.items.at(0);
    QCOMPARE(first.browser, QStringLiteral("Chrome"));
    QCOMPARE(first.name, QStringLiteral("Blocker"));
    QCOMPARE(first.version, QStringLiteral("1.9"));
    QCOMPARE(first.permissions, (QStringList{"tabs", "<all_urls>"}));
    QCOMPARE(first.hostPermissions, QStringList{"<all_urls>"});
    QCOMPARE(first.riskLevel, SeverityLevel::medium);
    QVERIFY(first.installPath.endsWith(QStringLiteral("abcdef/1.9_0")));
    QCOMPARE(collection.items.at(1).name, QStringLiteral("noname"));
    QCOMPARE(collection.errors.size(), 1);
    QVERIFY(collection.errors.at(0).startsWith(QStringLiteral("Chrome/broken: unparseable manifest: ")));
    QCOMPARE(collection.source,
             QStringLiteral("manifest scan of Chrome, Edge profiles (local device); Firefox not "
                            "installed (no profiles directory)"));
}

void TestDesktopHostCollector::firefoxProfiles()
{
    const QString profiles =
        m_drive.path() + QStringLiteral("/C/Users/alice/AppData/Roaming/Mozilla/Firefox/Profiles");
    writeFixtureFile(profiles + QStringLiteral("/x1.default/extensions.json"), R"({"addons":[
        {"id":"ublock@example","type":"extension","version":"1.5","userDisabled":true,
         "defaultLocale":{"name":"uBlock","creator":"someone"},
         "userPermissions":{"permissions":["nativeMessaging","storage"],"origins":["<all_urls>"]}},
        {"id":"dark@themes","type":"theme","defaultLocale":{"name":"Dark"}},
        {"id":"plain@example","type":"extension","active":true}
    ]})");
    writeFixtureFile(profiles + QStringLiteral("/x2.broken/extensions.json"), "[]");
    QDir().mkpath(profiles + QStringLiteral("/x3.empty"));

    const auto collection = collectFirefoxExtensions(
        QStringLiteral("C:\\Users\\alice\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles"), *m_host);
    QCOMPARE(collection.items.size(), 2);
    const BrowserExtension &ublock = collection.items.at(0);
    QCOMPARE(ublock.name, QStringLiteral("uBlock"));
    QCOMPARE(ublock.author, QStringLiteral("someone"));
    QCOMPARE(ublock.riskLevel, SeverityLevel::critical);
    QCOMPARE(ublock.enabled, std::optional<bool>(false));
    QCOMPARE(collection.items.at(1).name, QStringLiteral("plain@example"));
    QCOMPARE(collection.items.at(1).enabled, std::optional<bool>(true));
    QCOMPARE(collection.errors.size(), 1);
    QVERIFY(collection.errors.at(0).contains(QStringLiteral("x2.broken: unparseable extensions.json: ")));
    QCOMPARE(collection.source,
             QStringLiteral("extensions.json scan of 2 Firefox profile(s) (local device)"));
}

void TestDesktopHostCollector::missingVariables()
{
    m_host->setVariable(QStringLiteral("LOCALAPPDATA"), std::nullopt);
    m_host->setVariable(QStringLiteral("APPDATA"), QStringLiteral(""));
    const auto collection = collectBrowserExtensions(*m_host);
    QVERIFY(collection.items.isEmpty());
    QCOMPARE(collection.errors,
             (QStringList{"LOCALAPPDATA environment variable not set; Chromium-family profiles unreachable",
                          "APPDATA environment variable not set; Firefox profiles unreachable"}));
    QCOMPARE(
        collection.source,
        QStringLiteral("no Chromium-family browser profiles found on this device; Firefox scan skipped"));
}

void TestDesktopHostCollector::summary()
{
    HostCollection<BrowserExtension> collection;
    for (const SeverityLevel level : {SeverityLevel::low, SeverityLevel::critical, SeverityLevel::medium})
        collection.items.append(BrowserExtension{.browser = QStringLiteral("Chrome"), .riskLevel = level});
    collection.items.append(
        BrowserExtension{.browser = QStringLiteral("Firefox"), .riskLevel = SeverityLevel::high});
    collection.items.append(BrowserExtension{});
    const ExtensionSummary summary = summarizeExtensions(collection, QDateTime::currentDateTime());
    QCOMPARE(summary.total, 5);
    QCOMPARE(summary.highRisk, 2);
    QCOMPARE(summary.byBrowser,
             (QList<std::pair<QString, int>>{{"Chrome", 3}, {"Firefox", 1}, {"Unknown", 1}}));
}

void TestDesktopHostCollector::extensionsFoundTitle_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("title");
    QTest::newRow("none") << 0 << "0 Extensions Found";
    QTest::newRow("one") << 1 << "1 Extension Found";
    QTest::newRow("two") << 2 << "2 Extensions Found";
}

void TestDesktopHostCollector::extensionsFoundTitle()
{
    QFETCH(int, total);
    QFETCH(QString, title);
    QCOMPARE(kav::app::extensionsFoundTitle(total), title);
}

void TestDesktopHostCollector::addressSplit_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("ipv4") << "192.168.1.5:443"
                          << "192.168.1.5" << 443;
    QTest::newRow("ipv6 loopback") << "[::1]:8080"
                                   << "::1" << 8080;
    QTest::newRow("scoped ipv6") << "[fe80::1%12]:5353"
                                 << "fe80::1%12" << 5353;
    QTest::newRow("udp remote") << "*:*"
                                << "*" << 0;
    QTest::newRow("no port") << "  [::]"
                             << "::" << 0;
    QTest::newRow("leading colon") << ":80"
                                   << ":80" << 0;
}

void TestDesktopHostCollector::addressSplit()
{
    QFETCH(QString, column);
    QFETCH(QString, address);
    QFETCH(int, port);
    QCOMPARE(splitAddressPort(column), std::make_pair(address, port));
}

void TestDesktopHostCollector::publicAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("isPublic");
    for (const char *address : {"",
                                "*",
                                "0.0.0.0",
                                "::",
                                "10.1.2.3",
                                "172.16.0.1",
                                "172.20.0.1",
                                "172.31.255.255",
                                "192.168.0.9",
                                "100.64.0.1",
                                "100.100.0.1",
                                "127.0.0.1",
                                "169.254.1.1",
                                "224.0.0.251",
                                "::1",
                                "fe80::1",
                                "fd00::1",
                                "fc12::3",
                                "ff02::fb",
                                "not-an-ip",
                                "10.1",
                                "1.2.3.256"})
        QTest::newRow(address) << QString::fromLatin1(address) << false;
    for (const char *address : {"172.32.0.1", "172.15.0.1", "100.128.0.1", "100.63.0.1", "8.8.8.8",
                                "255.255.255.255", "2606:4700::1111"})
        QTest::newRow(address) << QString::fromLatin1(address) << true;
}

void TestDesktopHostCollector::publicAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, isPublic);
    QCOMPARE(isPublicRoutableIp(address), isPublic);
}

void TestDesktopHostCollector::netstatRows()
{
    FakeTools tools;
    tools.add(QStringLiteral("netstat"), kav::test::recordedToolOutput(QStringLiteral("netstat_ano.txt")));
    tools.add(QStringLiteral("tasklist"), kav::test::recordedToolOutput(QStringLiteral("tasklist_csv.txt")));
    const auto collection = kav::test::await(collectWindowsNetworkConnections());
    QStringList rows;
    for (const HostNetworkConnection &connection : collection.items)
        rows.append(kav::test::connectionRow(connection));
    QCOMPARE(rows, (QStringList{
                       "tcp|0.0.0.0|135|0.0.0.0|0|LISTENING|1104|svchost.exe",
                       "tcp|192.168.1.20|50512|140.82.112.4|443|ESTABLISHED|6120|chrome.exe",
                       "tcp|192.168.1.20|50530|93.184.216.34|443|CLOSE_WAIT|6120|chrome.exe",
                       "tcp|192.168.1.20|50611|10.1.2.3|445|ESTABLISHED|4|System",
                       "tcp|::|135|::|0|LISTENING|1104|svchost.exe",
                       "tcp|2001:db8::5|50700|2606:4700::6810:84e5|443|ESTABLISHED|7788|firefox.exe",
                       "udp|0.0.0.0|500||0||4492|svchost.exe",
                       "udp|fe80::1%12|5353||0||2280|-",
                   }));
    QVERIFY(collection.errors.isEmpty());
    QCOMPARE(tools.invocations(QStringLiteral("tasklist")), (QList<QStringList>{{"/FO", "CSV", "/NH"}}));

    // A PID column that is no number leaves the process out.
    const auto odd =
        parseNetstat(QStringLiteral("  TCP 1.2.3.4:1 5.6.7.8:2 SYN_SENT n/a\n"), {{4, "System"}});
    QCOMPARE(odd.size(), 1);
    QVERIFY(!odd.at(0).processId && !odd.at(0).processName);
}

void TestDesktopHostCollector::toolFailures()
{
    {
        FakeTools tools;
        tools.add(QStringLiteral("netstat"), "", 1, "  access denied \n");
        const auto collection = kav::test::await(collectWindowsNetworkConnections());
        QCOMPARE(collection.errors, QStringList{"netstat exited 1: access denied"});
        QVERIFY(tools.invocations(QStringLiteral("tasklist")).isEmpty());
    }
    {
        FakeTools tools;
        tools.add(QStringLiteral("netstat"),
                  "\r\nActive Connections\r\n\r\n  Proto  Local Address  Foreign Address  State  PID\r\n");
        tools.add(QStringLiteral("tasklist"), "", 5);
        const auto collection = kav::test::await(collectWindowsNetworkConnections());
        QVERIFY(collection.items.isEmpty());
        QCOMPARE(collection.errors, (QStringList{"tasklist exited 5; process names unavailable",
                                                 "netstat output contained no parseable connection rows"}));
        QCOMPARE(collection.source, kNetstatSource);
    }
}

QTEST_GUILESS_MAIN(TestDesktopHostCollector)
#include "tst_desktop_host_collector.moc"
