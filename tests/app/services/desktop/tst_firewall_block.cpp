// The malicious-address block rule set: which feed entries may be blocked, the batch that installs
// them, and apply, removal and query against fake powershell and netsh, with the stored intent.
#include "desktop_tools.h"

#include "core/preference_store.h"
#include "providers/host_firewall_provider.h"
#include "services/desktop/desktop_firewall_enforcer.h"
#include "support/await.h"
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <memory>

using namespace kav::app;
using namespace kav::app::firewall_block;
using kav::test::await;
using kav::test::FakeTools;

namespace {

template<typename T> T fetched(const char *name)
{
    return *static_cast<T *>(QTest::qData(name, qMetaTypeId<T>()));
}

// A fake powershell that copies the batch it was handed (and notes its folder's mode), then exits
// with `exitCode` and `stderrText`.
void addElevation(FakeTools &tools, int exitCode, const QByteArray &stderrText = {})
{
    tools.addScript(QStringLiteral("powershell"),
                    "printf '%s' \"$KAV_FW_BATCH\" > \"$KAV_FAKE_DATA/batch_path\"\n"
                    "cp -- \"$KAV_FW_BATCH\" \"$KAV_FAKE_DATA/batch\"\n"
                    "stat -c %a \"$(dirname \"$KAV_FW_BATCH\")\" > \"$KAV_FAKE_DATA/folder_mode\"\n"
                    "printf '%s' '" +
                        stderrText + "' >&2\nexit " + QByteArray::number(exitCode) + "\n");
}

void addRuleQuery(FakeTools &tools, bool present)
{
    tools.addFromFile(QStringLiteral("netsh"), kav::test::desktopDataDir() + QStringLiteral("/tools/") +
                                                   (present ? QStringLiteral("netsh_show_rule.txt")
                                                            : QStringLiteral("netsh_show_rule_none.txt")));
}

QString fakeData(const FakeTools &tools, const QString &name)
{
    QFile file(tools.dir() + QStringLiteral("/.data/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList addresses(int count, int offset = 0)
{
    QStringList list;
    for (int i = offset; i < offset + count; ++i)
        list.append(QStringLiteral("198.51.%1.%2").arg(i / 250).arg(i % 250 + 1));
    return list;
}

} // namespace

Q_DECLARE_METATYPE(AddressFamily)
Q_DECLARE_METATYPE(FirewallEnforcementState)

class TestFirewallBlock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void classify_data();
    void classify();
    void partitionKeepsOrderAndCap();
    void batchGroupsBothDirections();
    void declinedPrompt();
    void appliedReason_data();
    void appliedReason();

    void apply_data();
    void apply();
    void emptyFeedsRunNothing_data();
    void emptyFeedsRunNothing();
    void removal();
    void query_data();
    void query();
    void providerFrame();
    void unavailableWithoutTheTools_data();
    void unavailableWithoutTheTools();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
    QByteArray m_savedTmp;
};

void TestFirewallBlock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
    PreferenceStore::setInstance(m_store.get());
    m_savedTmp = qgetenv("TMPDIR");
    QDir().mkpath(m_dir->filePath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(m_dir->filePath(QStringLiteral("tmp"))));
}

void TestFirewallBlock::cleanup()
{
    qputenv("TMPDIR", m_savedTmp);
    PreferenceStore::setInstance(nullptr);
    m_store.reset();
    m_dir.reset();
}

void TestFirewallBlock::classify_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<AddressFamily>("family");
    const auto v4 = AddressFamily::ipv4, v6 = AddressFamily::ipv6, no = AddressFamily::invalid;
    QTest::newRow("address") << " 192.168.1.5 " << v4;
    QTest::newRow("block") << "10.0.0.0/8" << v4;
    QTest::newRow("v6 block") << "2001:db8::/32" << v6;
    QTest::newRow("v6 address") << "2a00:1450:4001:80b::200e" << v6;
    QTest::newRow("unspecified") << "0.0.0.0" << no;
    QTest::newRow("unspecified block") << "0.0.0.0/0" << no;
    QTest::newRow("whole v4 space") << "8.8.8.8/0" << no;
    QTest::newRow("whole v6 space") << "2001:db8::/0" << no;
    QTest::newRow("v6 unspecified") << "::" << no;
    QTest::newRow("prefix too long") << "1.2.3.4/33" << no;
    QTest::newRow("v6 prefix too long") << "2001:db8::/129" << no;
    QTest::newRow("signed prefix") << "1.2.3.4/+8" << no;
    QTest::newRow("prefix with argument") << "1.2.3.4/8 dir=in" << no;
    QTest::newRow("short form") << "127.1" << no;
    QTest::newRow("loopback") << "127.0.0.2" << no;
    QTest::newRow("v6 loopback") << "::1" << no;
    QTest::newRow("link-local") << "169.254.10.1" << no;
    QTest::newRow("v6 link-local") << "fe80::1" << no;
    QTest::newRow("multicast") << "239.1.1.1" << no;
    QTest::newRow("v6 multicast") << "ff02::1" << no;
    QTest::newRow("scoped") << "2001:db8::1%eth0" << no;
    QTest::newRow("domain") << "evil.example" << no;
    QTest::newRow("batch injection") << "1.2.3.4&calc" << no;
    QTest::newRow("empty") << "   " << no;
    // A line break or blank inside an entry would reach the batch file as a line of its own.
    QTest::newRow("line break before prefix") << "8.8.8.8\n/24" << no;
    QTest::newRow("v6 line break before prefix") << "2001:db8::1\n/64" << no;
    QTest::newRow("line break after prefix") << "8.8.8.8/24\nnetsh" << no;
    QTest::newRow("line break inside") << "8.8.\n8.8" << no;
    QTest::newRow("carriage return before prefix") << "8.8.8.8\r/24" << no;
    QTest::newRow("tab before prefix") << "8.8.8.8\t/24" << no;
    QTest::newRow("blank before prefix") << "8.8.8.8 /24" << no;
    QTest::newRow("nul inside") << QStringLiteral("8.8.8.8") + QChar(0) + QStringLiteral("/24") << no;
    QTest::newRow("surrounding line breaks") << "\n8.8.8.8/24\r\n" << v4;
}

void TestFirewallBlock::classify()
{
    QFETCH(QString, entry);
    QCOMPARE(firewall_block::classify(entry), fetched<AddressFamily>("family"));
}

void TestFirewallBlock::partitionKeepsOrderAndCap()
{
    const Partition split =
        partition({"2001:db8::1", "1.2.3.4", " 1.2.3.4", "127.0.0.1", "junk", "2001:db8::1", "5.6.7.8/24"});
    QCOMPARE(split.ipv4, (QStringList{"1.2.3.4", "5.6.7.8/24"}));
    QCOMPARE(split.ipv6, (QStringList{"2001:db8::1"}));
    QCOMPARE(split.skipped, 2);

    // Entries after the 2000th accepted one are neither taken nor counted.
    const Partition capped = partition(addresses(2500) << QStringLiteral("junk"));
    QCOMPARE(capped.ipv4.size(), kMaxAddresses);
    QCOMPARE(capped.ipv4.last(), addresses(1, 1999).first());
    QCOMPARE(capped.skipped, 0);
}

void TestFirewallBlock::batchGroupsBothDirections()
{
    const QStringList list = addresses(250);
    const QStringList lines = applyBatch(list).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 2 + 6 + 1 + 1); // header, three groups both ways, exit, and the final CR LF
    QCOMPARE(lines.at(0), QStringLiteral("@echo off"));
    QCOMPARE(lines.at(1),
             QStringLiteral("netsh advfirewall firewall delete rule name=\"Kavandor Threat Block\" "
                            ">nul 2>&1"));
    const QString undo = QStringLiteral(
        " || (netsh advfirewall firewall delete rule name=\"Kavandor Threat Block\" >nul 2>&1 & exit /b 1)");
    QCOMPARE(lines.at(2), QStringLiteral("netsh advfirewall firewall add rule name=\"Kavandor Threat Block\" "
                                         "dir=out action=block remoteip=") +
                              list.mid(0, 100).join(u',') + undo);
    QVERIFY(
        lines.at(3).contains(QStringLiteral(" dir=in action=block remoteip=") + list.mid(0, 100).join(u',')));
    QVERIFY(lines.at(6).contains(QStringLiteral("dir=out action=block remoteip=") + list.mid(200).join(u',') +
                                 undo));
    QVERIFY(lines.at(7).contains(QStringLiteral("dir=in action=block remoteip=") + list.mid(200).join(u',') +
                                 undo));
    QCOMPARE(lines.at(8), QStringLiteral("exit /b 0"));
    QCOMPARE(removalBatch(),
             QStringLiteral("@echo off\r\n") + lines.at(1) + QStringLiteral("\r\nexit /b 0\r\n"));
}

void TestFirewallBlock::declinedPrompt()
{
    // Windows' cancelled code cannot come from a fake tool here (exit codes are 8 bits on this system).
    QVERIFY(declined(1223, {}));
    QVERIFY(declined(1, QStringLiteral("The operation was CANCELED BY THE USER")));
    QVERIFY(declined(5, QStringLiteral("The operation was cancelled by the user.")));
    QVERIFY(!declined(1, QStringLiteral("Access is denied.")));
}

void TestFirewallBlock::appliedReason_data()
{
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("text");
    const QString tail =
        QStringLiteral(". Windows Defender Firewall blocks inbound and outbound traffic to these IPs.");
    QTest::newRow("none") << 0 << "Blocking 3 malicious IP(s)" + tail;
    QTest::newRow("one") << 1 << "Blocking 3 malicious IP(s) (1 non-routable entry skipped)" + tail;
    QTest::newRow("two") << 2 << "Blocking 3 malicious IP(s) (2 non-routable entries skipped)" + tail;
}

void TestFirewallBlock::appliedReason()
{
    QFETCH(int, skipped);
    QCOMPARE(firewall_block::appliedReason(3, skipped), fetched<QString>("text"));
}

void TestFirewallBlock::apply_data()
{
    QTest::addColumn<int>("powershellExit");
    QTest::addColumn<QByteArray>("powershellError");
    QTest::addColumn<bool>("present");
    QTest::addColumn<FirewallEnforcementState>("state");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("intent");

    const QString applied =
        QStringLiteral("Blocking 3 malicious IP(s) (2 non-routable entries skipped). Windows "
                       "Defender Firewall blocks inbound and outbound traffic to these IPs.");
    QTest::newRow("applied") << 0 << QByteArray() << true << FirewallEnforcementState::enforcing << applied
                             << false << true;
    QTest::newRow("ran, nothing present")
        << 0 << QByteArray() << false << FirewallEnforcementState::notEnforcing
        << "The elevated netsh batch ran but no \"Kavandor Threat Block\" rule is present afterwards; "
           "enforcement "
           "was NOT applied."
        << true << false;
    QTest::newRow("prompt declined (1223)")
        << 1223 << QByteArray("The operation was canceled by the user.") << true
        << FirewallEnforcementState::needsElevation
        << "Administrator authorization was cancelled \u2014 no firewall changes were made." << false
        << false;
    QTest::newRow("a rule failed")
        << 1 << QByteArray() << true << FirewallEnforcementState::notEnforcing
        << "The firewall command failed and enforcement was NOT applied: the elevated "
           "batch exited 1"
        << true << false;
}

void TestFirewallBlock::apply()
{
    QFETCH(bool, present);
    QFETCH(FirewallEnforcementState, state);
    FakeTools tools;
    addElevation(tools, fetched<int>("powershellExit"), fetched<QByteArray>("powershellError"));
    addRuleQuery(tools, present);

    DesktopFirewallEnforcer enforcer;
    const FirewallEnforcementStatus status =
        await(enforcer.apply({"45.133.1.20", "127.0.0.1", "2001:db8::7", "fe80::1", "185.220.101.4/32"}));
    QCOMPARE(status.state, state);
    QCOMPARE(status.detail, fetched<QString>("detail"));
    QCOMPARE(status.failed, fetched<bool>("failed"));
    QCOMPARE(status.ipCount, state == FirewallEnforcementState::enforcing ? 3 : 0);
    QCOMPARE(status.source, QStringLiteral("netsh advfirewall rule \"Kavandor Threat Block\""));
    const bool intent = fetched<bool>("intent");
    QCOMPARE(status.intentEnabled, intent);
    QCOMPARE(m_store->boolOr(kEnabledKey, false), intent);
    QCOMPARE(m_store->intOr(kIpCountKey, 0), intent ? 3 : 0);

    // The batch: its own owner-only folder, the validated addresses only, gone afterwards.
    const QString batchPath = fakeData(tools, QStringLiteral("batch_path"));
    QVERIFY(QFileInfo(batchPath).fileName().startsWith(QStringLiteral("kavandor_fw_")));
    QVERIFY(batchPath.startsWith(m_dir->filePath(QStringLiteral("tmp/kavandor-fw-"))));
    QCOMPARE(fakeData(tools, QStringLiteral("folder_mode")).trimmed(), QStringLiteral("700"));
    QCOMPARE(fakeData(tools, QStringLiteral("batch")),
             applyBatch({"45.133.1.20", "185.220.101.4/32", "2001:db8::7"}));
    QVERIFY(!QFileInfo::exists(batchPath));
    QVERIFY(QDir(m_dir->filePath(QStringLiteral("tmp"))).entryList({"kavandor*"}).isEmpty());

    const QList<QStringList> runs = tools.invocations(QStringLiteral("powershell"));
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.first(), (QStringList{"-NoProfile", "-Command", elevatedBatchScript()}));
    // The rule set is looked for only after a batch that ran to its end.
    QCOMPARE(tools.invocations(QStringLiteral("netsh")).size(), fetched<int>("powershellExit") == 0 ? 1 : 0);
}

void TestFirewallBlock::emptyFeedsRunNothing_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("detail");
    QTest::newRow("empty") << QStringList() << "Threat intelligence returned no malicious IPs to enforce.";
    QTest::newRow("nothing routable")
        << QStringList{"127.0.0.1", "fe80::1", "224.0.0.1", "x", "x"}
        << "None of the 5 threat-intel entries were routable IP addresses that can be safely blocked.";
}

void TestFirewallBlock::emptyFeedsRunNothing()
{
    QFETCH(QStringList, entries);
    m_store->setBool(kEnabledKey, true);
    FakeTools tools;
    addElevation(tools, 0);
    const FirewallEnforcementStatus status = await(DesktopFirewallEnforcer().apply(entries));
    QCOMPARE(status.state, FirewallEnforcementState::notEnforcing);
    QCOMPARE(status.detail, fetched<QString>("detail"));
    QVERIFY(!status.failed);
    QVERIFY(status.intentEnabled);
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
}

void TestFirewallBlock::removal()
{
    m_store->setBool(kEnabledKey, true);
    m_store->setInt(kIpCountKey, 40);
    {
        FakeTools tools;
        addElevation(tools, 1,
                     "Start-Process : This command cannot be run due to the error: The operation was "
                     "canceled by the user.");
        const FirewallEnforcementStatus declined = await(DesktopFirewallEnforcer().remove());
        QCOMPARE(declined.state, FirewallEnforcementState::needsElevation);
        QCOMPARE(declined.ipCount, 40);
        QVERIFY(m_store->boolOr(kEnabledKey, false));
    }
    {
        FakeTools tools; // no powershell at all
        const FirewallEnforcementStatus noTool = await(DesktopFirewallEnforcer().remove());
        QCOMPARE(noTool.state, FirewallEnforcementState::needsElevation);
        QVERIFY(
            noTool.detail.startsWith(QStringLiteral("Administrator privileges are required but no elevation "
                                                    "tool is available. powershell could not be "
                                                    "executed: ")));
    }
    FakeTools tools;
    addElevation(tools, 0);
    const FirewallEnforcementStatus removed = await(DesktopFirewallEnforcer().remove());
    QCOMPARE(removed.state, FirewallEnforcementState::notEnforcing);
    QCOMPARE(removed.detail,
             QStringLiteral("Kavandor firewall rules removed; malicious-IP blocking is off."));
    QCOMPARE(fakeData(tools, QStringLiteral("batch")), removalBatch());
    QVERIFY(
        QFileInfo(fakeData(tools, QStringLiteral("batch_path"))).fileName().startsWith("kavandor_fw_del_"));
    QVERIFY(!m_store->boolOr(kEnabledKey, true));
    QCOMPARE(m_store->intOr(kIpCountKey, -1), 0);
}

void TestFirewallBlock::query_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("intent");
    QTest::addColumn<FirewallEnforcementState>("state");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("count");
    QTest::newRow("present, intent lost") << true << false << FirewallEnforcementState::enforcing
                                          << "Windows Defender Firewall rule \"Kavandor Threat Block\" is "
                                             "active (12 IP(s) from the last apply)."
                                          << 12;
    QTest::newRow("off") << false << false << FirewallEnforcementState::notEnforcing
                         << "No Kavandor firewall rule installed." << 0;
    QTest::newRow("rules gone")
        << false << true << FirewallEnforcementState::needsElevation
        << "Enforcement was enabled but the firewall rule is gone. Re-apply (administrator "
           "required)."
        << 12;
}

void TestFirewallBlock::query()
{
    QFETCH(bool, present);
    QFETCH(bool, intent);
    m_store->setBool(kEnabledKey, intent);
    m_store->setInt(kIpCountKey, 12);
    FakeTools tools;
    addRuleQuery(tools, present);
    addElevation(tools, 0);
    const FirewallEnforcementStatus status = await(DesktopFirewallEnforcer().queryStatus());
    QCOMPARE(status.state, fetched<FirewallEnforcementState>("state"));
    QCOMPARE(status.detail, fetched<QString>("detail"));
    QCOMPARE(status.ipCount, fetched<int>("count"));
    QCOMPARE(status.intentEnabled, intent);
    QCOMPARE(status.source, QStringLiteral("netsh advfirewall show rule \"Kavandor Threat Block\""));
    QCOMPARE(tools.invocations(QStringLiteral("netsh")),
             (QList<QStringList>{{"advfirewall", "firewall", "show", "rule", "name=Kavandor Threat Block"}}));
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
}

void TestFirewallBlock::providerFrame()
{
    FakeTools tools;
    addElevation(tools, 0);
    addRuleQuery(tools, true);
    HostFirewallProvider provider;
    QList<bool> busy;
    connect(&provider, &HostFirewallProvider::changed, this,
            [&] { busy.append(provider.isFirewallEnforcementBusy()); });

    // A failed fetch runs nothing and leaves the stored intent alone.
    provider.setAddressFetch([]() -> QCoro::Task<QStringList> {
        throw std::runtime_error("HTTP 503");
        co_return QStringList();
    });
    const FirewallEnforcementStatus failed = await(provider.enableFirewallEnforcement());
    QCOMPARE(failed.detail, QStringLiteral("Failed to load threat-intel IPs: HTTP 503"));
    QVERIFY(failed.failed && !failed.intentEnabled);
    QCOMPARE(failed.source, QStringLiteral("threat-intel fetch"));
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
    QCOMPARE(busy, (QList<bool>{true, false}));

    provider.setAddressFetch([]() -> QCoro::Task<QStringList> { co_return QStringList{"45.133.1.20"}; });
    const FirewallEnforcementStatus applied = await(provider.enableFirewallEnforcement());
    QCOMPARE(applied.state, FirewallEnforcementState::enforcing);
    QCOMPARE(provider.firewallEnforcementStatus(), std::optional(applied));
    QVERIFY(!provider.isFirewallEnforcementBusy());
    QVERIFY(m_store->boolOr(kEnabledKey, false));
}

void TestFirewallBlock::unavailableWithoutTheTools_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("missing");
    QTest::newRow("Linux: neither") << QStringList() << "netsh and powershell were";
    QTest::newRow("no elevation tool") << QStringList{"netsh"} << "powershell was";
    QTest::newRow("no netsh") << QStringList{"powershell"} << "netsh was";
}

// Where the rule set cannot exist, the query, the switch on and the switch off all end unavailable
// with the reason, before the feed is asked and without running a tool.
void TestFirewallBlock::unavailableWithoutTheTools()
{
    QFETCH(QStringList, present);
    m_store->setBool(kEnabledKey, true);
    m_store->setInt(kIpCountKey, 7);
    FakeTools tools;
    if (present.contains(QStringLiteral("netsh")))
        addRuleQuery(tools, true);
    if (present.contains(QStringLiteral("powershell")))
        addElevation(tools, 0);
    // Only the fake tools are on the search path, whatever this machine has.
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(tools.dir()));

    const QString reason = QStringLiteral("Blocking malicious IPs needs Windows Defender Firewall and its "
                                          "administrator prompt: %1 not found on this system.")
                               .arg(fetched<QString>("missing"));
    const FirewallEnforcementStatus queried = await(DesktopFirewallEnforcer().queryStatus());
    QCOMPARE(queried.state, FirewallEnforcementState::unavailable);
    QCOMPARE(queried.detail, reason);
    QVERIFY(!queried.failed);
    QCOMPARE(queried.intentEnabled, true);
    QCOMPARE(queried.ipCount, 7);

    HostFirewallProvider provider;
    int fetches = 0;
    provider.setAddressFetch([&fetches]() -> QCoro::Task<QStringList> {
        ++fetches;
        co_return QStringList{"45.133.1.20"};
    });
    QList<bool> busy;
    connect(&provider, &HostFirewallProvider::changed, this,
            [&] { busy.append(provider.isFirewallEnforcementBusy()); });
    for (const bool on : {true, false}) {
        const FirewallEnforcementStatus status =
            await(on ? provider.enableFirewallEnforcement() : provider.disableFirewallEnforcement());
        QCOMPARE(status, queried);
        QCOMPARE(provider.firewallEnforcementStatus(), std::optional(queried));
    }
    QCOMPARE(fetches, 0);
    QCOMPARE(busy, (QList<bool>{false, false}));
    QVERIFY(tools.invocations(QStringLiteral("netsh")).isEmpty());
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
    QVERIFY(m_store->boolOr(kEnabledKey, false)); // the wish is kept for a system that can
}

QTEST_GUILESS_MAIN(TestFirewallBlock)
#include "tst_firewall_block.moc"
