// Network models: the Wi-Fi audit request, the audit reader and its flattened threat rows.
#include "models/api/json_reader.h"
#include "models/api/network_models.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonDocument>
#include <QTest>

using namespace kav::app;

namespace {

QJsonObject object(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("network/") + name);
}

QString outcome(const QJsonObject &json)
{
    return kav::test::parseOutcome<WifiAuditResult>(json);
}

} // namespace

class TestNetworkModels : public QObject {
    Q_OBJECT

private slots:
    void auditThreats()
    {
        const auto result = WifiAuditResult::fromJson(sample(QStringLiteral("wifi_audit.json")));
        const QList<WifiThreat> expected{
            {QStringLiteral("weak_encryption"), SeverityLevel::high, QStringLiteral("WEP in use")},
            {QStringLiteral("unknown"), SeverityLevel::low, QStringLiteral("Defaults to low")},
            {QStringLiteral("rogue_ap"), SeverityLevel::high,
             QStringLiteral("Rogue access point detected: CafeNet")},
            {QStringLiteral("evil_twin"), SeverityLevel::critical, QStringLiteral("Same SSID, other vendor")},
        };
        QCOMPARE(result.threats(), expected);
        QCOMPARE(result.securityIssues[1].severity, QStringLiteral("low"));
    }

    void auditReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("threats");

        QTest::newRow("required keys only: no threats")
            << QByteArray(R"({"risk_level": "low", "risk_score": 1.5, "audited_at": "2026-03-01T10:00:00Z"})")
            << "ok" << 0;
        QTest::newRow("evil twin without description")
            << QByteArray(
                   R"({"risk_level": "low", "risk_score": 1, "audited_at": "2026-03-01T10:00:00Z", "evil_twin_detected": [{"ssid": "Lobby"}]})")
            << "ok" << 1;
        QTest::newRow("audited_at missing: received keys listed")
            << QByteArray(R"({"risk_level": "low", "risk_score": 1, "security_issues": []})")
            << "format: Wi-Fi audit response missing required fields (risk_level/risk_score/audited_at); "
               "received keys: risk_level, risk_score, security_issues"
            << 0;
        QTest::newRow("risk_score as text")
            << QByteArray(R"({"risk_level": "low", "risk_score": "1", "audited_at": "2026-03-01T10:00:00Z"})")
            << "type" << 0;
        QTest::newRow("type error before the missing key")
            << QByteArray(R"({"risk_level": 3})") << "type" << 0;
        QTest::newRow("malformed audited_at")
            << QByteArray(R"({"risk_level": "low", "risk_score": 1, "audited_at": "today"})")
            << "format: Invalid date-time under \"audited_at\": today" << 0;
        QTest::newRow("fractional signal strength")
            << QByteArray(
                   R"({"risk_level": "low", "risk_score": 1, "audited_at": "2026-03-01T10:00:00Z", "rogue_ap_detected": [{"ssid": "x", "signal_strength": -40.5}]})")
            << "type" << 0;
        QTest::newRow("network ssid of the wrong type")
            << QByteArray(
                   R"({"risk_level": "low", "risk_score": 1, "audited_at": "2026-03-01T10:00:00Z", "network": {"ssid": 7}})")
            << "type" << 0;
        QTest::newRow("recommendation that is not an object")
            << QByteArray(
                   R"({"risk_level": "low", "risk_score": 1, "audited_at": "2026-03-01T10:00:00Z", "recommendations": ["Use a VPN"]})")
            << "type" << 0;
    }

    void auditReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QFETCH(int, threats);
        QCOMPARE(outcome(object(json)), expected);
        if (expected == u"ok") {
            const auto rows = WifiAuditResult::fromJson(object(json)).threats();
            QCOMPARE(rows.size(), threats);
            if (threats == 1)
                QCOMPARE(rows[0].description, QStringLiteral("Evil twin attack detected on Lobby"));
        }
    }

    void issueSeverity_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QString>("level");
        QTest::newRow("safe is info") << "safe"
                                      << "info";
        QTest::newRow("low") << "low"
                             << "low";
        QTest::newRow("medium") << "medium"
                                << "medium";
        QTest::newRow("high") << "high"
                              << "high";
        QTest::newRow("critical") << "critical"
                                  << "critical";
        QTest::newRow("capitals") << "HIGH"
                                  << "unknown";
        QTest::newRow("info is not listed") << "info"
                                            << "unknown";
    }

    void issueSeverity()
    {
        QFETCH(QString, severity);
        QFETCH(QString, level);
        WifiSecurityIssue issue;
        issue.severity = severity;
        QCOMPARE(wireString(issue.severityLevel()), level);
    }

    void securityTypeNormalisation_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("sent");
        QTest::newRow("open") << "open"
                              << "open";
        QTest::newRow("wep") << "wep"
                             << "wep";
        QTest::newRow("wpaPsk") << "wpaPsk"
                                << "wpa";
        QTest::newRow("wpa2Psk") << "wpa2Psk"
                                 << "wpa2";
        QTest::newRow("wpa3") << "wpa3"
                              << "wpa3";
        QTest::newRow("enterprise") << "enterprise"
                                    << "wpa2";
        QTest::newRow("WPA2-Enterprise") << "WPA2-Enterprise"
                                         << "wpa2";
        QTest::newRow("WPA3-Enterprise") << "WPA3-Enterprise"
                                         << "wpa3";
        QTest::newRow("NONE") << "NONE"
                              << "open";
        QTest::newRow("empty") << ""
                               << "unknown";
    }

    void securityTypeNormalisation()
    {
        QFETCH(QString, input);
        QFETCH(QString, sent);
        QCOMPARE(WifiNetworkInfo::normalizeSecurityType(input), sent);
    }

    void requestJson()
    {
        const WifiAuditRequest request{QStringLiteral("CafeNet"), QStringLiteral("aa:bb"),
                                       QStringLiteral("wpa2Psk"), -55};
        QCOMPARE(
            request.toJson(),
            object(
                R"({"current_network": {"ssid": "CafeNet", "bssid": "aa:bb", "security_type": "wpa2", "signal_level": -55, "is_connected": true, "is_hidden": false}})"));
    }
};

QTEST_GUILESS_MAIN(TestNetworkModels)
#include "tst_network_models.moc"
