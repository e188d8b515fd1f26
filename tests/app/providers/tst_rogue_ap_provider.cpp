// Rogue access points: the backend's words read into levels, kinds and security, the scan through a
// fake Wi-Fi component and without one, the alert texts, trust (one entry per access point) and the
// three switches.
#include "core/platform_messenger.h"
#include "platform/wifi_channel.h"
#include "providers/rogue_ap_provider.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/network_fakes.h"

#include <kavengine/channels.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;

namespace {

QJsonObject ap(const QString &ssid, const QString &bssid, const char *level, const char *security = "WPA2")
{
    return QJsonObject{{"ssid", ssid}, {"bssid", bssid}, {"threat_level", level}, {"security", security}};
}

} // namespace

class TestRogueApProvider : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::Deferred{}};
    kav::engine::BinaryMessenger m_messenger;
    int m_wifiCalls = 0;

    void serveWifi()
    {
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(WifiChannel::kName))
            .setMethodCallHandler([this](const kav::engine::MethodCall &, kav::engine::MethodResult result) {
                ++m_wifiCalls;
                result.success(QVariantList{QVariantMap{{"ssid", "Cafe"}, {"bssid", "x"}}});
            });
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.setUp();
        setPlatformMessenger(&m_messenger);
        m_wifiCalls = 0;
    }
    void cleanup()
    {
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(WifiChannel::kName))
            .setMethodCallHandler({});
        setPlatformMessenger(nullptr);
        m_fixture.tearDown();
    }

    void readsEntries_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("ssid");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("security");
        QTest::addColumn<QList<int>>("threats");
        QTest::newRow("defaults") << "{}" << true << "Unknown" << int(APThreatLevel::unknown)
                                  << int(WiFiSecurity::unknown) << QList<int>{};
        QTest::newRow("hidden name, words in any case")
            << R"({"ssid":"","threat_level":"HIGH","security":"wpa2","signal_strength":-61.7})" << true << ""
            << int(APThreatLevel::dangerous) << int(WiFiSecurity::wpa2) << QList<int>{};
        QTest::newRow("combined security is unknown")
            << R"({"threat_level":"info","security":"WPA2-PSK"})" << true << "Unknown"
            << int(APThreatLevel::unknown) << int(WiFiSecurity::unknown) << QList<int>{};
        QTest::newRow("threat words")
            << R"({"threat_level":"medium","security":"none","threats":["EVIL_TWIN","gremlins",null,"eviltwin","mac_spoofing"]})"
            << true << "Unknown" << int(APThreatLevel::suspicious) << int(WiFiSecurity::open)
            << QList<int>{int(APThreatType::evilTwin), int(APThreatType::evilTwin),
                          int(APThreatType::macSpoofing)};
        QTest::newRow("number as name") << R"({"ssid":5})" << false << "" << 0 << 0 << QList<int>{};
        QTest::newRow("number as threat") << R"({"threats":[1]})" << false << "" << 0 << 0 << QList<int>{};
    }
    void readsEntries()
    {
        QFETCH(QString, json);
        QFETCH(bool, readable);
        try {
            const DetectedAP entry = DetectedAP::fromJson(QJsonDocument::fromJson(json.toUtf8()).object());
            QVERIFY(readable);
            QTEST(entry.ssid, "ssid");
            QTEST(int(entry.threatLevel), "level");
            QTEST(int(entry.security), "security");
            QList<int> threats;
            for (APThreatType type : entry.threats)
                threats << int(type);
            QTEST(threats, "threats");
        } catch (const RogueApFormatError &) {
            QVERIFY(!readable);
        }
    }

    void scansAndAlerts()
    {
        serveWifi();
        m_fixture.backend().on(
            "GET", QStringLiteral("/api/v1/network/rogue-ap/trusted"),
            FakeResponse::json(QJsonObject{
                {"trusted_aps", QJsonArray{QJsonObject{{"id", "t-1"}, {"ssid", "B"}, {"bssid", "b"}}}}}));
        QJsonArray points{ap("A", "a", "dangerous"), ap("B", "b", "critical"), ap("C", "c", "suspicious"),
                          ap("D", "d", "high"),      ap("E", "e", "medium"),   ap("F", "f", "safe"),
                          ap("G", "g", "low")};
        QJsonObject open = ap("Lobby", "l", "none", "OPEN");
        open.insert("is_connected", true);
        points.append(open);
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", points}}));
        RogueAPProvider provider;
        await(provider.initialize());
        QCOMPARE(m_wifiCalls, 1);
        QCOMPARE(
            m_fixture.backend().requests().last().json().toObject().value("access_points").toArray().size(),
            1);
        QCOMPARE(provider.stats(), (RogueAPStats{8, 3, 2, 2}));
        QCOMPARE(provider.connectedAP()->ssid, QStringLiteral("Lobby"));
        QCOMPARE(provider.statusMessage(), QStringLiteral("Scan complete"));
        QVERIFY(!provider.isScanning() && !provider.isLoading());
        // B is trusted: counted, but no alert names it.
        const QList<RogueApNotice> alerts = provider.scanAlerts();
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts[0].title, QStringLiteral("4 rogue access points detected"));
        QCOMPARE(alerts[0].body,
                 QStringLiteral(
                     "Dangerous Wi-Fi nearby: A, C, D and 1 more. Auto-protection cannot switch your VPN "
                     "on this build — connect your VPN or switch networks manually."));
        QCOMPARE(alerts[1],
                 (RogueApNotice{"Connected to an unencrypted network",
                                "The network \"Lobby\" has no encryption. Traffic on it can be read by "
                                "others nearby.",
                                false}));
        await(provider.updateSettings(false, std::nullopt, false));
        QCOMPARE(provider.scanAlerts().size(), 1);
        QVERIFY(provider.scanAlerts().first().body.endsWith("and 1 more."));
        QCOMPARE(m_fixture.prefs().getBool(RogueAPProvider::AutoProtectKey), false);
        QCOMPARE(m_fixture.prefs().getBool(RogueAPProvider::AlertOnRogueKey), true);
        QCOMPARE(m_fixture.prefs().getBool(RogueAPProvider::AlertOnOpenKey), false);

        // One access point and three give their own titles and no "more" part.
        m_fixture.backend().on(
            "POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
            FakeResponse::json(QJsonObject{{"access_points", QJsonArray{ap("A", "a", "high")}}}));
        await(provider.scanForAPs());
        QCOMPARE(provider.scanAlerts().first().title, QStringLiteral("Rogue access point detected"));
        QCOMPARE(provider.scanAlerts().first().body, QStringLiteral("Dangerous Wi-Fi nearby: A."));
        // An answer without a list empties everything.
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{}));
        await(provider.scanForAPs());
        QCOMPARE(provider.stats(), RogueAPStats{});
        QVERIFY(!provider.connectedAP());
        QVERIFY(provider.scanAlerts().isEmpty());
    }

    // A scan that cannot ask the Wi-Fi component ends at once and says so (first without any handler,
    // then with the row's); a component error of its own ends the scan as failed, never as an empty
    // clean result; one that answered, even with nothing, goes on to the backend and clears the mark.
    void wifiOutcomes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("classified");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no handler") << "" << true << "Not available on this device" << 0 << "";
        QTest::newRow("method not served") << "missing" << true << "Not available on this device" << 0 << "";
        QTest::newRow("cannot scan here")
            << "UNSUPPORTED" << true << "Not available on this device" << 0 << "";
        QTest::newRow("scan failed") << "ERROR" << false << "Scan failed" << 0
                                     << "Wi-Fi scan failed: no scan";
        QTest::newRow("nothing in range") << "empty" << false << "Scan complete" << 1 << "";
    }
    void wifiOutcomes()
    {
        QFETCH(QString, reply);
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", QJsonArray{}}}));
        RogueAPProvider provider;
        await(provider.initialize());
        QVERIFY(provider.isWifiUnavailable());
        QCOMPARE(provider.progress(), 1.0);
        QCOMPARE(provider.statusMessage(), QStringLiteral("Not available on this device"));
        QVERIFY(!provider.isScanning() && !provider.isLoading());
        QVERIFY(provider.autoProtect() && provider.alertOnRogue() && provider.alertOnOpen());

        if (!reply.isEmpty()) {
            kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(WifiChannel::kName))
                .setMethodCallHandler(
                    [this, reply](const kav::engine::MethodCall &, kav::engine::MethodResult result) {
                        ++m_wifiCalls;
                        if (reply == u"missing")
                            result.notImplemented();
                        else if (reply == u"empty")
                            result.success(QVariantList{});
                        else
                            result.error(reply, QStringLiteral("no scan"));
                    });
        }
        await(provider.scanForAPs());
        QCOMPARE(m_wifiCalls, reply.isEmpty() ? 0 : 1);
        QTEST(provider.isWifiUnavailable(), "unavailable");
        QTEST(provider.statusMessage(), "status");
        QCOMPARE(provider.progress(), 1.0);
        QVERIFY(!provider.isScanning());
        QTEST(m_fixture.backend().count("POST", QStringLiteral("/api/v1/network/rogue-ap/scan")),
              "classified");
        QTEST(provider.scanError().value_or(QString()), "failure");
        QCOMPARE(provider.stats().totalAPs, 0);
    }

    // A backend that fails the classification fails the scan too; the next scan that completes
    // clears the failure.
    void backendFailureFailsTheScan()
    {
        kav::test::FakeWifiNative native(&m_messenger);
        native.answers.insert("scanWifiNetworks", QVariantList{});
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", "none"}}));
        RogueAPProvider provider;
        await(provider.scanForAPs());
        QCOMPARE(provider.statusMessage(), QStringLiteral("Scan failed"));
        QVERIFY(provider.scanError() &&
                provider.scanError()->startsWith(QStringLiteral("Rogue AP scan failed: ")));
        QVERIFY(!provider.isScanning());
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/scan"),
                               FakeResponse::json(QJsonObject{{"access_points", QJsonArray{}}}));
        await(provider.scanForAPs());
        QCOMPARE(provider.statusMessage(), QStringLiteral("Scan complete"));
        QVERIFY(!provider.scanError());
    }

    void trustsOnce()
    {
        m_fixture.backend().on("GET", QStringLiteral("/api/v1/network/rogue-ap/trusted"),
                               FakeResponse::json(QJsonObject{{"trusted_aps", QJsonArray{}}}));
        m_fixture.backend().on("POST", QStringLiteral("/api/v1/network/rogue-ap/trusted"),
                               FakeResponse::json(QJsonObject{}));
        m_fixture.backend().on(
            "DELETE", QRegularExpression("^/api/v1/network/rogue-ap/trusted/.*"),
            [](const kav::test::RecordedRequest &) { return FakeResponse::json(QJsonObject{}, 500); });
        RogueAPProvider provider;
        await(provider.initialize());
        DetectedAP office;
        office.ssid = "Office";
        office.bssid = "00:11:22:33:44:55";
        QVERIFY(await(provider.addTrustedAP(office)));
        QVERIFY(await(provider.addTrustedAP(office)));
        QCOMPARE(provider.trustedAPs().size(), 1);
        QCOMPARE(m_fixture.backend().count("POST", QStringLiteral("/api/v1/network/rogue-ap/trusted")), 1);
        // Without an id in the answer the entry is keyed by the current milliseconds.
        QCOMPARE(provider.trustedAPs().first().id,
                 QString::number(m_fixture.clock().now().toMSecsSinceEpoch()));
        QVERIFY(provider.isTrusted(office));
        QVERIFY(!await(provider.removeTrustedAP(provider.trustedAPs().first().id)));
        QCOMPARE(provider.trustedAPs().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestRogueApProvider)
#include "tst_rogue_ap_provider.moc"
