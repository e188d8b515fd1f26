// The Wi-Fi and DNS records: how platform maps become networks, the level parser, the signal and
// band readings the network cards draw, threat titles, and the readings of a DNS verdict.
#include "models/api/json_reader.h"
#include "models/network/wifi_dns_models.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace kav::app;

class TestWifiDnsModels : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void securityLevelFromPlatformText_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<WifiSecurityLevel>("level");
        QTest::newRow("missing") << QVariant() << WifiSecurityLevel::open;
        QTest::newRow("empty") << QVariant(QString()) << WifiSecurityLevel::open;
        QTest::newRow("none") << QVariant(QStringLiteral("NONE")) << WifiSecurityLevel::open;
        QTest::newRow("wpa3 and enterprise")
            << QVariant(QStringLiteral("WPA3-Enterprise")) << WifiSecurityLevel::wpa3;
        QTest::newRow("wpa2 enterprise")
            << QVariant(QStringLiteral("WPA2-EAP Enterprise")) << WifiSecurityLevel::enterprise;
        QTest::newRow("wpa2") << QVariant(QStringLiteral("[WPA2-PSK-CCMP]")) << WifiSecurityLevel::wpa2Psk;
        QTest::newRow("wpa with enterprise")
            << QVariant(QStringLiteral("WPA Enterprise")) << WifiSecurityLevel::wpaPsk;
        QTest::newRow("wep") << QVariant(QStringLiteral("WEP")) << WifiSecurityLevel::wep;
    }
    void securityLevelFromPlatformText()
    {
        QFETCH(QVariant, text);
        QFETCH(WifiSecurityLevel, level);
        const std::optional<QString> security =
            text.isValid() ? std::optional(text.toString()) : std::nullopt;
        QCOMPARE(parseWifiSecurityLevel(security), level);
    }

    void levelWords()
    {
        QCOMPARE(wifiSecurityLevelText(WifiSecurityLevel::wpa2Psk),
                 QStringLiteral("WifiSecurityLevel.wpa2Psk"));
        QCOMPARE(wifiSecurityLevelLabel(WifiSecurityLevel::open), QStringLiteral("Open (Unsecured)"));
        QVERIFY(isInsecureLevel(WifiSecurityLevel::wep) && !isInsecureLevel(WifiSecurityLevel::wpaPsk));
        QVERIFY(isStrongLevel(WifiSecurityLevel::enterprise) && !isStrongLevel(WifiSecurityLevel::wpaPsk));
    }

    void platformMaps()
    {
        const WifiNetwork bare = WifiNetwork::fromScanEntry({});
        QCOMPARE(bare.ssid, QStringLiteral("Hidden Network"));
        QCOMPARE(bare.bssid, QString());
        QCOMPARE(bare.securityLevel, WifiSecurityLevel::open);
        QCOMPARE(bare.signalStrength, -100);
        QCOMPARE(bare.frequency, 2400);
        QVERIFY(!bare.isConnected && !bare.isHidden);

        const WifiNetwork current = WifiNetwork::fromCurrentNetwork(
            {{"is_connected", false}, {"is_hidden", true}, {"ssid", QVariant()}, {"frequency", 5180}});
        QCOMPARE(current.ssid, QStringLiteral("Unknown"));
        QVERIFY(current.isConnected && !current.isHidden);
        QCOMPARE(current.frequency, 5180);

        const WifiNetwork empty = WifiNetwork::fromScanEntry({{"ssid", QString()}, {"is_hidden", true}});
        QCOMPARE(empty.ssid, QString());
        QCOMPARE(empty.displayName(), QStringLiteral("(Hidden Network)"));

        QVERIFY_THROWS_EXCEPTION(WifiRecordError, WifiNetwork::fromScanEntry({{"ssid", 5}}));
        QVERIFY_THROWS_EXCEPTION(WifiRecordError, WifiNetwork::fromScanEntry({{"frequency", "5 GHz"}}));
        QVERIFY_THROWS_EXCEPTION(WifiRecordError,
                                 WifiNetwork::fromCurrentNetwork({{"signal_strength", 1.5}}));
        QVERIFY_THROWS_EXCEPTION(WifiRecordError, WifiNetwork::fromScanEntry({{"is_hidden", "yes"}}));
    }

    void signalReading_data()
    {
        QTest::addColumn<int>("rssi");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("label");
        QTest::addColumn<SignalTone>("tone");
        QTest::newRow("-49") << -49 << 4 << "Excellent" << SignalTone::accent;
        QTest::newRow("-50") << -50 << 3 << "Excellent" << SignalTone::accent;
        QTest::newRow("-55") << -55 << 3 << "Excellent" << SignalTone::accent;
        QTest::newRow("-60") << -60 << 2 << "Good" << SignalTone::amber;
        QTest::newRow("-65") << -65 << 2 << "Good" << SignalTone::amber;
        QTest::newRow("-75") << -75 << 1 << "Fair" << SignalTone::error;
        QTest::newRow("-80") << -80 << 1 << "Poor" << SignalTone::error;
        QTest::newRow("-100") << -100 << 1 << "Poor" << SignalTone::error;
    }
    void signalReading()
    {
        QFETCH(int, rssi);
        QFETCH(int, bars);
        QFETCH(QString, label);
        QFETCH(SignalTone, tone);
        QCOMPARE(readSignal(rssi), (SignalReading{bars, label, tone}));
    }

    void bandAndAddress()
    {
        QCOMPARE(wifiBandText(5000), QStringLiteral("2.4 GHz"));
        QCOMPARE(wifiBandText(5001), QStringLiteral("5 GHz"));
        QCOMPARE(shortBssid(QStringLiteral("aa:bb:cc:dd:ee:ff")), QStringLiteral("aa:bb:cc..."));
        QCOMPARE(shortBssid(QStringLiteral("aa:bb:cc")), QStringLiteral("aa:bb:cc"));
        QCOMPARE(shortBssid(QString()), QString());
    }

    void threatWords_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("advice");
        QTest::newRow("unknown") << "foo_bar"
                                 << "Network Threat: FOO BAR"
                                 << "Investigate this threat and consider disconnecting from the network.";
        QTest::newRow("case-insensitive")
            << "MITM"
            << "Man-in-the-Middle Attack"
            << "Disconnect immediately. Do not enter any credentials or sensitive data.";
        QTest::newRow("dns") << "dns_hijacking"
                             << "DNS Hijacking Attempt"
                             << "Use secure DNS (DNS over HTTPS) and verify your DNS settings.";
    }
    void threatWords()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, advice);
        QCOMPARE(networkThreatTitle(type), title);
        QCOMPARE(networkThreatRecommendation(type), advice);
    }

    void dnsVerdictReadings()
    {
        DnsCheckResult result;
        QVERIFY(!result.hijackCheckPerformed() && !result.leakCheckUnavailable());
        result.hijackCheckStatus = QStringLiteral("performed: 2 canaries");
        result.leakCheckStatus = QStringLiteral("unavailable:  no zone ");
        QVERIFY(result.hijackCheckPerformed() && result.leakCheckUnavailable());
        result.hijackCheckStatus = QStringLiteral("Performed");
        QVERIFY(!result.hijackCheckPerformed());

        QCOMPARE(dnsStatusDetail(QStringLiteral("unavailable:  no zone: yet ")),
                 QStringLiteral("no zone: yet"));
        QCOMPARE(dnsStatusDetail(QStringLiteral("unavailable")), QStringLiteral("unavailable"));
        QCOMPARE(confidencePercent(0.876), 87);
        QCOMPARE(confidencePercent(0.29), 29); // 28.999... in binary
        QCOMPARE(confidencePercent(1e300), 1000000000);

        QVERIFY(!(DnsCanaryResolution{QStringLiteral("a"), {}, std::nullopt}.succeeded()));
        QVERIFY((
            DnsCanaryResolution{QStringLiteral("a"), {QStringLiteral("1.1.1.1")}, std::nullopt}.succeeded()));
    }

    void verdictCardLines_data()
    {
        QTest::addColumn<QString>("hijackStatus");
        QTest::addColumn<QString>("leakStatus");
        QTest::addColumn<QVariant>("confidence");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("leak");
        QTest::addColumn<QString>("sure");
        QTest::newRow("performed, bare") << "performed"
                                         << "unknown" << QVariant() << "performed"
                                         << "Leak check: unknown"
                                         << "";
        QTest::newRow("performed with confidence") << "performed: 2 canaries"
                                                   << "unavailable" << QVariant(0.876) << "2 canaries"
                                                   << "DNS leak check unavailable: unavailable"
                                                   << "We are 87% sure of this result";
        QTest::newRow("not performed") << "skipped: no answers"
                                       << "ok: clean" << QVariant(0.5) << "no answers"
                                       << "Leak check: ok: clean"
                                       << "";
    }
    void verdictCardLines()
    {
        QFETCH(QString, hijackStatus);
        QFETCH(QString, leakStatus);
        QFETCH(QVariant, confidence);
        DnsCheckResult result;
        result.hijackCheckStatus = hijackStatus;
        result.leakCheckStatus = leakStatus;
        if (confidence.isValid())
            result.confidence = confidence.toDouble();
        QTEST(dnsHijackDetail(result), "detail");
        QTEST(dnsLeakLine(result), "leak");
        QTEST(dnsConfidenceLine(result).value_or(QString()), "sure");
        result.hijackDescription = QStringLiteral("Rewritten");
        QCOMPARE(dnsHijackDetail(result),
                 result.hijackCheckPerformed() ? QStringLiteral("Rewritten") : dnsStatusDetail(hijackStatus));

        QCOMPARE(dnsCanaryLine({QStringLiteral("dns.google"), {}, QStringLiteral("lookup timed out")}),
                 QStringLiteral("dns.google \u2192 lookup failed (lookup timed out)"));
        QCOMPARE(dnsCanaryLine({QStringLiteral("a.example"), {"1.1.1.1", "::1"}, std::nullopt}),
                 QStringLiteral("a.example \u2192 1.1.1.1, ::1"));
    }

    void listedNetworks()
    {
        WifiNetwork joined;
        joined.ssid = QStringLiteral("HomeNet");
        joined.isConnected = true;
        WifiNetwork other;
        other.ssid = QStringLiteral("Homestead");
        WifiNetwork cafe;
        cafe.ssid = QStringLiteral("Cafe");
        const QList<WifiNetwork> nearby{joined, other, cafe};
        QCOMPARE(kav::app::listedNetworks(nearby, {}).size(), 2);
        QCOMPARE(kav::app::listedNetworks(nearby, QStringLiteral("NET")).size(), 0);
        QCOMPARE(kav::app::listedNetworks(nearby, QStringLiteral("mest")).first().ssid,
                 QStringLiteral("Homestead"));
    }

    void leakObservation()
    {
        QVERIFY(!DnsLeakObservation::fromJson(std::nullopt));
        QVERIFY(!DnsLeakObservation::fromJson(
            QJsonObject{{"observed_resolver_ip", ""}, {"resolver_asn", 13335}}));
        const auto seen =
            DnsLeakObservation::fromJson(QJsonObject{{"observed_resolver_ip", "9.9.9.9"},
                                                     {"observed_resolver_ips", QJsonArray{"9.9.9.9", 7}},
                                                     {"resolver_asn", 19281.7}});
        QVERIFY(seen);
        QCOMPARE(seen->observedResolverIps, (QStringList{"9.9.9.9", "7"}));
        QCOMPARE(seen->resolverAsn, std::optional<qint64>(19281));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError,
                                 DnsLeakObservation::fromJson(QJsonObject{{"observed_resolver_ip", 9}}));
    }
};

QTEST_GUILESS_MAIN(TestWifiDnsModels)
#include "tst_wifi_dns_models.moc"
