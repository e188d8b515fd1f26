// The network firewall: its records, the verdict engine driven through a fake engine's events, the
// kept state across a restart, the absent engine, and the provider's bounded lists.
#include "core/platform_messenger.h"
#include "models/network/firewall_models.h"
#include "platform/firewall_channel.h"
#include "platform/missing_channel.h"
#include "providers/network_firewall_provider.h"
#include "services/security/network_firewall_service.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <kavengine/channels.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace kav::app;
using namespace kav::engine;
using kav::test::await;

namespace {

// A native firewall engine and content filter on the test messenger: every method succeeds (or
// fails with `failing`), calls are recorded, and events are pushed through the latest listener.
struct FakeEngine {
    BinaryMessenger &messenger;
    QList<MethodCall> calls;
    QList<MethodCall> filterCalls;
    std::shared_ptr<EventSink> sink;
    QString failing;

    explicit FakeEngine(BinaryMessenger &m) : messenger(m)
    {
        MethodChannel(&messenger, QString::fromLatin1(FirewallChannel::kName))
            .setMethodCallHandler([this](const MethodCall &call, MethodResult result) {
                calls << call;
                if (call.method == failing)
                    result.error(QStringLiteral("ENGINE"), QStringLiteral("engine refused"));
                else
                    result.success();
            });
        MethodChannel(&messenger, QString::fromLatin1(FirewallChannel::kContentFilter))
            .setMethodCallHandler([this](const MethodCall &call, MethodResult result) {
                filterCalls << call;
                result.success();
            });
        StreamHandler events;
        events.onListen = [this](const QVariant &, std::shared_ptr<EventSink> s) {
            sink = std::move(s);
            return std::optional<PlatformException>();
        };
        events.onCancel = [this](const QVariant &) {
            sink.reset();
            return std::optional<PlatformException>();
        };
        EventChannel(&messenger, QString::fromLatin1(FirewallChannel::kEvents)).setStreamHandler(events);
    }
    ~FakeEngine()
    {
        MethodChannel(&messenger, QString::fromLatin1(FirewallChannel::kName)).setMethodCallHandler({});
        MethodChannel(&messenger, QString::fromLatin1(FirewallChannel::kContentFilter))
            .setMethodCallHandler({});
        EventChannel(&messenger, QString::fromLatin1(FirewallChannel::kEvents))
            .setStreamHandler(std::nullopt);
    }
    QStringList methods() const
    {
        QStringList names;
        for (const MethodCall &call : calls)
            names << call.method;
        return names;
    }
    QStringList lastList(const char *key) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it)
            if (it->method == QLatin1String("updateBlockLists"))
                return it->arguments.toMap().value(QLatin1String(key)).toStringList();
        return {};
    }
};

QJsonObject indicator(const QString &value, const char *type)
{
    return QJsonObject{
        {"id", value}, {"value", value}, {"type", type}, {"severity", "critical"}, {"confidence", 0.9}};
}

QString storedRule(const QString &id, const char *type, const QString &pattern, const char *action,
                   bool enabled = true)
{
    return QStringLiteral(R"({"id":"%1","name":"%1","type":"%2","pattern":"%3","action":"%4",)"
                          R"("is_enabled":%5,"created_at":"2026-01-01T10:00:00.000","match_count":0})")
        .arg(id, QLatin1String(type), pattern, QLatin1String(action),
             enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

QVariantMap eventMap(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(QLatin1String(key), value);
    return map;
}

} // namespace

Q_DECLARE_METATYPE(QVariantMap)
Q_DECLARE_METATYPE(kav::app::FirewallEngineStatus)

class TestNetworkFirewall : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::Deferred{}};
    BinaryMessenger m_messenger;

    // The backend's lists, with values no block list may take (blank, bare top-level names).
    void serveIndicators()
    {
        m_fixture.backend().on(
            "GET", QStringLiteral("/api/v1/vpn/blocked"),
            kav::test::FakeResponse::json(QJsonObject{
                {"rules", QJsonArray{QJsonObject{{"domain", "Corp.Test"}}, QJsonObject{{"domain", "  "}},
                                     QJsonObject{{"domain", "com"}}}}}));
        m_fixture.backend().on(
            "GET", QStringLiteral("/api/v1/indicators"), [](const kav::test::RecordedRequest &request) {
                const bool ips = QUrlQuery(request.query).queryItemValue("type") == "ipv4";
                const QJsonArray data =
                    ips ? QJsonArray{indicator("10.1.2.0/24", "ipv4"), indicator("", "ipv4"),
                                     indicator("203.0.113.9", "ipv4")}
                        : QJsonArray{indicator("tracker-cdn.test", "domain"), indicator("org", "domain")};
                return kav::test::FakeResponse::json(QJsonObject{{"data", data}, {"total", data.size()}});
            });
    }

    void seedState()
    {
        const QStringList rules{
            storedRule("r1", "domain", "allowed.test", "allow"),
            storedRule("r2", "domain", "allowed", "block"),
            storedRule("r3", "domain", "alerted", "alert"),
            storedRule("r4", "domain", "alerted", "block"),
            storedRule("r5", "domain", "track", "block"),
            storedRule("r6", "port", "0443", "block"),
            storedRule("r7", "port", "8443", "block"),
            storedRule("r8", "ipRange", "192.168.1.0/16", "block"),
            storedRule("r9", "app", "Chat", "block"),
            storedRule("r10", "country", "fr", "block"),
            storedRule("r11", "domain", "disabled", "block", false),
        };
        m_fixture.prefs().setString("firewall_rules", u'[' + rules.join(u',') + u']');
        m_fixture.prefs().setStringList("firewall_user_blocked_domains", {"User.Block.test"});
        m_fixture.prefs().setStringList("firewall_user_blocked_ips", {"198.51.100.7", "10.9.0.0/16"});
        m_fixture.prefs().setStringList("firewall_blocked_countries", {"XX"});
        m_fixture.prefs().setStringList("firewall_blocked_apps", {"com.bad.app"});
    }

    // Initialises `service` and waits for the backend fetch to reach the content filter.
    void start(NetworkFirewallService &service, FakeEngine &engine)
    {
        await(service.initialize());
        QTRY_COMPARE(engine.filterCalls.size(), 1);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        setPlatformMessenger(&m_messenger);
    }
    void cleanup()
    {
        setPlatformMessenger(nullptr);
        m_fixture.tearDown();
    }

    void readsEvents_data()
    {
        QTest::addColumn<QVariantMap>("event");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("expected"); // the record's JSON form (id and time left out)

        QTest::newRow("only an address")
            << eventMap({{"remote_address", "10.0.0.1"}}) << true
            << R"({"app_id":"unknown","app_name":null,"local_address":"0.0.0.0","local_port":0,)"
               R"("remote_address":"10.0.0.1","remote_port":0,"remote_domain":null,"direction":"outbound",)"
               R"("protocol":"tcp","status":"pending","block_reason":null,"bytes_in":0,"bytes_out":0,)"
               R"("country":null,"asn":null})";
        QTest::newRow("names compared exactly")
            << eventMap({{"direction", "INBOUND"},
                         {"protocol", "udp"},
                         {"remote_port", 53},
                         {"app_name", QVariant()}})
            << true
            << R"({"app_id":"unknown","app_name":null,"local_address":"0.0.0.0","local_port":0,)"
               R"("remote_address":"0.0.0.0","remote_port":53,"remote_domain":null,"direction":"outbound",)"
               R"("protocol":"udp","status":"pending","block_reason":null,"bytes_in":0,"bytes_out":0,)"
               R"("country":null,"asn":null})";
        QTest::newRow("number as app id") << eventMap({{"app_id", 7}}) << false << QString();
        QTest::newRow("text as port") << eventMap({{"local_port", "80"}}) << false << QString();
        QTest::newRow("fraction as bytes") << eventMap({{"bytes_in", 1.5}}) << false << QString();
    }
    void readsEvents()
    {
        QFETCH(QVariantMap, event);
        QFETCH(bool, readable);
        QFETCH(QString, expected);
        try {
            const NetworkConnection connection = NetworkConnection::fromEvent(event);
            QVERIFY(readable);
            QVERIFY(connection.id.startsWith("conn_"));
            QCOMPARE(connection.timestamp, m_fixture.clock().now());
            QJsonObject json = QJsonDocument::fromJson(connection.toJsonText()).object();
            json.remove("id");
            json.remove("timestamp");
            QCOMPARE(json, QJsonDocument::fromJson(expected.toUtf8()).object());
        } catch (const FirewallRecordError &) {
            QVERIFY(!readable);
        }
    }

    void readsRules_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("enabled");

        const QString base = R"({"id":"a","name":"n","pattern":"p","created_at":"2026-02-03T04:05:06.789")";
        QTest::newRow("defaults") << base + "}" << true << int(RuleType::domain) << int(RuleAction::block)
                                  << true;
        QTest::newRow("unknown type") << base + R"(,"type":"subnet","action":"allow","is_enabled":false})"
                                      << true << int(RuleType::domain) << int(RuleAction::allow) << false;
        QTest::newRow("no time") << R"({"id":"a","name":"n","pattern":"p"})" << false << 0 << 0 << false;
        QTest::newRow("bad time") << R"({"id":"a","name":"n","pattern":"p","created_at":"yesterday"})"
                                  << false << 0 << 0 << false;
        QTest::newRow("number as name")
            << R"({"id":"a","name":3,"pattern":"p","created_at":"2026-01-01"})" << false << 0 << 0 << false;
        QTest::newRow("text as count") << base + R"(,"match_count":"2"})" << false << 0 << 0 << false;
    }
    void readsRules()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        try {
            const FirewallRule rule = FirewallRule::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
            QVERIFY(readable);
            QTEST(int(rule.type), "type");
            QTEST(int(rule.action), "action");
            QTEST(rule.isEnabled, "enabled");
            // Written back and read again, the rule is the same, keys in their stored order.
            QCOMPARE(FirewallRule::fromJson(rule.toJson()), rule);
            QVERIFY(rule.toJsonText().startsWith("{\"id\":\"a\",\"name\":\"n\",\"type\":"));
        } catch (const FirewallRecordError &) {
            QVERIFY(!readable);
        }
    }

    void verdicts_data()
    {
        QTest::addColumn<QVariantMap>("event");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reason");
        const int blocked = int(ConnectionStatus::blocked);
        const int allowed = int(ConnectionStatus::allowed);
        const auto domain = [](const char *name) {
            return eventMap({{"remote_domain", name}, {"remote_address", "192.0.2.1"}});
        };
        QTest::newRow("listed domain") << domain("corp.test") << blocked << int(BlockReason::maliciousDomain);
        QTest::newRow("in capitals") << domain("CORP.TEST") << blocked << int(BlockReason::maliciousDomain);
        QTest::newRow("subdomain") << domain("a.b.corp.test") << blocked << int(BlockReason::maliciousDomain);
        QTest::newRow("other name, same end") << domain("badcorp.test") << allowed << int(BlockReason::none);
        QTest::newRow("user domain") << domain("x.user.block.test") << blocked
                                     << int(BlockReason::maliciousDomain);
        QTest::newRow("bare top-level names never listed")
            << domain("example.com") << allowed << int(BlockReason::none);
        QTest::newRow("nor from indicators") << domain("example.org") << allowed << int(BlockReason::none);
        QTest::newRow("address in a /24")
            << eventMap({{"remote_address", "10.1.2.200"}}) << blocked << int(BlockReason::maliciousIp);
        QTest::newRow("a /16 matches exactly only")
            << eventMap({{"remote_address", "10.9.1.1"}}) << allowed << int(BlockReason::none);
        QTest::newRow("user address")
            << eventMap({{"remote_address", "198.51.100.7"}}) << blocked << int(BlockReason::maliciousIp);
        QTest::newRow("backend address")
            << eventMap({{"remote_address", "203.0.113.9"}}) << blocked << int(BlockReason::maliciousIp);
        QTest::newRow("blocked app beats allow rule")
            << eventMap({{"app_id", "com.bad.app"}, {"remote_domain", "allowed.test"}}) << blocked
            << int(BlockReason::appBlocked);
        QTest::newRow("country list is exact")
            << eventMap({{"country", "XX"}}) << blocked << int(BlockReason::countryBlocked);
        QTest::newRow("country list, other case")
            << eventMap({{"country", "xx"}}) << allowed << int(BlockReason::none);
        QTest::newRow("country rule ignores case")
            << eventMap({{"country", "FR"}}) << blocked << int(BlockReason::userRule);
        QTest::newRow("allow before block") << domain("allowed.test") << allowed << int(BlockReason::none);
        QTest::newRow("block rule substring")
            << domain("notallowed.example") << blocked << int(BlockReason::userRule);
        QTest::newRow("alert then block")
            << domain("alerted.example") << blocked << int(BlockReason::userRule);
        QTest::newRow("substring rule")
            << domain("cdn.tracker.test") << blocked << int(BlockReason::userRule);
        QTest::newRow("substring rule, start")
            << domain("mytrack.test") << blocked << int(BlockReason::userRule);
        QTest::newRow("indicator suffix before rules")
            << domain("img.tracker-cdn.test") << blocked << int(BlockReason::maliciousDomain);
        QTest::newRow("disabled rule") << domain("disabled.example") << allowed << int(BlockReason::none);
        QTest::newRow("port 443 against 0443")
            << eventMap({{"remote_port", 443}}) << allowed << int(BlockReason::none);
        QTest::newRow("port rule") << eventMap({{"remote_port", 8443}}) << blocked
                                   << int(BlockReason::userRule);
        QTest::newRow("range, first three parts")
            << eventMap({{"remote_address", "192.168.1.7"}}) << blocked << int(BlockReason::userRule);
        QTest::newRow("range, other network")
            << eventMap({{"remote_address", "192.168.10.7"}}) << allowed << int(BlockReason::none);
        QTest::newRow("app rule by name") << eventMap({{"app_id", "org.chat"}, {"app_name", "chat"}})
                                          << blocked << int(BlockReason::userRule);
    }
    void verdicts()
    {
        QFETCH(QVariantMap, event);
        serveIndicators();
        seedState();
        FakeEngine engine(m_messenger);
        NetworkFirewallService service;
        start(service, engine);
        await(service.enable());
        QSignalSpy recorded(&service, &NetworkFirewallService::connectionRecorded);
        QSignalSpy alerts(&service, &NetworkFirewallService::connectionBlocked);
        QTRY_VERIFY(engine.sink);
        engine.sink->success(QVariant(42)); // not a map: dropped, the stream goes on
        engine.sink->success(event);
        QTRY_COMPARE(recorded.size(), 1);
        const auto connection = recorded.first().first().value<NetworkConnection>();
        QTEST(int(connection.status), "status");
        QTEST(int(*connection.blockReason), "reason");
        QCOMPARE(alerts.size(), connection.status == ConnectionStatus::blocked ? 1 : 0);
        QCOMPARE(service.getStats().totalBlocked + service.getStats().totalAllowed, 1);
    }

    void pushesListsAndUnblocks()
    {
        serveIndicators();
        m_fixture.prefs().setStringList("firewall_user_blocked_domains", {"Mine.Test"});
        m_fixture.prefs().setStringList("firewall_user_blocked_ips", {"198.51.100.7"});
        FakeEngine engine(m_messenger);
        NetworkFirewallService service;
        start(service, engine);
        QCOMPARE(engine.lastList("domains"), QStringList({"mine.test", "corp.test", "tracker-cdn.test"}));
        QCOMPARE(engine.lastList("ips"), QStringList({"198.51.100.7", "10.1.2.0/24", "203.0.113.9"}));
        QCOMPARE(engine.filterCalls.first().arguments.toMap().value("domains").toStringList(),
                 engine.lastList("domains"));

        // "Allow" on a blocked connection reaches the entry that blocked it.
        QCOMPARE(service.ruleBook().blockingDomainEntry("img.CORP.test"), QStringLiteral("corp.test"));
        QCOMPARE(service.ruleBook().blockingIpEntry("10.1.2.77"), QStringLiteral("10.1.2.0/24"));
        QCOMPARE(service.ruleBook().blockingIpEntry("10.1.3.77"), std::nullopt);

        const qsizetype before = engine.calls.size();
        service.unblockIp("198.51.100.7");
        QTRY_COMPARE(engine.calls.size(), before + 1);
        QCOMPARE(engine.lastList("ips"), QStringList({"10.1.2.0/24", "203.0.113.9"}));
        service.unblockDomain("MINE.test");
        QTRY_COMPARE(engine.calls.size(), before + 2);
        QCOMPARE(engine.lastList("domains"), QStringList({"corp.test", "tracker-cdn.test"}));
        QCOMPARE(m_fixture.prefs().getStringList("firewall_user_blocked_domains"), QStringList());
        QCOMPARE(m_fixture.prefs().getStringList("firewall_user_blocked_ips"), QStringList());
    }

    // Several listed networks can share a /24: the first listed answers, and removing one leaves
    // the others blocking.
    void networksSharingAPrefix()
    {
        FirewallRuleBook book;
        QVERIFY(book.addIp("10.1.2.0/24"));
        QVERIFY(book.addIp("10.1.2.128/24"));
        QVERIFY(book.addIp("10.1.2.9"));
        QCOMPARE(book.blockingIpEntry("10.1.2.77"), QStringLiteral("10.1.2.0/24"));
        QCOMPARE(book.blockingIpEntry("10.1.2.9"), QStringLiteral("10.1.2.9"));
        QVERIFY(book.removeIp("10.1.2.0/24"));
        QCOMPARE(book.blockingIpEntry("10.1.2.77"), QStringLiteral("10.1.2.128/24"));
        QVERIFY(book.isIpBlocked("10.1.2.77"));
        QVERIFY(book.removeIp("10.1.2.128/24"));
        QCOMPARE(book.blockingIpEntry("10.1.2.77"), std::nullopt);
        QVERIFY(!book.isIpBlocked("10.1.2.77"));
        QVERIFY(book.isIpBlocked("10.1.2.9"));
        QVERIFY(book.addIp("10.1.2.0/24"));
        QCOMPARE(book.blockingIpEntry("10.1.2.1"), QStringLiteral("10.1.2.0/24"));
    }

    void engineFailures()
    {
        FakeEngine engine(m_messenger);
        engine.failing = "enable";
        NetworkFirewallService service;
        start(service, engine);
        QCOMPARE(service.engineStatus(), FirewallEngineStatus::available);
        const auto failure = kav::test::failureOf(service.enable());
        QCOMPARE(kav::test::messageOf(failure), QStringLiteral("Failed to enable firewall: engine refused"));
        QVERIFY(!service.isEnabled());
        QCOMPARE(service.engineStatus(), FirewallEngineStatus::available);
    }

    // No native engine: the firewall stays off, while rules and blocks are kept across a restart.
    void withoutEngine()
    {
        {
            NetworkFirewallService service;
            await(service.initialize());
            QCOMPARE(service.engineStatus(), FirewallEngineStatus::unavailable);
            QCOMPARE(service.engineError(), NetworkFirewallService::notRegisteredText());
            QVERIFY(service.engineError()->contains("\"com.nexwal.kavandor/firewall\""));
            QCOMPARE(service.engineReason(), missingChannelReason(FirewallChannel::kName));
            QCOMPARE(kav::test::messageOf(kav::test::failureOf(service.enable())),
                     NetworkFirewallService::notRegisteredText());
            await(service.disable());
            // Two rules in the same millisecond keep distinct ids.
            const FirewallRule first = service.addRule("Block corp.test", "corp.test", RuleType::domain);
            const FirewallRule second = service.addRule("Block 10.0.0.1", "10.0.0.1", RuleType::ip);
            QVERIFY(first.id != second.id);
            QVERIFY(first.id.startsWith("rule_"));
            service.setRuleEnabled(first.id, false);
            service.blockApp("com.some.app");
            QCOMPARE(service.getStats(), (FirewallStats{0, 0, 1}));
        }
        NetworkFirewallService restarted;
        await(restarted.initialize());
        const QList<FirewallRule> rules = restarted.getRules();
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.at(0).name, QStringLiteral("Block corp.test"));
        QVERIFY(!rules.at(0).isEnabled);
        QCOMPARE(rules.at(1).type, RuleType::ip);
        QVERIFY(restarted.ruleBook().blockedApps.contains("com.some.app"));
        restarted.removeRule(rules.at(0).id);
        QCOMPARE(restarted.getRules().size(), 1);
    }

    // One unreadable stored rule is skipped alone, and the next save keeps the others.
    void storedRulesSurviveABadOne()
    {
        const QString bad = R"({"id":"bad","name":"n","pattern":"p"})";
        m_fixture.prefs().setString("firewall_rules", u'[' + storedRule("a", "domain", "x", "block") + u',' +
                                                          bad + u',' +
                                                          storedRule("b", "ip", "10.0.0.1", "allow") + u']');
        NetworkFirewallService service;
        await(service.initialize());
        QCOMPARE(service.getRules().size(), 2);
        QCOMPARE(service.getRules().at(1).id, QStringLiteral("b"));
        service.addRule("Block y", "y", RuleType::domain);
        const QJsonArray stored =
            QJsonDocument::fromJson(m_fixture.prefs().getString("firewall_rules")->toUtf8()).array();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.at(1).toObject().value("id").toString(), QStringLiteral("b"));

        // A text that is no JSON array leaves the rules loaded earlier.
        m_fixture.prefs().setString("firewall_rules", "{not json");
        await(service.initialize());
        QCOMPARE(service.getRules().size(), 3);
    }

    void boundsTheConnections()
    {
        m_fixture.prefs().setStringList("firewall_blocked_apps", {"blocked.app"});
        FakeEngine engine(m_messenger);
        NetworkFirewallProvider provider;
        await(provider.initialize());
        await(provider.initialize()); // a second opening keeps one subscription per stream
        QVERIFY(await(provider.enable()));
        QTRY_VERIFY(engine.sink);
        const int total = NetworkFirewallService::kMaxConnections + 1;
        for (int i = 0; i < total; ++i)
            engine.sink->success(eventMap({{"id", QString::number(i)},
                                           {"app_id", i % 2 ? "blocked.app" : "open.app"},
                                           {"remote_address", "192.0.2.1"}}));
        QTRY_COMPARE(provider.service().getAppProfiles().size(), 2);
        QTRY_COMPARE(provider.service().getAppProfiles().at(0).totalConnections +
                         provider.service().getAppProfiles().at(1).totalConnections,
                     total);
        QCOMPARE(provider.service().connections().size(), total - NetworkFirewallService::kTrimBlock);
        QCOMPARE(provider.recentConnections().size(), NetworkFirewallProvider::kMaxRecent);
        QCOMPARE(provider.recentConnections().first().id, QString::number(total - 1));
        QCOMPARE(provider.alerts().size(), NetworkFirewallProvider::kMaxAlerts);
        QCOMPARE(provider.alerts().first().id, QString::number(total - 2));
        const FirewallStats stats = provider.stats();
        QCOMPARE(stats.totalAllowed + stats.totalBlocked, total - NetworkFirewallService::kTrimBlock);
        const AppNetworkProfile blockedProfile = provider.appProfiles().at(1);
        QCOMPARE(blockedProfile.appId, QStringLiteral("blocked.app"));
        QVERIFY(!blockedProfile.isAllowed);
        QCOMPARE(blockedProfile.blockedConnections, blockedProfile.totalConnections);
    }

    // Whether the engine is there decides what the provider reports: without a handler it is
    // unavailable with the service's reason, the switch fails with that reason instead of doing
    // nothing, and kept rules are not counted as active; with an engine the switch turns it on.
    void engineStates_data()
    {
        QTest::addColumn<QString>("engine"); // "": no handler; "ok"; or the method that fails
        QTest::addColumn<FirewallEngineStatus>("status");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("toggleFailure");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<qint64>("activeRules");
        QTest::addColumn<qint64>("unenforcedRules");
        // The user's words; the service keeps its own account for the log (see withoutEngine).
        const QString missing = missingChannelReason(FirewallChannel::kName);
        QTest::newRow("no handler") << "" << FirewallEngineStatus::unavailable << missing << missing << false
                                    << qint64(0) << qint64(1);
        QTest::newRow("engine") << "ok" << FirewallEngineStatus::available << ""
                                << "" << true << qint64(1) << qint64(0);
        QTest::newRow("engine refuses enable")
            << "enable" << FirewallEngineStatus::available << ""
            << "Failed to enable firewall: engine refused" << false << qint64(1) << qint64(0);
        const QString broken = "Firewall engine failed to initialize: engine refused";
        QTest::newRow("engine fails to start") << "initialize" << FirewallEngineStatus::unavailable << broken
                                               << broken << false << qint64(0) << qint64(1);
    }
    void engineStates()
    {
        QFETCH(QString, engine);
        QFETCH(FirewallEngineStatus, status);
        QFETCH(QString, reason);
        QFETCH(QString, toggleFailure);
        QFETCH(bool, enabled);
        QFETCH(qint64, activeRules);
        QFETCH(qint64, unenforcedRules);
        std::optional<FakeEngine> handler;
        if (!engine.isEmpty()) {
            handler.emplace(m_messenger);
            if (engine != QLatin1String("ok"))
                handler->failing = engine;
        }
        NetworkFirewallProvider provider;
        await(provider.initialize());
        QCOMPARE(provider.engineState(), (FirewallEngineState{status, reason}));
        QCOMPARE(provider.enforcesRules(), status != FirewallEngineStatus::unavailable);

        QSignalSpy changed(&provider, &NetworkFirewallProvider::changed);
        const auto failure = kav::test::failureOf(provider.toggle());
        QCOMPARE(failure ? kav::test::messageOf(failure) : QString(), toggleFailure);
        QCOMPARE(provider.isEnabled(), enabled);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(provider.engineState(), (FirewallEngineState{status, reason}));
        QCOMPARE(await(provider.enable()), enabled);

        // Rules are kept either way; only an engine makes them active.
        const FirewallRule rule = provider.addRule("Block a.test", "a.test", RuleType::domain);
        provider.addRule("Block b.test", "b.test", RuleType::domain);
        provider.toggleRule(provider.rules().at(1).id, false);
        QCOMPARE(provider.rules().size(), 2);
        QCOMPARE(provider.service().getRules().size(), 2);
        QCOMPARE(provider.stats().activeRules, activeRules);
        QCOMPARE(provider.unenforcedRules(), unenforcedRules);
        provider.removeRule(rule.id);
        QCOMPARE(provider.stats().activeRules, 0);
        QCOMPARE(provider.unenforcedRules(), 0);
        QVERIFY(await(provider.disable()));
        QVERIFY(!provider.isEnabled());
        if (handler && enabled)
            QVERIFY(handler->methods().contains(QStringLiteral("disable")));
    }

    void statusColours()
    {
        QCOMPARE(NetworkFirewallProvider::getStatusColor(ConnectionStatus::pending), 0xFFFFB800u);
    }
};

QTEST_GUILESS_MAIN(TestNetworkFirewall)
#include "tst_network_firewall.moc"
