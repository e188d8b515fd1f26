// Link and QR models: the link verdict with its derived threat and advice, the domain record with
// its getters, the link categories and the strict QR verdict reader.
#include "core/clock.h"
#include "models/api/json_reader.h"
#include "models/api/link_models.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace kav::app;

namespace {

QJsonObject object(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("links/") + name);
}

QJsonObject overlaid(QJsonObject json, const QByteArray &extra)
{
    const QJsonObject overlay = object(extra);
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        if (it->isString() && it->toString() == u"<remove>")
            json.remove(it.key());
        else
            json.insert(it.key(), *it);
    }
    return json;
}

// "format: <message>", "type", or "ok".
template<typename T> QString outcome(const QJsonObject &json)
{
    return kav::test::parseOutcome<T>(json);
}

const QByteArray kMinimalUrl =
    R"({"url": "https://x.example", "is_safe": true, "should_block": false, "category": "safe", "threat_level": "info", "checked_at": "2026-03-01T10:00:00Z"})";

const QByteArray kMinimalDomain =
    R"({"domain": "x.example", "category": "safe", "threat_level": "info", "risk_score": 0, "is_malicious": false, "is_blocked": false})";

const QByteArray kMinimalQr = R"({"threat_level": "safe", "scanned_at": "2026-03-01T10:00:00Z"})";

} // namespace

class TestLinkModels : public QObject {
    Q_OBJECT

private slots:
    void fullUrlVerdict()
    {
        const auto result = UrlReputationResult::fromJson(sample(QStringLiteral("url_verdict.json")));
        QCOMPARE(result.url, QStringLiteral("http://login-bank.example/verify"));
        QCOMPARE(result.category, UrlCategory::phishing);
        QCOMPARE(result.threatLevel, SeverityLevel::high);
        QCOMPARE(result.threats, QList<UrlThreat>{UrlThreat{QStringLiteral("Known phishing page")}});
        QCOMPARE(result.recommendation, std::optional<QString>(QStringLiteral("Known phishing page")));
        QCOMPARE(result.riskScore(), 0.425);
        QCOMPARE(result.categories(), QList<UrlCategory>{UrlCategory::phishing});
        QCOMPARE(result.campaignName, std::optional<QString>(QStringLiteral("BankLure")));
        QCOMPARE(result.threatActorName, std::nullopt);
        QVERIFY(result.cacheHit);
        QCOMPARE(result.checkedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30), QTimeZone::utc()));
    }

    void urlVerdict_data()
    {
        QTest::addColumn<QByteArray>("overlay");
        QTest::addColumn<QString>("expected"); // outcome
        QTest::addColumn<QString>("threat");   // the one threat's description, "-" for none
        QTest::addColumn<QString>("advice");   // recommendation, "-" for none

        QTest::newRow("unsafe without texts: flagged by display name")
            << QByteArray(R"({"is_safe": false, "category": "drive_by_download"})") << "ok"
            << "Flagged as drive-by download"
            << "-";
        QTest::newRow("command and control in lower case")
            << QByteArray(R"({"is_safe": false, "category": "command_and_control", "description": ""})")
            << "ok"
            << "Flagged as command & control"
            << "-";
        QTest::newRow("description when there is no block reason")
            << QByteArray(R"({"is_safe": false, "description": "Looks odd"})") << "ok"
            << "Looks odd"
            << "-";
        QTest::newRow("safe and not blocked: no threat whatever the category")
            << QByteArray(R"({"category": "malware", "description": "x"})") << "ok"
            << "-"
            << "-";
        QTest::newRow("blocked with a reason: threat and advice")
            << QByteArray(R"({"should_block": true, "block_reason": "Malware host", "warnings": ["w"]})")
            << "ok"
            << "Malware host"
            << "Malware host";
        QTest::newRow("not blocked: warnings joined by one space")
            << QByteArray(R"({"block_reason": "r", "warnings": ["New domain", "Odd TLD"]})") << "ok"
            << "-"
            << "New domain Odd TLD";
        QTest::newRow("unknown category name falls back")
            << QByteArray(R"({"is_safe": false, "category": "Phishing"})") << "ok"
            << "Flagged as unknown"
            << "-";
        QTest::newRow("checked_at missing: received keys listed")
            << QByteArray(R"({"checked_at": "<remove>"})")
            << "format: URL check response missing required fields "
               "(url/is_safe/should_block/category/threat_level/checked_at); received keys: "
               "category, is_safe, should_block, threat_level, url"
            << ""
            << "";
        QTest::newRow("null counts as missing")
            << QByteArray(R"({"url": null})")
            << "format: URL check response missing required fields "
               "(url/is_safe/should_block/category/threat_level/checked_at); received keys: "
               "category, checked_at, is_safe, should_block, threat_level, url"
            << ""
            << "";
        QTest::newRow("is_safe as a string is a type error")
            << QByteArray(R"({"is_safe": "false"})") << "type"
            << ""
            << "";
        QTest::newRow("malformed checked_at") << QByteArray(R"({"checked_at": "soon"})")
                                              << "format: Invalid date-time under \"checked_at\": soon"
                                              << ""
                                              << "";
    }

    void urlVerdict()
    {
        QFETCH(QByteArray, overlay);
        QFETCH(QString, expected);
        QFETCH(QString, threat);
        QFETCH(QString, advice);

        const QJsonObject json = overlaid(object(kMinimalUrl), overlay);
        QCOMPARE(outcome<UrlReputationResult>(json), expected);
        if (expected != u"ok")
            return;
        const auto result = UrlReputationResult::fromJson(json);
        QVERIFY(result.threats.size() <= 1);
        QCOMPARE(result.threats.isEmpty() ? QStringLiteral("-") : result.threats[0].description, threat);
        QCOMPARE(result.recommendation.value_or(QStringLiteral("-")), advice);
    }

    void riskScore_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<double>("expected");
        QTest::newRow("high without confidence") << "high" << 0.0 << 0.85;
        QTest::newRow("high at 0.5") << "high" << 0.5 << 0.425;
        QTest::newRow("info whatever the confidence") << "info" << 0.9 << 0.0;
        QTest::newRow("confidence 3 counts as 1") << "critical" << 3.0 << 1.0;
        QTest::newRow("negative confidence: base") << "low" << -1.0 << 0.35;
        QTest::newRow("medium") << "medium" << 1.0 << 0.6;
        QTest::newRow("unknown level") << "severe" << 1.0 << 0.0;
    }

    void riskScore()
    {
        QFETCH(QString, level);
        QFETCH(double, confidence);
        QFETCH(double, expected);
        UrlReputationResult result;
        result.threatLevel = severityLevelFromString(level);
        result.confidence = confidence;
        QCOMPARE(result.riskScore(), expected);
    }

    void categories()
    {
        const auto all = allUrlCategories();
        QCOMPARE(all.size(), 24);
        for (const auto category : all)
            QCOMPARE(urlCategoryFromString(wireString(category)), category);
        QCOMPARE(displayName(UrlCategory::parked), QStringLiteral("Parked Domain"));
        QCOMPARE(displayName(UrlCategory::suspiciousTld), QStringLiteral("Suspicious TLD"));
        QCOMPARE(urlCategoryFromString(u" spam"), UrlCategory::unknown);
        UrlReputationResult unknown;
        QCOMPARE(unknown.categories(), QList<UrlCategory>{});
    }

    void fullDomainRecord()
    {
        const auto record = DomainReputation::fromJson(sample(QStringLiteral("domain_reputation.json")));
        QCOMPARE(record.category, UrlCategory::phishing);
        QCOMPARE(record.reputationScore(), 70.0);
        QCOMPARE(record.ssl(), std::optional(SslInfo{false, std::nullopt}));
        QCOMPARE(record.asnOrg(), std::optional<QString>(QStringLiteral("AS64500 Example Hosting")));
        QCOMPARE(record.registrantCountry(), std::nullopt);
        QCOMPARE(record.registrar, std::optional<QString>(QStringLiteral("Example Registrar")));
        QVERIFY(record.isNewDomain && record.isMalicious && !record.isBlocked);
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 59), QTimeZone::utc());
        QCOMPARE(record.ageInDays(now), 9); // 9 days 23:59 truncate to 9

        ManualClock clock;
        ScopedClock scoped(clock);
        clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()));
        QCOMPARE(record.ageInDays(), 10);
    }

    void domainRecord_data()
    {
        QTest::addColumn<QByteArray>("overlay");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("hasFirstSeen");
        QTest::addColumn<QString>("ssl"); // "-", "valid/<issuer>", "invalid/-"
        QTest::addColumn<double>("reputation");

        QTest::newRow("zero time is no date")
            << QByteArray(R"({"first_seen": "0001-01-01T00:00:00Z"})") << "ok" << false << "-" << 100.0;
        QTest::newRow("unparsable first_seen is no date")
            << QByteArray(R"({"first_seen": "long ago"})") << "ok" << false << "-" << 100.0;
        QTest::newRow("certificate with issuer")
            << QByteArray(R"({"cert_valid": true, "cert_issuer": "Example CA", "risk_score": 0.3})") << "ok"
            << false << "valid/Example CA" << 70.0;
        QTest::newRow("risk above 1 clamps")
            << QByteArray(R"({"risk_score": 1.5})") << "ok" << false << "-" << 0.0;
        QTest::newRow("is_blocked missing")
            << QByteArray(R"({"is_blocked": "<remove>"})")
            << "format: Domain reputation response missing required fields "
               "(domain/category/threat_level/risk_score/is_malicious/is_blocked); received keys: "
               "category, domain, is_malicious, risk_score, threat_level"
            << false << "" << 0.0;
        QTest::newRow("threat_level is required too")
            << QByteArray(R"({"threat_level": "<remove>"})")
            << "format: Domain reputation response missing required fields "
               "(domain/category/threat_level/risk_score/is_malicious/is_blocked); received keys: "
               "category, domain, is_blocked, is_malicious, risk_score"
            << false << "" << 0.0;
        QTest::newRow("risk_score as text")
            << QByteArray(R"({"risk_score": "0.3"})") << "type" << false << "" << 0.0;
        QTest::newRow("tags of the wrong type")
            << QByteArray(R"({"tags": "a"})") << "type" << false << "" << 0.0;
    }

    void domainRecord()
    {
        QFETCH(QByteArray, overlay);
        QFETCH(QString, expected);
        QFETCH(bool, hasFirstSeen);
        QFETCH(QString, ssl);
        QFETCH(double, reputation);

        const QJsonObject json = overlaid(object(kMinimalDomain), overlay);
        QCOMPARE(outcome<DomainReputation>(json), expected);
        if (expected != u"ok")
            return;
        const auto record = DomainReputation::fromJson(json);
        QCOMPARE(record.firstSeen.has_value(), hasFirstSeen);
        if (!hasFirstSeen)
            QCOMPARE(record.ageInDays(QDateTime::currentDateTime()), 0);
        const auto info = record.ssl();
        const QString sslText =
            !info ? QStringLiteral("-")
                  : (info->isValid() ? QStringLiteral("valid/") : QStringLiteral("invalid/")) +
                        info->issuer.value_or(QStringLiteral("-"));
        QCOMPARE(sslText, ssl);
        QCOMPARE(record.reputationScore(), reputation);
    }

    void fullQrVerdict()
    {
        const auto result = QrScanResult::fromJson(sample(QStringLiteral("qr_verdict.json")));
        QCOMPARE(result.threatLevel, QrThreatLevel::high);
        QCOMPARE(result.threatScore, 100.0);
        QCOMPARE(result.riskScore(), 1.0);
        QCOMPARE(result.analysisDuration, std::optional(std::chrono::microseconds(1234)));
        QCOMPARE(result.contentType, QStringLiteral("url"));
        QCOMPARE(result.parsedContent, std::optional(QJsonObject{{"url", "https://pay.example/?to=x"}}));
        QVERIFY(result.hasThreats());
        QCOMPARE(result.threats.size(), 2);
        QCOMPARE(result.threats[0].severity, SeverityLevel::high);
        QCOMPARE(result.threats[0].threatIntelMatch->confidence, 87);
        QCOMPARE(result.threats[0].threatIntelMatch->threatActor, std::nullopt);
        QCOMPARE(result.threats[1], QrThreat{});
        QCOMPARE(result.threats[1].type, QStringLiteral("unknown"));
        QCOMPARE(result.recommendation(), std::optional<QString>(QStringLiteral(
                                              "Do not pay\nReport the code\nShortened payment link")));
        QVERIFY(result.shouldBlock && !result.isSafe);
    }

    void qrVerdict_data()
    {
        QTest::addColumn<QByteArray>("overlay");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("level");

        QTest::newRow("unknown is a level") << QByteArray(R"({"threat_level": "unknown"})") << "ok"
                                            << "unknown";
        QTest::newRow("critical") << QByteArray(R"({"threat_level": "critical"})") << "ok"
                                  << "critical";
        QTest::newRow("word outside the table")
            << QByteArray(R"({"threat_level": "severe"})") << "format: Unknown QR threat level: \"severe\""
            << "";
        QTest::newRow("case matters")
            << QByteArray(R"({"threat_level": "High"})") << "format: Unknown QR threat level: \"High\""
            << "";
        QTest::newRow("threat_level missing") << QByteArray(R"({"threat_level": "<remove>"})")
                                              << "format: QR scan response is missing \"threat_level\""
                                              << "";
        QTest::newRow("threat_level not a string")
            << QByteArray(R"({"threat_level": 2})") << "format: QR scan response is missing \"threat_level\""
            << "";
        QTest::newRow("scanned_at missing") << QByteArray(R"({"scanned_at": "<remove>"})")
                                            << "format: QR scan response is missing \"scanned_at\""
                                            << "";
        QTest::newRow("malformed scanned_at")
            << QByteArray(R"({"scanned_at": "x"})") << "format: Invalid date-time under \"scanned_at\": x"
            << "";
        QTest::newRow("threat that is not an object") << QByteArray(R"({"threats": [1]})") << "type"
                                                      << "";
        QTest::newRow("duration of the wrong type") << QByteArray(R"({"analysis_duration": "1s"})") << "type"
                                                    << "";
    }

    void qrVerdict()
    {
        QFETCH(QByteArray, overlay);
        QFETCH(QString, expected);
        QFETCH(QString, level);
        const QJsonObject json = overlaid(object(kMinimalQr), overlay);
        QCOMPARE(outcome<QrScanResult>(json), expected);
        if (expected != u"ok")
            return;
        const auto result = QrScanResult::fromJson(json);
        QCOMPARE(wireString(result.threatLevel), level);
        QCOMPARE(result.contentType, QStringLiteral("unknown"));
        QCOMPARE(result.analysisDuration, std::nullopt);
        QCOMPARE(result.recommendation(), std::nullopt);
        QVERIFY(!result.hasThreats());
    }

    void qrLevelsAndRequest()
    {
        QCOMPARE(rank(QrThreatLevel::critical), 4);
        QCOMPARE(rank(QrThreatLevel::unknown), 0);
        QCOMPARE((QrScanRequest{QStringLiteral("WIFI:S:x;;"), true}).toJson(),
                 object(R"({"content": "WIFI:S:x;;", "is_image": false})"));
    }
};

QTEST_GUILESS_MAIN(TestLinkModels)
#include "tst_link_models.moc"
