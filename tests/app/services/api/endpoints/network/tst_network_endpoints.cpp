// The network endpoints against a fake backend: what each method sends and how it reads the
// answer.
#include "models/api/json_reader.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::rawJson;
using kav::test::RecordedRequest;

class TestNetworkEndpoints : public QObject {
    Q_OBJECT

private:
    EndpointFixture f{EndpointFixture::deferred};

    KavandorApiClient &client() { return f.client(); }
    static QJsonValue sample(const char *name)
    {
        return EndpointFixture::sample(QStringLiteral("network/") + QString::fromLatin1(name));
    }

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void auditWifi()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/network/wifi/audit"),
                       FakeResponse::json(sample("wifi_audit.json")));
        const WifiAuditRequest request{QStringLiteral("CafeNet"), QStringLiteral("aa:bb:cc:dd:ee:ff"),
                                       QStringLiteral("enterprise"), -61};
        const auto result = await(client().auditWifi(request));
        QCOMPARE(result.threats().size(), 4);
        const auto sent = f.onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.json().toObject(),
                 (QJsonObject{{"current_network", QJsonObject{{"ssid", "CafeNet"},
                                                              {"bssid", "aa:bb:cc:dd:ee:ff"},
                                                              {"security_type", "wpa2"},
                                                              {"signal_level", -61},
                                                              {"is_connected", true},
                                                              {"is_hidden", false}}}}));
    }

    void auditWithoutRequiredKeys()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/network/wifi/audit"),
                       FakeResponse::json(QJsonObject{{"risk_level", "low"}}));
        const auto error = EndpointFixture::errorOf<JsonFormatError>(client().auditWifi({}));
        QVERIFY(error);
        QCOMPARE(error->message(),
                 QStringLiteral("Wi-Fi audit response missing required fields "
                                "(risk_level/risk_score/audited_at); received keys: risk_level"));
    }

    void rogueApScan()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                       FakeResponse::json(QJsonObject{{"access_points", QJsonArray{}}}));
        const QList<QJsonObject> points{{{"ssid", "A"}, {"bssid", "1"}}, {{"ssid", "B"}, {"bssid", "2"}}};
        QCOMPARE(await(client().scanRogueAPs(points)), (QJsonObject{{"access_points", QJsonArray{}}}));
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"access_points", QJsonArray{points[0], points[1]}}}));

        f.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"), FakeResponse::empty());
        QVERIFY(EndpointFixture::errorOf<JsonTypeError>(client().scanRogueAPs({})));
    }

    void trustedAps_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("count");
        QTest::newRow("under trusted_aps")
            << EndpointFixture::sampleBytes(QStringLiteral("network/trusted_aps.json")) << 1;
        QTest::newRow("bare array") << QByteArray(R"([{"id": "a"}, {"id": "b"}])") << 2;
        QTest::newRow("no list") << QByteArray(R"({"count": 2})") << 0;
    }

    void trustedAps()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, count);
        f.backend().on("GET", QStringLiteral("/api/v1/network/rogue-ap/trusted"), rawJson(answer));
        QCOMPARE(await(client().getTrustedAPs()).size(), count);
        QCOMPARE(f.onlyRequest().method, QByteArray("GET"));
    }

    void addAndRemoveTrustedAp()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/trusted"),
                       FakeResponse::json(QJsonObject{{"id", "t-9"}}));
        f.backend().on("DELETE", QStringLiteral("/api/v1/network/rogue-ap/trusted/t%2F9"),
                       FakeResponse::empty());
        QCOMPARE(await(client().addTrustedAP(QStringLiteral("Home"), QStringLiteral("aa:bb"))),
                 (QJsonObject{{"id", "t-9"}}));
        await(client().removeTrustedAP(QStringLiteral("t/9")));

        const auto requests = f.backend().requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].json().toObject(), (QJsonObject{{"ssid", "Home"}, {"bssid", "aa:bb"}}));
        QCOMPARE(requests[1].method, QByteArray("DELETE"));
        QCOMPARE(requests[1].path, QStringLiteral("/api/v1/network/rogue-ap/trusted/t%2F9"));
        QCOMPARE(requests[1].body, QByteArray());

        const auto error = EndpointFixture::errorOf<ApiError>(client().removeTrustedAP(QString()));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("INVALID_ARGUMENT")));
        QCOMPARE(f.backend().requests().size(), 2);
    }

    void vpnServersAreCachedForAnHour()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/vpn/servers"),
                       FakeResponse::json(sample("vpn_servers.json")));
        QCOMPARE(await(client().getVpnServers()).size(), 2);
        f.clock().setNow(f.clock().now().addSecs(3599));
        QCOMPARE(await(client().getVpnServers()).size(), 2);
        QCOMPARE(f.backend().count("GET", QStringLiteral("/api/v1/vpn/servers")), 1);
        f.clock().setNow(f.clock().now().addSecs(2));
        await(client().getVpnServers());
        QCOMPARE(f.backend().count("GET", QStringLiteral("/api/v1/vpn/servers")), 2);
    }

    void vpnBlockRules()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/vpn/blocked"),
                       FakeResponse::json(sample("vpn_rules.json")));
        const auto rules = await(client().getVpnBlockedDomains());
        QCOMPARE(rules.at(0).toObject().value("domain").toString(), QStringLiteral("tracker.example"));
        QCOMPARE(f.onlyRequest().query, QString());
    }

    void vpnBlockRulesWithoutList()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/vpn/blocked"),
                       FakeResponse::json(QJsonObject{{"domains", QJsonArray{}}}));
        const auto error = EndpointFixture::errorOf<ApiError>(client().getVpnBlockedDomains());
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("BAD_RESPONSE")));
        QCOMPARE(error->message(),
                 QStringLiteral("Unexpected VPN block rules response: missing \"rules\" list"));
    }

    void transportFailure()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/vpn/servers"), FakeResponse::drop());
        const auto error = EndpointFixture::errorOf<ApiError>(client().getVpnServers());
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("CONNECTION_ERROR")));
    }
};

QTEST_GUILESS_MAIN(TestNetworkEndpoints)
#include "tst_network_endpoints.moc"
