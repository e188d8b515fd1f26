// The network provider against a fake native Wi-Fi side, a fake resolver and the fake backend: the
// local threat rules, the backend audit and the counters, and the DNS security check's request,
// time-outs, gate, leak canary and strict reading of the answer.
#include "core/platform_messenger.h"
#include "models/settings/settings_keys.h"
#include "platform/wifi_channel.h"
#include "providers/network_provider.h"
#include "services/network/host_resolver.h"
#include <kavengine/channels.h>

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/network_fakes.h"

#include <QCoro/QCoroSignal>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString AuditPath = QStringLiteral("/api/v1/network/wifi/audit");

using WifiNative = kav::test::FakeWifiNative;
using kav::test::FakeResolver;

QVariantMap ap(const QString &ssid, const QString &bssid, const QString &security, int signal = -55)
{
    return {{"ssid", ssid}, {"bssid", bssid}, {"security", security}, {"signal_strength", signal}};
}

HostLookup answered(QStringList addresses)
{
    return FakeResolver::answered(std::move(addresses));
}
const HostLookup TimedOut = FakeResolver::timedOut();

QStringList *g_lines = nullptr;
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (g_lines)
        g_lines->append(message);
}

QStringList idsOf(const QList<NetworkThreat> &threats)
{
    QStringList ids;
    for (const NetworkThreat &threat : threats)
        ids << threat.id;
    return ids;
}

} // namespace

class TestNetworkProvider : public QObject {
    Q_OBJECT

    EndpointFixture f{EndpointFixture::deferred};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<FakeResolver> m_resolver;
    QStringList m_log;
    QtMessageHandler m_previous = nullptr;

    void answerDns(const QJsonObject &answer)
    {
        f.backend().on("POST", NetworkProvider::DnsCheckPath, FakeResponse::json(answer));
    }
    QList<kav::test::RecordedRequest> requestsTo(const QString &path)
    {
        QList<kav::test::RecordedRequest> found;
        for (const auto &request : f.backend().requests()) {
            if (request.path == path)
                found << request;
        }
        return found;
    }

private Q_SLOTS:
    void init()
    {
        f.setUp();
        setPlatformMessenger(&m_messenger);
        m_resolver = std::make_unique<FakeResolver>();
        m_resolver->table.insert(QStringLiteral("one.one.one.one"),
                                 answered({"1.1.1.1", "2606:4700:4700::1111"}));
        m_resolver->table.insert(QStringLiteral("dns.google"), answered({"8.8.8.8"}));
        HostResolver::setInstance(m_resolver.get());
        f.backend().on("GET", NetworkProvider::DnsLeakConfigPath,
                       FakeResponse::json(QJsonObject{{"leak_check_available", false}}));
        m_log.clear();
        g_lines = &m_log;
        m_previous = qInstallMessageHandler(captureLog);
    }
    void cleanup()
    {
        qInstallMessageHandler(m_previous);
        g_lines = nullptr;
        HostResolver::setInstance(nullptr);
        m_resolver.reset();
        setPlatformMessenger(nullptr);
        f.tearDown();
    }

    void evilTwinRule_data()
    {
        QTest::addColumn<QVariantList>("scan");
        QTest::addColumn<QStringList>("threats");
        QTest::newRow("open next to WPA2")
            << QVariantList{ap("Cafe", "aa:01", "Open"), ap("Cafe", "aa:02", "WPA2-PSK")}
            << QStringList{"evil_twin_aa:01"};
        QTest::newRow("two open next to WPA2")
            << QVariantList{ap("Cafe", "aa:01", "open"), ap("Cafe", "aa:03", "none"),
                            ap("Cafe", "aa:02", "WPA3")}
            << QStringList{"evil_twin_aa:01", "evil_twin_aa:03"};
        QTest::newRow("open next to WEP")
            << QVariantList{ap("Cafe", "aa:01", "Open"), ap("Cafe", "aa:02", "WEP")} << QStringList{};
        QTest::newRow("names differ in case")
            << QVariantList{ap("Cafe", "aa:01", "Open"), ap("cafe", "aa:02", "WPA2")} << QStringList{};
        QTest::newRow("same access point")
            << QVariantList{ap("Cafe", "aa:01", "Open"), ap("Cafe", "aa:01", "WPA2")} << QStringList{};
        QTest::newRow("nameless pair") << QVariantList{QVariantMap{{"bssid", "aa:01"}},
                                                       QVariantMap{{"bssid", "aa:02"}, {"security", "WPA2"}}}
                                       << QStringList{"evil_twin_aa:01"};
    }
    void evilTwinRule()
    {
        QFETCH(QVariantList, scan);
        QFETCH(QStringList, threats);
        WifiNative native(&m_messenger);
        native.answers.insert(QStringLiteral("scanNetworks"), scan);
        NetworkProvider provider;
        await(provider.scanNetworks());
        QVERIFY(!provider.isWifiUnavailable());
        QCOMPARE(idsOf(provider.threats()), threats);
        QCOMPARE(provider.stats().evilTwinsDetected, threats.size());
        QCOMPARE(provider.stats().totalScans, 1);
        QVERIFY(provider.isCurrentNetworkSecure());
        QCOMPARE(f.backend().count("POST", AuditPath), 0); // no current network, no audit
    }

    void withoutNativeWifi()
    {
        NetworkProvider provider;
        QSignalSpy changed(&provider, &NetworkProvider::changed);
        await(provider.refreshNetworkInfo());
        await(provider.scanNetworks());
        QVERIFY(!provider.currentNetwork());
        QVERIFY(provider.nearbyNetworks().isEmpty());
        QVERIFY(!provider.isScanning());
        QCOMPARE(provider.stats(), NetworkSecurityStats{});
        QCOMPARE(changed.count(), 4);
        QVERIFY(m_log.isEmpty());
        QVERIFY(provider.isWifiUnavailable());
    }

    void auditThreatsAndCounters()
    {
        WifiNative native(&m_messenger);
        native.answers.insert(QStringLiteral("getCurrentNetwork"),
                              QVariantMap{{"ssid", "Home"}, {"bssid", "c0:ff:ee"}, {"security", "WEP"}});
        native.answers.insert(QStringLiteral("scanNetworks"),
                              QVariantList{ap("Home", "c0:ff:ee", "WEP"), ap("Lib", "aa:01", "Open"),
                                           ap("Lib", "aa:02", "WPA2")});
        f.backend().on("POST", AuditPath,
                       FakeResponse::json(QJsonObject{
                           {"risk_level", "high"},
                           {"risk_score", 70},
                           {"audited_at", "2026-03-01T10:15:30Z"},
                           {"security_issues",
                            QJsonArray{QJsonObject{
                                {"type", "foo_bar"}, {"severity", "safe"}, {"description", "Odd beacon"}}}},
                           {"evil_twin_detected", QJsonArray{QJsonObject{{"ssid", "Home"}}}}}));
        NetworkProvider provider;
        await(provider.refreshNetworkInfo());
        await(provider.scanNetworks());

        QCOMPARE(f.backend().requests().last().json().toObject().value("current_network").toObject(),
                 (QJsonObject{{"ssid", "Home"},
                              {"bssid", "c0:ff:ee"},
                              {"security_type", "wep"},
                              {"signal_level", -100},
                              {"is_connected", true},
                              {"is_hidden", false}}));
        QCOMPARE(idsOf(provider.threats()),
                 (QStringList{"evil_twin_aa:01", "insecure_network", "wifi_c0:ff:ee_foo_bar_0",
                              "wifi_c0:ff:ee_evil_twin_1"}));
        const NetworkThreat insecure = provider.threats().at(1);
        QCOMPARE(insecure.description,
                 QStringLiteral("You are connected to a network using WEP encryption which is not secure."));
        const NetworkThreat odd = provider.threats().at(2);
        QCOMPARE(odd.title, QStringLiteral("Network Threat: FOO BAR"));
        QCOMPARE(odd.severity, QStringLiteral("info"));
        QCOMPARE(provider.threats().at(3).title, QStringLiteral("Evil Twin Detected"));
        QCOMPARE(provider.stats(), (NetworkSecurityStats{1, 4, 2, 2}));
        QVERIFY(!provider.isCurrentNetworkSecure());

        QSignalSpy changed(&provider, &NetworkProvider::changed);
        provider.dismissThreat(QStringLiteral("nothing"));
        provider.dismissThreat(QStringLiteral("insecure_network"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(provider.stats(), (NetworkSecurityStats{1, 3, 2, 2}));

        // The audit fails: logged, the scan still counts, and the local rule brings its threat back.
        f.backend().on("POST", AuditPath, FakeResponse::json(QJsonObject{}, 500));
        await(provider.scanNetworks());
        QCOMPARE(idsOf(provider.threats()), (QStringList{"evil_twin_aa:01", "insecure_network"}));
        QCOMPARE(provider.stats().totalScans, 2);
        QVERIFY(m_log.filter(QStringLiteral("NetworkProvider: Failed to audit network: ")).size() == 1);
    }

    void malformedScanEndsTheScan()
    {
        WifiNative native(&m_messenger);
        native.answers.insert(QStringLiteral("scanNetworks"), QVariantList{ap("A", "aa:01", "WPA2")});
        NetworkProvider provider;
        await(provider.scanNetworks());
        native.answers.insert(QStringLiteral("scanNetworks"),
                              QVariantList{ap("B", "bb:01", "Open"), QVariantMap{{"frequency", "5 GHz"}}});
        await(provider.scanNetworks());
        QCOMPARE(provider.nearbyNetworks().size(), 1);
        QCOMPARE(provider.nearbyNetworks().first().ssid, QStringLiteral("B"));
        QCOMPARE(provider.stats().totalScans, 1);
        QVERIFY(!provider.isScanning());

        native.answers.insert(QStringLiteral("scanNetworks"), QVariant());
        await(provider.scanNetworks());
        QVERIFY(provider.nearbyNetworks().isEmpty());
        QCOMPARE(provider.stats(), (NetworkSecurityStats{2, 0, 0, 0}));
    }

    void protectionSwitchedOff()
    {
        PreferenceStore::instance().setBool(QString::fromLatin1(settings_keys::protNetwork), false);
        WifiNative native(&m_messenger);
        NetworkProvider provider;
        await(provider.scanNetworks());
        await(provider.runDnsCheck());
        QVERIFY(native.calls.isEmpty());
        QVERIFY(m_resolver->asked.isEmpty());
        QCOMPARE(provider.dnsError(),
                 std::optional<QString>(QStringLiteral("Network protection is disabled in Settings.")));
    }

    // Both canaries answer, no native hint, a leak zone on offer: the request names what was seen.
    void dnsCheckRequest()
    {
        f.backend().on("GET", NetworkProvider::DnsLeakConfigPath,
                       FakeResponse::json(QJsonObject{{"leak_check_available", true},
                                                      {"canary_zone", "leak.example.test"}}));
        answerDns(QJsonObject{
            {"hijack_check_status", "performed"},
            {"provider", QJsonObject{{"name", "Cloudflare"}}},
            {"hijack_details", QJsonObject{{"confidence", 0.876}}},
            {"security_issues", QJsonArray{QJsonObject{{"title", "Plain"}, {"description", "Unencrypted"}},
                                           QJsonObject{{"description", "Alone"}}}},
            {"is_secure", true},
            {"leak_observation", QJsonObject{{"observed_resolver_ip", "9.9.9.9"}}}});
        NetworkProvider provider;
        QSignalSpy changed(&provider, &NetworkProvider::changed);
        await(provider.runDnsCheck());
        QCOMPARE(changed.count(), 2);
        QVERIFY(!provider.isCheckingDns());
        QCOMPARE(provider.dnsError(), std::nullopt);

        QCOMPARE(m_resolver->asked.size(), 3);
        for (const auto &[host, timeout] : m_resolver->asked)
            QCOMPARE(timeout, 8000ms);
        const QString canary = m_resolver->asked.at(2).first;
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{32}\\.leak\\.example\\.test$"))
                     .match(canary)
                     .hasMatch(),
                 qPrintable(canary));

        const auto posts = requestsTo(NetworkProvider::DnsCheckPath);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(posts.first().json().toObject(),
                 (QJsonObject{
                     {"current_dns", ""},
                     {"check_hijack", true},
                     {"check_leaks", true},
                     {"leak_canary_token", canary.left(32)},
                     {"client_resolutions",
                      QJsonArray{
                          QJsonObject{{"canary", "one.one.one.one"},
                                      {"resolved_ips", QJsonArray{"1.1.1.1", "2606:4700:4700::1111"}}},
                          QJsonObject{{"canary", "dns.google"}, {"resolved_ips", QJsonArray{"8.8.8.8"}}}}}}));
        QVERIFY(m_log.contains(QStringLiteral("DNS check: resolver hint unavailable (no native handler)")));

        const DnsCheckResult result = *provider.dnsCheckResult();
        QVERIFY(result.hijackCheckPerformed() && !result.isHijacked);
        QCOMPARE(result.providerName, std::optional<QString>(QStringLiteral("Cloudflare")));
        QCOMPARE(result.confidence, std::optional<double>(0.876));
        QCOMPARE(result.securityIssues, (QStringList{"Plain: Unencrypted", "Alone"}));
        QCOMPARE(result.leakCheckStatus, QStringLiteral("unknown"));
        QCOMPARE(result.canaryResolutions.size(), 2);
        QCOMPARE(result.resolverHint, std::nullopt);
        QCOMPARE(result.checkedAt, f.clock().now());
        QVERIFY(provider.threats().isEmpty());
    }

    void dnsCheckWithHintAndOneFailedCanary()
    {
        WifiNative native(&m_messenger);
        native.answers.insert(QStringLiteral("getDnsServers"), QVariantList{"192.168.1.1", "9.9.9.9"});
        m_resolver->table.insert(QStringLiteral("dns.google"), TimedOut);
        answerDns(QJsonObject{});
        NetworkProvider provider;
        await(provider.runDnsCheck());
        const QJsonObject body = requestsTo(NetworkProvider::DnsCheckPath).first().json().toObject();
        QCOMPARE(body.value("current_dns").toString(), QStringLiteral("192.168.1.1"));
        QCOMPARE(body.value("client_resolutions").toArray(),
                 (QJsonArray{QJsonObject{{"canary", "one.one.one.one"},
                                         {"resolved_ips", QJsonArray{"1.1.1.1", "2606:4700:4700::1111"}},
                                         {"resolver_hint", "192.168.1.1,9.9.9.9"}}}));
        QVERIFY(!body.contains("leak_canary_token"));
        const DnsCheckResult result = *provider.dnsCheckResult();
        QCOMPARE(result.canaryResolutions.at(1).error,
                 std::optional<QString>(QStringLiteral("lookup timed out")));
        QCOMPARE(result.resolverHint, std::optional<QString>(QStringLiteral("192.168.1.1,9.9.9.9")));
        QCOMPARE(result.hijackCheckStatus, QStringLiteral("unknown"));
    }

    void dnsCheckGate()
    {
        m_resolver->table.insert(QStringLiteral("one.one.one.one"), TimedOut);
        m_resolver->table.insert(QStringLiteral("dns.google"), answered({}));
        NetworkProvider provider;
        await(provider.runDnsCheck());
        QCOMPARE(provider.dnsError(), std::optional<QString>(QStringLiteral(
                                          "DNS check could not run: local canary resolution failed "
                                          "(one.one.one.one: lookup timed out; dns.google: no answers)")));
        QVERIFY(f.backend().requests().isEmpty());
        QVERIFY(!provider.dnsCheckResult());

        // With a native hint the check goes on without any canary.
        WifiNative native(&m_messenger);
        native.answers.insert(QStringLiteral("getDnsServers"), QVariantList{"10.0.0.1"});
        answerDns(QJsonObject{});
        await(provider.runDnsCheck());
        QCOMPARE(provider.dnsError(), std::nullopt);
        QCOMPARE(
            requestsTo(NetworkProvider::DnsCheckPath).first().json().toObject().value("client_resolutions"),
            QJsonValue(QJsonArray()));
    }

    void leakZoneCaching()
    {
        answerDns(QJsonObject{});
        NetworkProvider provider;
        await(provider.runDnsCheck()); // configuration: no leak check offered
        await(provider.runDnsCheck());
        QCOMPARE(f.backend().count("GET", NetworkProvider::DnsLeakConfigPath), 1);
        QCOMPARE(m_resolver->asked.size(), 4);

        answerDns(QJsonObject{{"leak_canary_zone", "z.example.test"}});
        await(provider.runDnsCheck());
        answerDns(QJsonObject{{"leak_canary_zone", "bad zone;$(reboot)"}});
        await(provider.runDnsCheck());
        QVERIFY(m_resolver->asked.last().first.endsWith(QStringLiteral(".z.example.test")));
        await(provider.runDnsCheck());
        QVERIFY(m_resolver->asked.last().first.endsWith(QStringLiteral(".z.example.test")));
        QCOMPARE(f.backend().count("GET", NetworkProvider::DnsLeakConfigPath), 1);
    }

    void leakConfigFailureOrUnusableZone()
    {
        answerDns(QJsonObject{});
        f.backend().on("GET", NetworkProvider::DnsLeakConfigPath, FakeResponse::json(QJsonObject{}, 503));
        NetworkProvider provider;
        await(provider.runDnsCheck());
        QVERIFY(m_log.filter(QStringLiteral("DNS check: leak canary config unavailable: ")).size() == 1);
        f.backend().on(
            "GET", NetworkProvider::DnsLeakConfigPath,
            FakeResponse::json(QJsonObject{{"leak_check_available", true}, {"canary_zone", "a..b"}}));
        await(provider.runDnsCheck());
        QVERIFY(f.backend().count("GET", NetworkProvider::DnsLeakConfigPath) >= 2);
        QCOMPARE(m_resolver->asked.size(), 4); // canaries only, never a leak name under "a..b"
        for (const auto &request : requestsTo(NetworkProvider::DnsCheckPath))
            QVERIFY(!request.json().toObject().contains("leak_canary_token"));
    }

    void unusableZones_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<bool>("usable");
        QTest::newRow("plain") << "leak.example.test" << true;
        QTest::newRow("hyphen inside") << "a-b.example" << true;
        QTest::newRow("empty label") << "a..b" << false;
        QTest::newRow("trailing dot") << "example.test." << false;
        QTest::newRow("leading hyphen") << "-a.example" << false;
        QTest::newRow("blank") << "a b.example" << false;
        QTest::newRow("underscore") << "a_b.example" << false;
        QTest::newRow("too long") << QString(221, QLatin1Char('a')) << false;
        QTest::newRow("long label") << QString(64, QLatin1Char('a')) + ".x" << false;
    }
    void unusableZones()
    {
        QFETCH(QString, zone);
        QFETCH(bool, usable);
        QCOMPARE(NetworkProvider::isUsableCanaryZone(zone), usable);
    }

    void strictAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("is_secure as text") << FakeResponse::json(QJsonObject{{"is_secure", "yes"}});
        QTest::newRow("is_hijacked as text") << FakeResponse::json(QJsonObject{{"is_hijacked", "true"}});
        QTest::newRow("issue not an object")
            << FakeResponse::json(QJsonObject{{"security_issues", QJsonArray{1}}});
        QTest::newRow("issues not a list") << FakeResponse::json(QJsonObject{{"security_issues", "none"}});
        QTest::newRow("provider as text") << FakeResponse::json(QJsonObject{{"provider", "x"}});
        QTest::newRow("confidence as text")
            << FakeResponse::json(QJsonObject{{"hijack_details", QJsonObject{{"confidence", "high"}}}});
        QTest::newRow("observation address as number") << FakeResponse::json(
            QJsonObject{{"leak_observation", QJsonObject{{"observed_resolver_ip", 5}}}});
        QTest::newRow("zone as number") << FakeResponse::json(QJsonObject{{"leak_canary_zone", 5}});
        QTest::newRow("a list") << FakeResponse::json(QJsonArray{});
        QTest::newRow("server error") << FakeResponse::json(QJsonObject{}, 500);
    }
    void strictAnswer()
    {
        QFETCH(FakeResponse, answer);
        answerDns(QJsonObject{{"is_hijacked", true}, {"hijack_check_status", "performed"}});
        NetworkProvider provider;
        await(provider.runDnsCheck());
        const QDateTime first = provider.dnsCheckResult()->checkedAt;
        f.clock().advance(1s);
        f.backend().on("POST", NetworkProvider::DnsCheckPath, answer);
        await(provider.runDnsCheck());
        QVERIFY2(provider.dnsError() && provider.dnsError()->startsWith(QStringLiteral("DNS check failed: ")),
                 qPrintable(provider.dnsError().value_or(QStringLiteral("no error"))));
        QCOMPARE(provider.dnsCheckResult()->checkedAt, first);
        QVERIFY(provider.dnsCheckResult()->isHijacked);
        QCOMPARE(idsOf(provider.threats()), QStringList{"dns_hijacking_local"});
        QVERIFY(m_log.contains(*provider.dnsError()));
    }

    void hijackThreatFollowsTheVerdict()
    {
        NetworkProvider provider;
        answerDns(QJsonObject{{"is_hijacked", true}});
        await(provider.runDnsCheck());
        await(provider.runDnsCheck());
        QCOMPARE(provider.threats().size(), 1);
        const NetworkThreat threat = provider.threats().first();
        QCOMPARE(threat.id, QStringLiteral("dns_hijacking_local"));
        QCOMPARE(threat.severity, QStringLiteral("critical"));
        QCOMPARE(threat.description,
                 QStringLiteral(
                     "The DNS resolver used by this device is rewriting answers for well-known domains."));
        QCOMPARE(provider.stats().threatsDetected, 0); // recounted at the next scan or dismissal

        answerDns(QJsonObject{{"is_hijacked", true},
                              {"hijack_details", QJsonObject{{"description", "Rewritten"}}}});
        await(provider.runDnsCheck());
        QCOMPARE(provider.threats().first().description, QStringLiteral("Rewritten"));
        answerDns(QJsonObject{{"is_hijacked", false}});
        await(provider.runDnsCheck());
        QVERIFY(provider.threats().isEmpty());
    }

    void secondCheckWhileOneRuns()
    {
        answerDns(QJsonObject{});
        m_resolver->hold();
        NetworkProvider provider;
        auto first = provider.runDnsCheck();
        QTRY_VERIFY(provider.isCheckingDns());
        QSignalSpy changed(&provider, &NetworkProvider::changed);
        await(provider.runDnsCheck());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(m_resolver->asked.size(), 1);
        m_resolver->release();
        await(first);
        QVERIFY(!provider.isCheckingDns());
        QCOMPARE(requestsTo(NetworkProvider::DnsCheckPath).size(), 1);
    }

    // The system resolver on this machine: an answer for the loopback name, and the time-out on the
    // injected clock firing before any answer is delivered.
    void systemResolver()
    {
        SystemHostResolver system;
        const HostLookup local = await(system.lookup(QStringLiteral("localhost"), 8000ms));
        QCOMPARE(local.outcome, HostLookup::Outcome::answered);
        QVERIFY(local.addresses.contains(QStringLiteral("127.0.0.1")) ||
                local.addresses.contains(QStringLiteral("::1")));

        auto pending = system.lookup(QStringLiteral("localhost"), 8000ms);
        f.clock().advance(8000ms);
        QCOMPARE(await(pending).outcome, HostLookup::Outcome::timedOut);
    }
};

QTEST_GUILESS_MAIN(TestNetworkProvider)
#include "tst_network_provider.moc"
