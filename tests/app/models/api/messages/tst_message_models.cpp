// Message verdict models: the folding of the verdict scale, the strict verdict reader and the
// derived getters.
#include "models/api/json_reader.h"
#include "models/api/message_models.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <limits>

using namespace kav::app;

namespace {

QJsonObject object(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("messages/") + name);
}

// A minimal valid verdict with `extra` laid over it.
QJsonObject verdict(const QByteArray &extra)
{
    QJsonObject json =
        object(R"({"is_threat": true, "threat_level": "high", "analyzed_at": "2026-03-01T10:00:00Z"})");
    const QJsonObject overlay = object(extra);
    for (auto it = overlay.begin(); it != overlay.end(); ++it) {
        if (it->isUndefined() || (it->isString() && it->toString() == u"<remove>"))
            json.remove(it.key());
        else
            json.insert(it.key(), *it);
    }
    return json;
}

QString outcome(const QJsonObject &json)
{
    return kav::test::parseOutcome<SmsAnalysisResult>(json);
}

} // namespace

class TestMessageModels : public QObject {
    Q_OBJECT

private slots:
    void fullVerdict()
    {
        const auto result = SmsAnalysisResult::fromJson(sample(QStringLiteral("sms_verdict.json")));
        QCOMPARE(result.id, QStringLiteral("ver-1"));
        QCOMPARE(result.messageId, QStringLiteral("msg-1"));
        QCOMPARE(result.threatLevel, SmsThreatLevel::suspicious);
        QCOMPARE(result.rawThreatLevel(), QStringLiteral("medium"));
        QCOMPARE(result.threatType, std::optional(SmsThreatType::smishing));
        QCOMPARE(result.threats,
                 (QList<SmsThreat>{{SmsThreatType::smishing, SeverityLevel::medium,
                                    QStringLiteral("Delivery fee lure with a shortened link")}}));
        QCOMPARE(result.confidence, 0.82);
        QCOMPARE(result.recommendation(),
                 std::optional<QString>(QStringLiteral("Do not open the link\nDelete the message")));
        QCOMPARE(result.urls.size(), 1);
        QCOMPARE(result.urls[0].domain, std::optional<QString>(QStringLiteral("bit.ly")));
        QCOMPARE(result.urls[0].threatTypes, std::optional(QStringList{QStringLiteral("phishing")}));
        QVERIFY(result.urls[0].isMalicious && result.urls[0].isShortened);
        QCOMPARE(result.matchedPatterns(),
                 (QStringList{QStringLiteral("delivery_fee"), QStringLiteral("short_link")}));
        QVERIFY(result.senderAnalysis);
        QCOMPARE(result.senderAnalysis->spoofTarget, std::optional<QString>(QStringLiteral("ParcelPost")));
        QCOMPARE(result.senderAnalysis->notes,
                 std::optional(QStringList{QStringLiteral("Spoofs a carrier")}));
        QCOMPARE(result.senderAnalysis->riskScore, 0.7);
        QCOMPARE(result.detectedIntents(),
                 (QList<SuspiciousIntent>{SuspiciousIntent::fear, SuspiciousIntent::greed}));
        QCOMPARE(result.analyzedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 15, 30), QTimeZone::utc()));
    }

    void threatLevelFolding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // wire string of the member, or the error message
        QTest::newRow("safe") << "safe"
                              << "safe";
        QTest::newRow("low") << "low"
                             << "suspicious";
        QTest::newRow("medium") << "medium"
                                << "suspicious";
        QTest::newRow("suspicious") << "suspicious"
                                    << "suspicious";
        QTest::newRow("high") << "high"
                              << "dangerous";
        QTest::newRow("dangerous") << "dangerous"
                                   << "dangerous";
        QTest::newRow("critical") << "critical"
                                  << "critical";
        QTest::newRow("capital S") << "Safe"
                                   << "Unknown SMS threat level: \"Safe\"";
        QTest::newRow("info is not a message level") << "info"
                                                     << "Unknown SMS threat level: \"info\"";
        QTest::newRow("surrounding space") << " high"
                                           << "Unknown SMS threat level: \" high\"";
        QTest::newRow("empty") << ""
                               << "Unknown SMS threat level: \"\"";
    }

    void threatLevelFolding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QString actual;
        try {
            actual = wireString(smsThreatLevelFromString(text));
        } catch (const JsonFormatError &error) {
            actual = error.message();
        }
        QCOMPARE(actual, expected);
    }

    void threatLevelRanksAndColours()
    {
        QCOMPARE(rank(SmsThreatLevel::safe), 0);
        QCOMPARE(rank(SmsThreatLevel::critical), 3);
        QCOMPARE(colorArgb(SmsThreatLevel::safe), QRgb(0xFFC6FF3D));
        QCOMPARE(colorArgb(SmsThreatLevel::suspicious), QRgb(0xFFFFB800));
        QCOMPARE(colorArgb(SmsThreatLevel::dangerous), QRgb(0xFFFF3DA6));
        QCOMPARE(colorArgb(SmsThreatLevel::critical), QRgb(0xFFE0354A));
    }

    void threatTypeAliases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("wire");
        const QList<std::pair<const char *, const char *>> rows{
            {"phishing", "phishing"},
            {"smishing", "smishing"},
            {"suspicious_link", "smishing"},
            {"malware", "malware"},
            {"malware_link", "malware"},
            {"scam", "scam"},
            {"tech_support_scam", "scam"},
            {"spam", "spam"},
            {"impersonation", "executive_impersonation"},
            {"executive_impersonation", "executive_impersonation"},
            {"bank_fraud", "bank_fraud"},
            {"banking_fraud", "bank_fraud"},
            {"delivery_scam", "delivery_scam"},
            {"package_delivery_scam", "delivery_scam"},
            {"otp_fraud", "otp_fraud"},
            {"premium_rate", "premium_rate"},
            {"Phishing", "unknown"},
            {"crypto_scam", "unknown"},
        };
        for (const auto &[text, wire] : rows)
            QTest::newRow(text) << QString::fromLatin1(text) << QString::fromLatin1(wire);
    }

    void threatTypeAliases()
    {
        QFETCH(QString, text);
        QFETCH(QString, wire);
        QCOMPARE(wireString(smsThreatTypeFromString(text)), wire);
    }

    void verdictReading_data()
    {
        QTest::addColumn<QByteArray>("overlay");
        QTest::addColumn<QString>("expected"); // outcome() of the parse
        QTest::addColumn<QString>("threat");   // "<type>/<severity>" of the one threat, "-" for none
        QTest::addColumn<QString>("type");     // the verdict's type, "-" for none
        QTest::addColumn<double>("confidence");

        const QString missing = QStringLiteral("format: SMS analysis response is missing \"%1\"");
        QTest::newRow("dangerous: severity unknown") << QByteArray(R"({"threat_level": "dangerous"})") << "ok"
                                                     << "unknown/unknown"
                                                     << "-" << 0.0;
        QTest::newRow("not a threat: no threats whatever the level")
            << QByteArray(R"({"is_threat": false, "threat_level": "critical"})") << "ok"
            << "-"
            << "-" << 0.0;
        QTest::newRow("empty type is none") << QByteArray(R"({"threat_type": ""})") << "ok"
                                            << "unknown/high"
                                            << "-" << 0.0;
        QTest::newRow("unlisted type is unknown") << QByteArray(R"({"threat_type": "lottery"})") << "ok"
                                                  << "unknown/high"
                                                  << "unknown" << 0.0;
        QTest::newRow("confidence above 1") << QByteArray(R"({"confidence": 1.7})") << "ok"
                                            << "unknown/high"
                                            << "-" << 1.0;
        QTest::newRow("confidence below 0") << QByteArray(R"({"confidence": -0.2})") << "ok"
                                            << "unknown/high"
                                            << "-" << 0.0;
        QTest::newRow("is_threat missing")
            << QByteArray(R"({"is_threat": "<remove>"})") << missing.arg(u"is_threat") << ""
            << "" << 0.0;
        QTest::newRow("is_threat as a string")
            << QByteArray(R"({"is_threat": "true"})") << missing.arg(u"is_threat") << ""
            << "" << 0.0;
        QTest::newRow("threat_level missing wins over is_threat")
            << QByteArray(R"({"threat_level": "<remove>", "is_threat": "<remove>"})")
            << missing.arg(u"threat_level") << ""
            << "" << 0.0;
        QTest::newRow("threat_level as a number")
            << QByteArray(R"({"threat_level": 3})") << missing.arg(u"threat_level") << ""
            << "" << 0.0;
        QTest::newRow("analyzed_at missing")
            << QByteArray(R"({"analyzed_at": "<remove>"})") << missing.arg(u"analyzed_at") << ""
            << "" << 0.0;
        QTest::newRow("level outside the table")
            << QByteArray(R"({"threat_level": "Safe"})") << "format: Unknown SMS threat level: \"Safe\""
            << ""
            << "" << 0.0;
        QTest::newRow("malformed analyzed_at") << QByteArray(R"({"analyzed_at": "yesterday"})")
                                               << "format: Invalid date-time under \"analyzed_at\": yesterday"
                                               << ""
                                               << "" << 0.0;
        QTest::newRow("url that is not an object") << QByteArray(R"({"urls": ["x"]})") << "type"
                                                   << ""
                                                   << "" << 0.0;
        QTest::newRow("content of the wrong type") << QByteArray(R"({"content": 5})") << "type"
                                                   << ""
                                                   << "" << 0.0;
        QTest::newRow("sender analysis of the wrong type")
            << QByteArray(R"({"sender_analysis": "x"})") << "type"
            << ""
            << "" << 0.0;
    }

    void verdictReading()
    {
        QFETCH(QByteArray, overlay);
        QFETCH(QString, expected);
        QFETCH(QString, threat);
        QFETCH(QString, type);
        QFETCH(double, confidence);

        const QJsonObject json = verdict(overlay);
        QCOMPARE(outcome(json), expected);
        if (expected != u"ok")
            return;
        const auto result = SmsAnalysisResult::fromJson(json);
        const QString threatText =
            result.threats.isEmpty()
                ? QStringLiteral("-")
                : wireString(result.threats[0].threatType) + u'/' + wireString(result.threats[0].threatLevel);
        QCOMPARE(result.threats.size() <= 1, true);
        QCOMPARE(threatText, threat);
        QCOMPARE(result.threatType ? wireString(*result.threatType) : QStringLiteral("-"), type);
        QCOMPARE(result.confidence, confidence);
        QCOMPARE(result.recommendation(), std::nullopt);
        QCOMPARE(result.detectedIntents(), QList<SuspiciousIntent>{});
    }

    void senderAnalysis_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("spoofTarget"); // "-" for none
        QTest::addColumn<bool>("hasNotes");
        QTest::newRow("brand only") << QByteArray(R"({"spoofed_brand": "Bank"})") << "Bank" << false;
        QTest::newRow("target wins") << QByteArray(R"({"spoof_target": "Post", "spoofed_brand": "Bank"})")
                                     << "Post" << false;
        QTest::newRow("null target falls back")
            << QByteArray(R"({"spoof_target": null, "spoofed_brand": "Bank"})") << "Bank" << false;
        QTest::newRow("empty notes") << QByteArray(R"({"notes": ""})") << "-" << false;
        QTest::newRow("notes") << QByteArray(R"({"notes": "n"})") << "-" << true;
    }

    void senderAnalysis()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, spoofTarget);
        QFETCH(bool, hasNotes);
        const auto sender = SenderAnalysis::fromJson(object(json));
        QCOMPARE(sender.spoofTarget.value_or(QStringLiteral("-")), spoofTarget);
        QCOMPARE(sender.notes.has_value(), hasNotes);
        QCOMPARE(sender.riskScore, 0.0);
    }

    // The shown level: "safe" only without any warning sign in the result; each sign alone turns a
    // safe level into suspicious, and a level that already warns is shown as received.
    void shownLevelNeedsASafeResult_data()
    {
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<SmsThreatLevel>("shown");
        const QByteArray safe = R"("is_threat": false, "threat_level": "safe")";
        const auto row = [&](const char *name, const QByteArray &more, bool warns, SmsThreatLevel shown) {
            QTest::newRow(name) << (QByteArray("{") + safe + (more.isEmpty() ? "" : ", ") + more + "}")
                                << warns << shown;
        };
        row("nothing", "", false, SmsThreatLevel::safe);
        row("plain sender and link",
            R"("sender_analysis": {"sender": "Bank", "risk_score": 0.1},
               "urls": [{"url": "https://bank.example", "is_malicious": false}])",
            false, SmsThreatLevel::safe);
        row("threat flag", R"("is_threat": true)", true, SmsThreatLevel::suspicious);
        row("malicious link", R"("urls": [{"url": "http://bit.ly/x", "is_malicious": true}])", true,
            SmsThreatLevel::suspicious);
        row("spoofed sender", R"("sender_analysis": {"sender": "+1555", "is_spoofed": true})", true,
            SmsThreatLevel::suspicious);
        row("known spammer", R"("sender_analysis": {"sender": "+1555", "is_known_spammer": true})", true,
            SmsThreatLevel::suspicious);
        row("note on the sender", R"("sender_analysis": {"sender": "+1555", "notes": "Spoofs a carrier"})",
            true, SmsThreatLevel::suspicious);
        row("matched pattern", R"("pattern_matches": [{"pattern_name": "delivery_fee"}])", true,
            SmsThreatLevel::suspicious);
        row("suspicious intent", R"("intent_analysis": {"fear_factor": 0.4})", true,
            SmsThreatLevel::suspicious);
        QTest::newRow("critical stays") << QByteArray(R"({"threat_level": "critical", "is_threat": true})")
                                        << true << SmsThreatLevel::critical;
        QTest::newRow("dangerous without signs")
            << QByteArray(R"({"threat_level": "high", "is_threat": false})") << false
            << SmsThreatLevel::dangerous;
    }
    void shownLevelNeedsASafeResult()
    {
        QFETCH(QByteArray, extra);
        QFETCH(bool, warns);
        QFETCH(SmsThreatLevel, shown);
        const SmsAnalysisResult result = SmsAnalysisResult::fromJson(verdict(extra));
        QCOMPARE(result.hasWarningSigns(), warns);
        QCOMPARE(result.shownLevel(), shown);
    }

    void intents()
    {
        SmsIntentAnalysis intent;
        QCOMPARE(intent.detectedIntents(), QList<SuspiciousIntent>{});
        intent.urgency = std::numeric_limits<double>::quiet_NaN();
        intent.rewardPromise = 0.1;
        intent.personalData = true;
        QCOMPARE(intent.detectedIntents(),
                 (QList<SuspiciousIntent>{SuspiciousIntent::reward, SuspiciousIntent::greed}));
        intent.urgency = 0.9;
        intent.fearFactor = 0.2;
        QCOMPARE(intent.detectedIntents(),
                 (QList<SuspiciousIntent>{SuspiciousIntent::urgency, SuspiciousIntent::fear,
                                          SuspiciousIntent::reward, SuspiciousIntent::greed}));
        // The detail screen picks icons by these indices.
        QCOMPARE(int(SuspiciousIntent::greed), 6);
        QCOMPARE(label(SuspiciousIntent::fear), QStringLiteral("fear"));
    }

    void requestJson()
    {
        QCOMPARE(SmsAnalysisRequest{QStringLiteral("hi")}.toJson(), object(R"({"body": "hi"})"));
        const SmsAnalysisRequest full{QStringLiteral("hi"), QStringLiteral("+1555"),
                                      QDateTime(QDate(2026, 3, 1), QTime(12, 0, 5), QTimeZone(3600))};
        QCOMPARE(full.toJson(),
                 object(R"({"body": "hi", "sender": "+1555", "timestamp": "2026-03-01T11:00:05.000Z"})"));
    }
};

QTEST_GUILESS_MAIN(TestMessageModels)
#include "tst_message_models.moc"
