// The message analysis endpoints against a fake backend: what each method sends and how it reads
// the answer.
#include "models/api/json_reader.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QTimeZone>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

class TestMessageEndpoints : public QObject {
    Q_OBJECT

private:
    EndpointFixture f{EndpointFixture::deferred};

    KavandorApiClient &client() { return f.client(); }

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void analyzeSms()
    {
        f.backend().on(
            "POST", QStringLiteral("/api/v1/sms/analyze"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("messages/sms_verdict.json"))));
        const SmsAnalysisRequest request{QStringLiteral("Pay the fee"), QStringLiteral("+15550100"),
                                         QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc())};
        const auto result = await(client().analyzeSms(request));
        QCOMPARE(result.threatLevel, SmsThreatLevel::suspicious);
        QCOMPARE(result.threatType, std::optional(SmsThreatType::smishing));
        QCOMPARE(result.threats.size(), 1);
        QCOMPARE(result.threats[0].threatLevel, SeverityLevel::medium);

        const auto sent = f.onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.query, QString());
        QCOMPARE(sent.json().toObject(), (QJsonObject{{"body", "Pay the fee"},
                                                      {"sender", "+15550100"},
                                                      {"timestamp", "2026-03-01T10:00:00.000Z"}}));
    }

    void analyzeSmsPassesVerdictErrorsUnchanged()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/sms/analyze"),
                       FakeResponse::json(QJsonObject{{"is_threat", true},
                                                      {"threat_level", "Safe"},
                                                      {"analyzed_at", "2026-03-01T10:00:00Z"}}));
        const auto error = EndpointFixture::errorOf<JsonFormatError>(
            client().analyzeSms(SmsAnalysisRequest{QStringLiteral("x")}));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Unknown SMS threat level: \"Safe\""));
    }

    void analyzeBatch_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("under results")
            << EndpointFixture::sampleBytes(QStringLiteral("messages/sms_batch.json"))
            << QStringList{"a", "b"};
        QTest::newRow("bare array")
            << QByteArray(
                   R"([{"id": "z", "is_threat": false, "threat_level": "low", "analyzed_at": "2026-03-01"}])")
            << QStringList{"z"};
        QTest::newRow("no list") << QByteArray(R"({"status": "ok"})") << QStringList{};
    }

    void analyzeBatch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        FakeResponse response;
        response.body = answer;
        f.backend().on("POST", QStringLiteral("/api/v1/sms/analyze/batch"), response);
        const QList<SmsAnalysisRequest> requests{{QStringLiteral("one")},
                                                 {QStringLiteral("two"), QStringLiteral("S")}};
        const auto results = await(client().analyzeSmssBatch(requests));
        QStringList actual;
        for (const auto &result : results)
            actual.append(result.id);
        QCOMPARE(actual, ids);
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"messages", QJsonArray{QJsonObject{{"body", "one"}},
                                                      QJsonObject{{"body", "two"}, {"sender", "S"}}}}}));
    }

    void oneBadVerdictFailsTheBatch()
    {
        f.backend().on(
            "POST", QStringLiteral("/api/v1/sms/analyze/batch"),
            FakeResponse::json(QJsonObject{{"results", QJsonArray{QJsonObject{{"threat_level", "safe"}}}}}));
        const auto error = EndpointFixture::errorOf<JsonFormatError>(client().analyzeSmssBatch({}));
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("SMS analysis response is missing \"analyzed_at\""));
    }

    void reportFalsePositive()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/sms/report-false-positive"), FakeResponse::empty());
        await(client().reportSmsFalsePositive(QStringLiteral("msg-1"), QStringLiteral("hello")));
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"message_id", "msg-1"}, {"content", "hello"}}));
    }

    void analyzeScam()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/scam/analyze"), FakeResponse::empty(200));
        const QJsonObject request{
            {"content", "+1 555 0100"}, {"content_type", "phone"}, {"phone_number", "+1 555 0100"}};
        QCOMPARE(await(client().analyzeScam(request)), QJsonObject{});
        QCOMPARE(f.onlyRequest().json().toObject(), request);

        f.backend().on("POST", QStringLiteral("/api/v1/scam/analyze"), FakeResponse::json(QJsonArray{1}));
        QVERIFY(EndpointFixture::errorOf<JsonTypeError>(client().analyzeScam({})));
    }

    void scamPatterns()
    {
        f.backend().on(
            "GET", QStringLiteral("/api/v1/scam/patterns"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("messages/scam_patterns.json"))));
        QCOMPARE(await(client().getScamPatterns()).size(), 2);
        const auto sent = f.onlyRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.query, QString());
    }

    void scamPatternsWithoutList()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/scam/patterns"),
                       FakeResponse::json(QJsonObject{{"types", 1}}));
        const auto error = EndpointFixture::errorOf<ApiError>(client().getScamPatterns());
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("BAD_RESPONSE")));
        QCOMPARE(error->statusCode(), std::nullopt);
        QCOMPARE(error->message(),
                 QStringLiteral("Unexpected scam patterns response: missing \"scam_types\" list"));
    }

    void phoneReputation()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/scam/phone/%2B1%20555"),
                       FakeResponse::json(QJsonObject{{"reports", 3}}));
        QCOMPARE(await(client().getPhoneReputation(QStringLiteral("+1 555"))), (QJsonObject{{"reports", 3}}));
        QCOMPARE(f.onlyRequest().path, QStringLiteral("/api/v1/scam/phone/%2B1%20555"));

        // A number that would leave its segment stays inside it.
        f.backend().clearRequests();
        f.backend().setFallback([](const RecordedRequest &) { return FakeResponse::empty(); });
        const auto other = await(client().getPhoneReputation(QStringLiteral("../admin?x=1")));
        QCOMPARE(other, QJsonObject{});
        QCOMPARE(f.onlyRequest().path, QStringLiteral("/api/v1/scam/phone/..%2Fadmin%3Fx%3D1"));

        const auto error = EndpointFixture::errorOf<ApiError>(client().getPhoneReputation(QString()));
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("INVALID_ARGUMENT")));
    }

    void httpFailureBecomesApiError()
    {
        f.backend().on(
            "POST", QStringLiteral("/api/v1/sms/analyze"),
            FakeResponse::json(QJsonObject{{"message", "Quota exceeded"}, {"code", "QUOTA"}}, 403));
        const auto error = EndpointFixture::errorOf<ApiError>(client().analyzeSms({QStringLiteral("x")}));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional(403));
        QCOMPARE(error->message(), QStringLiteral("Quota exceeded"));
    }
};

QTEST_GUILESS_MAIN(TestMessageEndpoints)
#include "tst_message_endpoints.moc"
