// Scam detection: reading the backend's verdicts and what a malformed one says, the on-device keyword
// check that answers when the backend cannot be reached, the pattern catalogue and phone checks.
#include "providers/scam_detection_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString AnalyzePath = QStringLiteral("/api/v1/scam/analyze");
const QString PatternsPath = QStringLiteral("/api/v1/scam/patterns");

} // namespace

class TestScamDetectionProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    void replies_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("recommendations");
        QTest::addColumn<QString>("riskLevel");
        QTest::newRow("no verdict")
            << QJsonObject{{"risk_score", 0.5}}
            << "Failed to parse analysis response: Malformed scam analysis response: missing "
               "\"is_scam\""
            << QStringList() << "";
        QTest::newRow("no score")
            << QJsonObject{{"is_scam", true}}
            << "Failed to parse analysis response: Malformed scam analysis response: missing "
               "\"risk_score\"/\"confidence\""
            << QStringList() << "";
        QTest::newRow("indicators not a list")
            << QJsonObject{{"is_scam", true}, {"confidence", 0.5}, {"indicators", "x"}}
            << "Failed to parse analysis response: Malformed scam analysis response: \"indicators\" is not a "
               "list"
            << QStringList() << "";
        QTest::newRow("indicator not an object")
            << QJsonObject{{"is_scam", true}, {"confidence", 0.5}, {"indicators", QJsonArray{"urgency"}}}
            << "Failed to parse analysis response: Malformed scam analysis response: indicator is not an "
               "object"
            << QStringList() << "";
        QTest::newRow("indicator without description")
            << QJsonObject{{"is_scam", true},
                           {"confidence", 0.5},
                           {"indicators", QJsonArray{QJsonObject{{"type", "u"}}}}}
            << "Failed to parse analysis response: Malformed scam indicator: missing \"type\"/\"description\""
            << QStringList() << "";
        QTest::newRow("score of the wrong kind") << QJsonObject{{"is_scam", true}, {"confidence", "high"}}
                                                 << "Analysis failed: " << QStringList() << "";
        QTest::newRow("tips win over recommendation, even empty")
            << QJsonObject{{"is_scam", true},
                           {"risk_score", 0.8},
                           {"safety_tips", QJsonArray{}},
                           {"recommendation", "a"}}
            << "" << QStringList() << "High";
        QTest::newRow("tips keep their texts")
            << QJsonObject{{"is_scam", true}, {"risk_score", 0.1}, {"safety_tips", QJsonArray{"a", 1, "b"}}}
            << "" << QStringList{"a", "b"} << "Low";
        QTest::newRow("recommendation lines") << QJsonObject{{"is_scam", true},
                                                             {"confidence", 0.3},
                                                             {"severity", "none"},
                                                             {"recommendation", " a \n\n  \nb"}}
                                              << "" << QStringList{" a ", "b"} << "Safe";
    }
    void replies()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        QFETCH(QStringList, recommendations);
        QFETCH(QString, riskLevel);
        env.backend().on("POST", AnalyzePath, FakeResponse::json(reply));
        ScamDetectionProvider provider;
        const auto result = await(provider.analyzeText(QStringLiteral("hi")));
        if (!error.isEmpty()) {
            QVERIFY(!result);
            QVERIFY2(provider.error()->startsWith(error), qPrintable(*provider.error()));
            if (!error.endsWith(QStringLiteral(": ")))
                QCOMPARE(*provider.error(), error);
            QCOMPARE(provider.totalScanned(), 0);
        } else {
            QVERIFY(result);
            QCOMPARE(result->recommendations, recommendations);
            QCOMPARE(result->riskLevel(), riskLevel);
            QCOMPARE(provider.totalScanned(), 1);
            QVERIFY(!provider.error());
        }
        QCOMPARE(provider.isAnalyzing(), false);
    }

    void requestCarriesTheContentType()
    {
        env.backend().on("POST", AnalyzePath,
                         FakeResponse::json(QJsonObject{{"is_scam", false}, {"confidence", 0.1}}));
        ScamDetectionProvider provider;
        await(provider.analyzeUrl(QStringLiteral("http://a.test")));
        QCOMPARE(
            env.onlyRequest().json().toObject(),
            QJsonObject({{"content", "http://a.test"}, {"content_type", "url"}, {"url", "http://a.test"}}));
    }

    void offlineCheck_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<int>("scamType"); // -1: none
        QTest::addColumn<int>("indicators");
        QTest::newRow("confirm immediately counts twice")
            << "Please CONFIRM IMMEDIATELY" << int(ScamContentType::text) << 0.3 << "low" << -1 << 2;
        QTest::newRow("three urgency words") << "urgent: act now, expires" << int(ScamContentType::text)
                                             << 0.45 << "low" << int(ScamType::unknown) << 3;
        QTest::newRow("authority set last") << "gift card prize from PayPal" << int(ScamContentType::text)
                                            << 0.7 << "high" << int(ScamType::impersonation) << 3;
        QTest::newRow("irs inside a word")
            << "first" << int(ScamContentType::text) << 0.2 << "none" << -1 << 1;
        QTest::newRow("clamped")
            << "urgent immediately act now limited time expire wire transfer bitcoin winner"
            << int(ScamContentType::text) << 1.0 << "critical" << int(ScamType::lottery) << 8;
        QTest::newRow("suffix at the end only")
            << "http://win.xyz/" << int(ScamContentType::url) << 0.0 << "none" << -1 << 0;
        QTest::newRow("shortener and suffix")
            << "http://bit.ly.top" << int(ScamContentType::url) << 0.25 << "none" << -1 << 2;
        QTest::newRow("url tests are case-sensitive")
            << "http://BIT.LY/A.TOP" << int(ScamContentType::url) << 0.0 << "none" << -1 << 0;
        QTest::newRow("suffix ignored for text")
            << "see a.xyz" << int(ScamContentType::text) << 0.0 << "none" << -1 << 0;
    }
    void offlineCheck()
    {
        QFETCH(QString, content);
        QFETCH(int, type);
        QFETCH(double, score);
        QFETCH(QString, severity);
        QFETCH(int, scamType);
        QFETCH(int, indicators);
        env.backend().on("POST", AnalyzePath, FakeResponse::drop());
        ScamDetectionProvider provider;
        const auto result = await(provider.analyzeContent(content, ScamContentType(type)));
        QVERIFY(result);
        QVERIFY(result->offline);
        QVERIFY(!provider.error());
        QVERIFY(qAbs(result->riskScore - score) < 1e-9);
        QCOMPARE(result->confidence, result->riskScore);
        QCOMPARE(*result->severity, severity);
        QCOMPARE(result->isScam, score >= 0.4);
        QCOMPARE(result->scamType ? int(*result->scamType) : -1, scamType);
        QCOMPARE(result->indicatorDetails.size(), indicators);
        QCOMPARE(result->recommendations.size(), result->isScam ? 4 : 0);
        QCOMPARE(provider.scamsDetected(), result->isScam ? 1 : 0);
    }

    void providerGoneBeforeTheAnswer()
    {
        env.backend().on("POST", AnalyzePath,
                         FakeResponse::json(QJsonObject{{"is_scam", true}, {"risk_score", 0.9}})
                             .after(std::chrono::milliseconds(50)));
        auto *provider = new ScamDetectionProvider;
        QSignalSpy changed(provider, &ScamDetectionProvider::changed);
        auto task = provider->analyzeText(QStringLiteral("gift card"));
        delete provider;
        changed.clear();
        // The caller still gets the verdict; the gone provider records nothing.
        const auto result = await(std::move(task));
        QVERIFY(result);
        QVERIFY(result->isScam);
        QCOMPARE(changed.size(), 0);
    }

    void serverRefusalIsNotOffline()
    {
        env.backend().on("POST", AnalyzePath,
                         FakeResponse::json(QJsonObject{{"message", "scam analysis failed"}}, 400));
        ScamDetectionProvider provider;
        QVERIFY(!await(provider.analyzeText(QStringLiteral("gift card"))));
        QCOMPARE(*provider.error(), QStringLiteral("Analysis failed: scam analysis failed"));
        provider.clearError();
        QVERIFY(!provider.error());
    }

    void patterns()
    {
        env.backend().on(
            "GET", PatternsPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("messages/scam_patterns.json"))));
        ScamDetectionProvider provider;
        await(provider.init());
        QCOMPARE(provider.patterns().size(), 2);
        QCOMPARE(provider.patterns().first().name(), QStringLiteral("Tech Support Scam"));
        QCOMPARE(provider.patterns().first().scamType, ScamType::unknown);
        QCOMPARE(provider.patterns().at(1).scamType, ScamType::romance);

        const auto pastCache = [this] { env.clock().advance(std::chrono::hours(24)); };
        pastCache();
        env.backend().on("GET", PatternsPath, FakeResponse::json(QJsonObject{{"message", "gone"}}, 404));
        await(provider.loadPatterns());
        QVERIFY(!provider.error());
        QCOMPARE(provider.patterns().size(), 2);

        QCOMPARE(env.backend().count("GET", PatternsPath), 2);
        pastCache();
        env.backend().on(
            "GET", PatternsPath,
            FakeResponse::json(QJsonObject{{"scam_types", QJsonArray{QJsonObject{{"type", "x"}}}}}));
        await(provider.loadPatterns());
        QCOMPARE(*provider.error(),
                 QStringLiteral("Failed to parse scam patterns: Malformed scam pattern entry: "
                                "missing \"type\"/\"description\""));
        pastCache();
        env.backend().on("GET", PatternsPath, FakeResponse::json(QJsonObject{{"message", "bad"}}, 400));
        await(provider.loadPatterns());
        QCOMPARE(*provider.error(), QStringLiteral("Failed to load scam patterns: bad"));
        QCOMPARE(provider.patterns().size(), 2);
        QCOMPARE(provider.isLoadingPatterns(), false);
    }

    void phoneChecksRecordNothing()
    {
        const QString path = QStringLiteral("/api/v1/scam/phone/%2B15550100");
        env.backend().on("GET", path, FakeResponse::json(QJsonObject{{"is_scam", true}}));
        ScamDetectionProvider provider;
        QVERIFY(!await(provider.checkPhone(QStringLiteral("+15550100"))));
        QCOMPARE(*provider.error(),
                 QStringLiteral("Failed to parse phone reputation: Malformed phone reputation "
                                "response: missing \"reputation_score\"/\"risk_score\""));
        env.clock().advance(std::chrono::hours(24));
        env.backend().on("GET", path,
                         FakeResponse::json(QJsonObject{{"is_scam", true}, {"risk_score", 0.9}}));
        const auto phone = await(provider.checkPhone(QStringLiteral("+15550100")));
        QVERIFY(phone && phone->isScam);
        QVERIFY(!provider.error());
        QCOMPARE(provider.totalScanned(), 0);
        QVERIFY(!provider.lastResult());
    }
};

QTEST_GUILESS_MAIN(TestScamDetectionProvider)
#include "tst_scam_detection_provider.moc"
