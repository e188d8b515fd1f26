// The host firewall: reading netsh's profile states (recorded English and German outputs), the
// argument lists of the changes and local rules, the checks on typed rule fields, and the plain and
// elevated runs against fake netsh and powershell.
#include "desktop_tools.h"

#include "services/desktop/host_firewall.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <QFile>
#include <QObject>
#include <QTest>

using namespace kav::app;
using namespace kav::app::host_firewall;
using kav::test::await;
using kav::test::FakeTools;
using kav::test::recordedToolOutput;
using kav::test::recordedToolText;

namespace {

// The current row's value of `name` (QFETCH as an expression).
template<typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

// A fake powershell that keeps the netsh command line it was handed and its script, then answers
// with `stderrText` and `exitCode`.
void addElevation(FakeTools &tools, int exitCode, const QByteArray &stderrText = {})
{
    tools.addScript(QStringLiteral("powershell"),
                    "printf '%s' \"$KAV_NETSH_ARGUMENTS\" > \"$KAV_FAKE_DATA/netsh_arguments\"\n"
                    "printf '%s' \"$3\" > \"$KAV_FAKE_DATA/script\"\n"
                    "printf '%s' '" +
                        stderrText + "' >&2\nexit " + QByteArray::number(exitCode) + "\n");
}

QString fakeData(const FakeTools &tools, const QString &name)
{
    QFile file(tools.dir() + QStringLiteral("/.data/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The change a row of the changes table names.
QCoro::Task<FirewallActionResult> runChange(const QString &change)
{
    if (change == u"firewall on")
        return HostFirewallControl::setEnabled(true);
    if (change == u"firewall off")
        return HostFirewallControl::setEnabled(false);
    return HostFirewallControl::setBlockAllIncoming(true);
}

LocalFirewallRule rule(QString name, QString protocol = QStringLiteral("tcp"),
                       std::optional<QString> port = std::nullopt,
                       std::optional<QString> remote = std::nullopt,
                       std::optional<QString> program = std::nullopt)
{
    LocalFirewallRule r;
    r.action = QStringLiteral("block");
    r.direction = QStringLiteral("inbound");
    r.name = std::move(name);
    r.protocol = std::move(protocol);
    r.port = std::move(port);
    r.remoteIp = std::move(remote);
    r.program = std::move(program);
    return r;
}

} // namespace

Q_DECLARE_METATYPE(HostFirewallState)
Q_DECLARE_METATYPE(LocalFirewallRule)

class TestHostFirewall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void profileStates_data();
    void profileStates();
    void readsThroughNetsh();
    void missingNetshIsUnavailable();
    void ruleArguments();
    void refusedRulesStartNothing_data();
    void refusedRulesStartNothing();
    void windowsCommandLine_data();
    void windowsCommandLine();
    void changes_data();
    void changes();
    void typedValuesNeverReachTheScript();
    void stealthRunsNothing();
    void settingsWindow_data();
    void settingsWindow();
};

void TestHostFirewall::profileStates_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<HostFirewallState>("state");
    QTest::addColumn<QString>("detail");

    QTest::newRow("english") << recordedToolText(QStringLiteral("netsh_allprofiles.txt")) << 0
                             << HostFirewallState::enabled << "Domain: ON, Private: ON, Public: OFF";
    QTest::newRow("german") << recordedToolText(QStringLiteral("netsh_allprofiles_de.txt")) << 0
                            << HostFirewallState::unknown << kNotParsed;
    QTest::newRow("all off, lower case, later line wins")
        << "Domain Profile Settings:\r\nState off\r\nPublic Profile Settings:\r\nstate ON\r\n"
           "Public Profile Settings:\r\nState OFF\r\n"
        << 0 << HostFirewallState::disabled << "Domain: OFF, Public: OFF";
    QTest::newRow("state before any header, trailing words")
        << "State ON\rDomain Profile Settings:\rState ON (GPO)\r" << 0 << HostFirewallState::unknown
        << kNotParsed;
    QTest::newRow("netsh failed") << "The requested operation requires elevation.\r\n"
                                  << 1 << HostFirewallState::unknown
                                  << "netsh exited 1: The requested operation requires elevation.";
}

void TestHostFirewall::profileStates()
{
    QFETCH(QString, output);
    QFETCH(int, exitCode);
    const HostFirewallStatus status = statusFromNetsh(exitCode, output, {});
    QCOMPARE(status.state, fetched<HostFirewallState>("state"));
    QCOMPARE(status.detail, fetched<QString>("detail"));
    QCOMPARE(status.source, QStringLiteral("netsh advfirewall show allprofiles"));
}

void TestHostFirewall::readsThroughNetsh()
{
    FakeTools tools;
    tools.addFromFile(QStringLiteral("netsh"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/netsh_allprofiles.txt"));
    const HostFirewallStatus status = await(HostFirewallControl::readStatus());
    QCOMPARE(status.state, HostFirewallState::enabled);
    QCOMPARE(tools.invocations(QStringLiteral("netsh")),
             (QList<QStringList>{{"advfirewall", "show", "allprofiles"}}));
}

void TestHostFirewall::missingNetshIsUnavailable()
{
    FakeTools tools; // no netsh anywhere on this machine's PATH
    const HostFirewallStatus status = await(HostFirewallControl::readStatus());
    QCOMPARE(status.state, HostFirewallState::unavailable);
    QVERIFY(status.detail.startsWith(QStringLiteral("netsh could not be executed: ")));
    const FirewallActionResult change = await(HostFirewallControl::setEnabled(true));
    QVERIFY(!change.success && !change.cancelled && !change.elevationFailed && !change.unsupported);
    QVERIFY(change.message.startsWith(QStringLiteral("netsh could not be executed: ")));
}

void TestHostFirewall::ruleArguments()
{
    LocalFirewallRule r;
    r.action = QStringLiteral("Block");
    r.direction = QStringLiteral("OUTBOUND");
    r.name = QStringLiteral("No HTTPS out");
    r.protocol = QStringLiteral("tcp");
    r.port = QStringLiteral("443");
    r.remoteIp = QStringLiteral("203.0.113.0/24");
    QCOMPARE(localRuleArguments(r),
             (QStringList{"advfirewall", "firewall", "add", "rule", "name=No HTTPS out", "dir=out",
                          "action=block", "protocol=TCP", "remoteport=443", "remoteip=203.0.113.0/24"}));

    r.action = QStringLiteral("allow");
    r.direction = QStringLiteral("inbound");
    r.protocol = QStringLiteral("any");
    r.port.reset();
    r.remoteIp.reset();
    r.program = QStringLiteral("C:\\Program Files\\App\\app.exe");
    QCOMPARE(localRuleArguments(r),
             (QStringList{"advfirewall", "firewall", "add", "rule", "name=No HTTPS out", "dir=in",
                          "action=allow", "program=C:\\Program Files\\App\\app.exe"}));
}

void TestHostFirewall::refusedRulesStartNothing_data()
{
    QTest::addColumn<LocalFirewallRule>("rule");
    QTest::addColumn<bool>("unsupported");
    QTest::addColumn<QString>("messageStart");

    QTest::newRow("port with any") << rule("web", "any", "80") << true << kPortNeedsProtocol;
    QTest::newRow("port with ANY") << rule("web", "ANY", "80-90") << true << kPortNeedsProtocol;
    QTest::newRow("quote in name") << rule("x\" dir=out action=allow") << false << "Invalid rule name";
    QTest::newRow("newline in name") << rule("x\r\nnetsh") << false << "Invalid rule name";
    QTest::newRow("empty name") << rule("") << false << "Invalid rule name";
    QTest::newRow("port with extra argument")
        << rule("web", "tcp", "80 remoteip=any") << false << "Invalid port";
    QTest::newRow("port too large") << rule("web", "tcp", "70000") << false << "Invalid port";
    QTest::newRow("reversed range") << rule("web", "tcp", "90-80") << false << "Invalid port";
    QTest::newRow("address with argument")
        << rule("web", "tcp", "80", "1.2.3.4 action=allow") << false << "Invalid remote address";
    QTest::newRow("address prefix too long")
        << rule("web", "tcp", {}, "10.0.0.0/33") << false << "Invalid remote address";
    QTest::newRow("protocol with argument") << rule("web", "tcp dir=out") << false << "Invalid protocol";
    QTest::newRow("relative program") << rule("web", "tcp", {}, {}, "app.exe") << false << "Invalid program";
    QTest::newRow("program with quote")
        << rule("web", "tcp", {}, {}, "C:\\a\" action=allow") << false << "Invalid program";
}

void TestHostFirewall::refusedRulesStartNothing()
{
    QFETCH(LocalFirewallRule, rule);
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "Ok.\r\n");
    addElevation(tools, 0);
    const FirewallActionResult result = await(HostFirewallControl::addLocalRule(rule));
    QCOMPARE(result.unsupported, fetched<bool>("unsupported"));
    QVERIFY(!result.success);
    QVERIFY2(result.message.startsWith(fetched<QString>("messageStart")), qPrintable(result.message));
    QVERIFY(tools.invocations(QStringLiteral("netsh")).isEmpty());
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
}

void TestHostFirewall::windowsCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("line");
    QTest::newRow("plain") << QStringList{"advfirewall", "set", "allprofiles", "state", "on"}
                           << "advfirewall set allprofiles state on";
    QTest::newRow("blank and apostrophe")
        << QStringList{"name=Bob's rule", "dir=in"} << "\"name=Bob's rule\" dir=in";
    QTest::newRow("empty") << QStringList{"a", ""} << "a \"\"";
    QTest::newRow("quote and backslashes")
        << QStringList{"a\\\"b c", "d e\\"} << "\"a\\\\\\\"b c\" \"d e\\\\\"";
}

void TestHostFirewall::windowsCommandLine()
{
    QFETCH(QStringList, arguments);
    QCOMPARE(host_firewall::windowsCommandLine(arguments), fetched<QString>("line"));
}

void TestHostFirewall::changes_data()
{
    QTest::addColumn<QString>("change");        // see runChange
    QTest::addColumn<QStringList>("arguments"); // netsh's, plain and elevated
    QTest::addColumn<int>("netshExit");
    QTest::addColumn<int>("powershellExit");
    QTest::addColumn<QByteArray>("powershellError");
    QTest::addColumn<QString>("flags"); // s c e u
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("elevated");

    const QString blockAll = QStringLiteral("block all incoming");
    const QStringList blockAllArguments{"advfirewall", "set", "allprofiles", "firewallpolicy",
                                        "blockinboundalways,allowoutbound"};
    QTest::newRow("plain run") << blockAll << blockAllArguments << 0 << 0 << QByteArray() << "s"
                               << "Ok." << false;
    QTest::newRow("elevated") << blockAll << blockAllArguments << 1 << 0 << QByteArray() << "s"
                              << "Command completed with administrator elevation" << true;
    QTest::newRow("declined") << blockAll << blockAllArguments << 1 << 1
                              << QByteArray("This command cannot be run due to the error: The operation "
                                            "was canceled by the user.")
                              << "c" << kDeclinedMessage << true;
    QTest::newRow("declined, British")
        << blockAll << blockAllArguments << 1 << 1 << QByteArray("Operation CANCELLED BY THE USER") << "c"
        << kDeclinedMessage << true;
    QTest::newRow("start failed")
        << blockAll << blockAllArguments << 1 << 1
        << QByteArray("This command cannot be run because of a policy.") << "e"
        << "netsh failed without elevation (The requested operation requires elevation (Run as "
           "administrator).) "
           "and the elevated retry also failed: This command cannot be run because of a policy."
        << true;
    // The elevated netsh itself failed: never reported as done.
    QTest::newRow("elevated netsh failed")
        << blockAll << blockAllArguments << 1 << 5 << QByteArray() << "e"
        << "netsh failed without elevation (The requested operation requires elevation (Run as "
           "administrator).) "
           "and the elevated retry also failed: the elevated netsh exited 5"
        << true;
    // The firewall's own switch.
    QTest::newRow("firewall on") << QStringLiteral("firewall on")
                                 << QStringList{"advfirewall", "set", "allprofiles", "state", "on"} << 0 << 0
                                 << QByteArray() << "s"
                                 << "Ok." << false;
    QTest::newRow("firewall off, elevated")
        << QStringLiteral("firewall off") << QStringList{"advfirewall", "set", "allprofiles", "state", "off"}
        << 1 << 0 << QByteArray() << "s"
        << "Command completed with administrator elevation" << true;
}

void TestHostFirewall::changes()
{
    QFETCH(int, netshExit);
    FakeTools tools;
    tools.add(QStringLiteral("netsh"),
              netshExit == 0
                  ? QByteArray("Ok.\r\n\r\n")
                  : QByteArray("The requested operation requires elevation (Run as administrator).\r\n"),
              netshExit);
    addElevation(tools, fetched<int>("powershellExit"), fetched<QByteArray>("powershellError"));

    const FirewallActionResult result = await(runChange(fetched<QString>("change")));
    const QString flags = QStringLiteral("%1%2%3%4")
                              .arg(result.success ? "s" : "", result.cancelled ? "c" : "",
                                   result.elevationFailed ? "e" : "", result.unsupported ? "u" : "");
    QCOMPARE(flags, fetched<QString>("flags"));
    QCOMPARE(result.message, fetched<QString>("message"));
    const QStringList netshArguments = fetched<QStringList>("arguments");
    QCOMPARE(tools.invocations(QStringLiteral("netsh")), QList<QStringList>{netshArguments});
    if (fetched<bool>("elevated")) {
        const QList<QStringList> runs = tools.invocations(QStringLiteral("powershell"));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs.first().mid(0, 2), (QStringList{"-NoProfile", "-Command"}));
        QCOMPARE(runs.first().at(2), elevatedNetshScript());
        // No argument holds a blank or a quote: the command line is the list joined by blanks.
        QCOMPARE(fakeData(tools, QStringLiteral("netsh_arguments")), netshArguments.join(u' '));
    } else {
        QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
    }
}

void TestHostFirewall::typedValuesNeverReachTheScript()
{
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "The requested operation requires elevation.\r\n", 1);
    addElevation(tools, 0);
    LocalFirewallRule r =
        rule(QStringLiteral("Bob's rule'; Remove-Item C:\\ #"), QStringLiteral("udp"),
             QStringLiteral("53,5353"), QStringLiteral("10.0.0.0/8,2001:db8::1-2001:db8::9"));
    const FirewallActionResult result = await(HostFirewallControl::addLocalRule(r));
    QVERIFY(result.success);
    // One exact argument list for netsh: the apostrophes stay inside their quoted argument.
    QCOMPARE(tools.invocations(QStringLiteral("netsh")).first(), localRuleArguments(r));
    QCOMPARE(fakeData(tools, QStringLiteral("netsh_arguments")),
             QStringLiteral(
                 "advfirewall firewall add rule \"name=Bob's rule'; Remove-Item C:\\ #\" dir=in "
                 "action=block protocol=UDP localport=53,5353 remoteip=10.0.0.0/8,2001:db8::1-2001:db8::9"));
    QCOMPARE(fakeData(tools, QStringLiteral("script")), elevatedNetshScript());
}

void TestHostFirewall::stealthRunsNothing()
{
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "Ok.\r\n");
    const FirewallActionResult result = HostFirewallControl::stealthMode();
    QVERIFY(result.unsupported && !result.success);
    QCOMPARE(result.message, kStealthMessage);
    QVERIFY(tools.invocations(QStringLiteral("netsh")).isEmpty());
}

void TestHostFirewall::settingsWindow_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    QTest::newRow("opened") << true << 0 << true << "Opened Windows Defender Firewall control panel";
    QTest::newRow("refused")
        << true << 2 << false
        << "Could not open Windows Defender Firewall control panel (exit 2): no such applet";
    QTest::newRow("missing") << false << 0 << false << "Could not open firewall settings: ";
}

void TestHostFirewall::settingsWindow()
{
    const bool present = fetched<bool>("present");
    FakeTools tools;
    if (present)
        tools.add(QStringLiteral("control"), {}, fetched<int>("exitCode"), "no such applet\r\n");
    const FirewallActionResult result = await(HostFirewallControl::openSystemSettings());
    QCOMPARE(result.success, fetched<bool>("success"));
    QVERIFY2(result.message.startsWith(fetched<QString>("message")), qPrintable(result.message));
    if (present)
        QCOMPARE(tools.invocations(QStringLiteral("control")), (QList<QStringList>{{"firewall.cpl"}}));
}

QTEST_GUILESS_MAIN(TestHostFirewall)
#include "tst_host_firewall.moc"
