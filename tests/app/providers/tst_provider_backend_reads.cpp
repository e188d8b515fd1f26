// The backend reads the desktop, firewall and network providers make for their screens, against the
// fake backend: the typed result on the main path, and an empty result with its reason on a failure.
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/fake_tools.h"
#include "support/json_samples.h"

#include "providers/desktop_security_provider.h"
#include "providers/host_firewall_provider.h"
#include "providers/network_provider.h"
#include "providers/settings_provider.h"

#include <QFile>
#include <QObject>
#include <QScopeGuard>
#include <QTest>

using kav::test::await;
using kav::test::FakeResponse;
using namespace kav::app;

class TestProviderBackendReads : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture.setUp(); }
    void cleanup() { m_fixture.tearDown(); }

    void persistenceList();
    void firewallRules();
    void firewallRuleEdits();
    void firewallBlockingAsksTheFeedOnlyWhereItCanRun();
    void vpnServers();
    void connectionTest();

private:
    void serve(const QString &path, const QString &sample)
    {
        m_fixture.backend().on("GET", path, FakeResponse::json(kav::test::sampleJson(sample)));
    }
    void refuse(const QByteArray &method, const QString &path)
    {
        m_fixture.backend().on(method, path, FakeResponse::json(QJsonObject{{"detail", "gone"}}, 404));
    }

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::deferred};
};

void TestProviderBackendReads::persistenceList()
{
    DesktopSecurityProvider provider;
    serve(QStringLiteral("/api/v1/desktop/persistence"), QStringLiteral("desktop/persistence.json"));
    const PersistenceList list = await(provider.fetchPersistenceItems());
    QVERIFY(!list.failure);
    QCOMPARE(list.items.size(), 2);
    QCOMPARE(list.items.at(1).name, QStringLiteral("updater"));
    QCOMPARE(list.items.at(1).path, QStringLiteral("C:\\Users\\me\\AppData\\updater.exe"));
    QVERIFY(!list.items.at(1).risk); // the sample names no level

    m_fixture.tearDown();
    m_fixture.setUp();
    refuse("GET", QStringLiteral("/api/v1/desktop/persistence"));
    const PersistenceList failed = await(provider.fetchPersistenceItems());
    QVERIFY(failed.items.isEmpty());
    QVERIFY(failed.failure && !failed.failure->isEmpty());
}

void TestProviderBackendReads::firewallRules()
{
    HostFirewallProvider provider;
    serve(QStringLiteral("/api/v1/desktop/firewall"), QStringLiteral("desktop/firewall_rules.json"));
    const auto list = await(provider.fetchServerRules());
    QVERIFY(!list.failure);
    QCOMPARE(list.rules.size(), 1);
    QCOMPARE(list.rules.at(0).name, QStringLiteral("Block telnet"));
    QVERIFY(list.rules.at(0).isBlock());

    m_fixture.tearDown();
    m_fixture.setUp();
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/desktop/firewall"),
                           FakeResponse::json(QJsonObject{{"rules", "none"}}));
    const auto failed = await(provider.fetchServerRules());
    QVERIFY(failed.rules.isEmpty());
    QVERIFY(failed.failure);
}

void TestProviderBackendReads::firewallRuleEdits()
{
    HostFirewallProvider provider;
    serve(QStringLiteral("/api/v1/desktop/firewall"), QStringLiteral("desktop/firewall_rules.json"));
    m_fixture.backend().on("POST", QStringLiteral("/api/v1/desktop/network/rules"),
                           FakeResponse::json(QJsonObject{}, 201));
    ServerFirewallRuleDraft draft;
    draft.target = QStringLiteral("server");
    draft.name = QStringLiteral("Block telnet");
    draft.action = QStringLiteral("Block");
    draft.direction = QStringLiteral("Outbound");
    draft.protocol = QStringLiteral("TCP");
    draft.port = QStringLiteral("23");
    const QList<ServerFirewallRule> rules = await(provider.addServerRule(draft));
    QCOMPARE(m_fixture.backend().count("POST", QStringLiteral("/api/v1/desktop/network/rules")), 1);
    QCOMPARE(rules.size(), 1);

    // A refused delete reaches the caller, which says so.
    refuse("DELETE", QStringLiteral("/api/v1/desktop/network/rules/r-1"));
    QVERIFY(kav::test::failureOf(provider.deleteServerRule(QStringLiteral("r-1"))));
}

void TestProviderBackendReads::firewallBlockingAsksTheFeedOnlyWhereItCanRun()
{
    const QString indicators = QStringLiteral("/api/v1/indicators");
    m_fixture.backend().on(
        "GET", indicators,
        FakeResponse::json(QJsonObject{
            {"data",
             QJsonArray{QJsonObject{
                 {"id", "ioc-9"}, {"value", "45.133.1.20"}, {"type", "ipv4"}, {"severity", "critical"}}}},
            {"total", 1},
            {"limit", 500},
            {"page", 1}}));
    kav::test::FakeTools tools;
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    HostFirewallProvider provider;

    // No Windows firewall tools on the search path: unavailable, and the feed is never asked.
    qputenv("PATH", QFile::encodeName(tools.dir()));
    const FirewallEnforcementStatus unavailable = await(provider.enableFirewallEnforcement());
    QCOMPARE(unavailable.state, FirewallEnforcementState::unavailable);
    QVERIFY(unavailable.detail.contains(QStringLiteral("netsh and powershell were not found")));
    QCOMPARE(m_fixture.backend().count("GET", indicators), 0);

    // With them (a declined prompt, so nothing is changed), the feed's addresses are read first.
    tools.add(QStringLiteral("netsh"), {});
    tools.add(QStringLiteral("powershell"), {}, 1223, "The operation was canceled by the user.");
    const FirewallEnforcementStatus declined = await(provider.enableFirewallEnforcement());
    QCOMPARE(declined.state, FirewallEnforcementState::needsElevation);
    QCOMPARE(m_fixture.backend().count("GET", indicators), 1);
    QCOMPARE(tools.invocations(QStringLiteral("powershell")).size(), 1);
}

void TestProviderBackendReads::vpnServers()
{
    NetworkProvider provider;
    serve(QStringLiteral("/api/v1/vpn/servers"), QStringLiteral("network/vpn_servers.json"));
    const VpnServerList list = await(provider.fetchVpnServers());
    QVERIFY(!list.failure);
    QCOMPARE(list.servers.size(), 2);
    QCOMPARE(list.servers.at(0).place, QStringLiteral("Germany"));
    QVERIFY(list.servers.at(0).isOnline());
    QCOMPARE(list.servers.at(1).place, QStringLiteral("EU West"));
    QVERIFY(!list.servers.at(1).isOnline());

    m_fixture.tearDown();
    m_fixture.setUp();
    refuse("GET", QStringLiteral("/api/v1/vpn/servers"));
    const VpnServerList failed = await(provider.fetchVpnServers());
    QVERIFY(failed.servers.isEmpty());
    QVERIFY(failed.failure);
}

void TestProviderBackendReads::connectionTest()
{
    SettingsProvider settings;
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/health"),
                           FakeResponse::json(QJsonObject{{"status", "ok"}}));
    QVERIFY(await(settings.testBackendConnection()));
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/health"), FakeResponse::json(QJsonObject{}, 503));
    QVERIFY(!await(settings.testBackendConnection()));
}

QTEST_GUILESS_MAIN(TestProviderBackendReads)
#include "tst_provider_backend_reads.moc"
