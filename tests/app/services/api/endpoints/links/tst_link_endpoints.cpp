// The link and QR endpoints against a fake backend: what each method sends and how it reads the
// answer.
#include "models/api/json_reader.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

class TestLinkEndpoints : public QObject {
    Q_OBJECT

private:
    EndpointFixture f{EndpointFixture::deferred};

    KavandorApiClient &client() { return f.client(); }
    static QJsonValue sample(const char *name)
    {
        return EndpointFixture::sample(QStringLiteral("links/") + QString::fromLatin1(name));
    }

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void checkUrl()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/url/check"),
                       FakeResponse::json(sample("url_verdict.json")));
        const auto result = await(client().checkUrl(QStringLiteral("http://login-bank.example/verify")));
        QCOMPARE(result.category, UrlCategory::phishing);
        QCOMPARE(result.recommendation, std::optional<QString>(QStringLiteral("Known phishing page")));
        const auto sent = f.onlyRequest();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.json().toObject(), (QJsonObject{{"url", "http://login-bank.example/verify"}}));
    }

    void checkUrlWithoutCheckedAt()
    {
        QJsonObject answer = sample("url_verdict.json").toObject();
        answer.remove(QStringLiteral("checked_at"));
        f.backend().on("POST", QStringLiteral("/api/v1/url/check"), FakeResponse::json(answer));
        const auto error = EndpointFixture::errorOf<JsonFormatError>(client().checkUrl(QStringLiteral("x")));
        QVERIFY(error);
        QVERIFY(error->message().startsWith(
            QStringLiteral("URL check response missing required fields "
                           "(url/is_safe/should_block/category/threat_level/checked_at); received keys: ")));
        QVERIFY(error->message().contains(
            QStringLiteral("allow_override, block_reason, cache_hit, campaign_name")));
        QVERIFY(!error->message().contains(QStringLiteral("checked_at,")));
    }

    void checkUrlsBatch_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("under results") << EndpointFixture::sampleBytes(QStringLiteral("links/url_batch.json"))
                                       << QStringList{"https://a.example", "https://b.example"};
        QTest::newRow("results not a list") << QByteArray(R"({"results": {}})") << QStringList{};
        QTest::newRow("no body") << QByteArray() << QStringList{};
    }

    void checkUrlsBatch()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, urls);
        FakeResponse response;
        response.body = answer;
        f.backend().on("POST", QStringLiteral("/api/v1/url/check/batch"), response);
        const auto results = await(client().checkUrlsBatch(
            {QStringLiteral("https://a.example"), QStringLiteral("https://b.example")}));
        QStringList actual;
        for (const auto &result : results)
            actual.append(result.url);
        QCOMPARE(actual, urls);
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"urls", QJsonArray{"https://a.example", "https://b.example"}}}));
    }

    void domainReputation()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/url/reputation/login-bank.example"),
                       FakeResponse::json(sample("domain_reputation.json")));
        const auto record = await(client().getDomainReputation(QStringLiteral("login-bank.example")));
        QCOMPARE(record.reputationScore(), 70.0);
        const auto sent = f.onlyRequest();
        QCOMPARE(sent.method, QByteArray("GET"));
        QCOMPARE(sent.query, QString());

        // Answered from the cache within five minutes.
        await(client().getDomainReputation(QStringLiteral("login-bank.example")));
        QCOMPARE(f.backend().requests().size(), 1);
    }

    void domainIsOneSegment()
    {
        f.backend().setFallback([](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
        const auto error = EndpointFixture::errorOf<JsonFormatError>(
            client().getDomainReputation(QStringLiteral("evil.example/../../admin")));
        QVERIFY(error); // the empty answer lacks the required keys
        QCOMPARE(f.onlyRequest().path,
                 QStringLiteral("/api/v1/url/reputation/evil.example%2F..%2F..%2Fadmin"));
    }

    void scanQrCode()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/qr/scan"),
                       FakeResponse::json(sample("qr_verdict.json")));
        const auto result =
            await(client().scanQrCode(QrScanRequest{QStringLiteral("https://pay.example/?to=x")}));
        QCOMPARE(result.threatLevel, QrThreatLevel::high);
        QCOMPARE(result.analysisDuration, std::optional(std::chrono::microseconds(1234)));
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"content", "https://pay.example/?to=x"}, {"is_image", false}}));
    }

    void reportQrFalsePositive()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/qr/report-false-positive"),
                       FakeResponse::json(QJsonObject{{"ok", true}}));
        await(client().reportQrFalsePositive(QStringLiteral("WIFI:S:Home;;")));
        QCOMPARE(f.onlyRequest().json().toObject(),
                 (QJsonObject{{"content", "WIFI:S:Home;;"},
                              {"reason", "User marked the scan verdict as a false positive"}}));
    }

    void failureBecomesApiError()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/qr/scan"),
                       FakeResponse::json(QJsonObject{{"error", "down"}}, 400));
        const auto error = EndpointFixture::errorOf<ApiError>(client().scanQrCode({QStringLiteral("x")}));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional(400));
        QCOMPARE(error->message(), QStringLiteral("down"));
    }
};

QTEST_GUILESS_MAIN(TestLinkEndpoints)
#include "tst_link_endpoints.moc"
