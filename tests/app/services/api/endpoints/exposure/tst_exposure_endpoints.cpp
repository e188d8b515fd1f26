// The personal-exposure endpoints against a fake backend: what each method sends and how it reads
// the answer.
#include "models/api/json_reader.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::rawJson;
using kav::test::RecordedRequest;

class TestExposureEndpoints : public QObject {
    Q_OBJECT

private:
    EndpointFixture f{EndpointFixture::deferred};

    KavandorApiClient &client() { return f.client(); }
    static QJsonValue sample(const char *name)
    {
        return EndpointFixture::sample(QStringLiteral("exposure/") + QString::fromLatin1(name));
    }
    template<typename T> static std::optional<QString> badResponse(QCoro::Task<T> &&task)
    {
        const auto error = EndpointFixture::errorOf<ApiError>(std::move(task));
        if (!error || error->code() != QStringLiteral("BAD_RESPONSE") || error->statusCode())
            return std::nullopt;
        return error->message();
    }

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void postsWithTheirBodies()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/darkweb/check/email"),
                       FakeResponse::json(sample("email_check.json")));
        f.backend().on("POST", QStringLiteral("/api/v1/darkweb/check/password"),
                       FakeResponse::json(sample("password_check.json")));
        f.backend().on("POST", QStringLiteral("/api/v1/footprint/scan"),
                       FakeResponse::json(QJsonObject{{"scan_id", "s-1"}}));
        f.backend().on("POST", QStringLiteral("/api/v1/footprint/removal"),
                       FakeResponse::json(QJsonObject{{"status", "queued"}}));

        QCOMPARE(await(client().checkEmailBreaches(QStringLiteral("ana@example.com"))).breachCount, 3);
        QCOMPARE(await(client().checkPasswordBreaches(QStringLiteral("5BAA6"))).breachCount, 12);
        const QJsonObject scan{{"email", "ana@example.com"}, {"scan_type", "data_broker_only"}};
        QCOMPARE(await(client().scanDigitalFootprint(scan)), (QJsonObject{{"scan_id", "s-1"}}));
        QCOMPARE(await(client().requestDataRemoval(QStringLiteral("brk-1"))),
                 (QJsonObject{{"status", "queued"}}));

        const auto requests = f.backend().requests();
        QCOMPARE(requests.size(), 4);
        const QList<std::pair<QString, QJsonObject>> expected{
            {"/api/v1/darkweb/check/email", {{"email", "ana@example.com"}}},
            {"/api/v1/darkweb/check/password", {{"password_hash_prefix", "5BAA6"}}},
            {"/api/v1/footprint/scan", scan},
            {"/api/v1/footprint/removal", {{"broker_id", "brk-1"}}},
        };
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(requests[i].method, QByteArray("POST"));
            QCOMPARE(requests[i].path, expected[i].first);
            QCOMPARE(requests[i].query, QString());
            QCOMPARE(requests[i].json().toObject(), expected[i].second);
        }
    }

    void breachAlerts()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/darkweb/alerts"),
                       FakeResponse::json(sample("breach_alerts.json")));
        const auto alerts = await(client().getBreachAlerts());
        QStringList ids;
        for (const auto &alert : alerts)
            ids.append(alert.id);
        QCOMPARE(ids, (QStringList{"A", "B", "C"}));
        QCOMPARE(f.onlyRequest().method, QByteArray("GET"));
    }

    void breachAlertsShape_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("read missing") << QByteArray(R"({"unread": []})");
        QTest::newRow("read not a list") << QByteArray(R"({"unread": [], "read": {}})");
        QTest::newRow("bare array") << QByteArray(R"([])");
        QTest::newRow("no body") << QByteArray();
    }

    void breachAlertsShape()
    {
        QFETCH(QByteArray, answer);
        f.backend().on("GET", QStringLiteral("/api/v1/darkweb/alerts"), rawJson(answer));
        QCOMPARE(badResponse(client().getBreachAlerts()),
                 std::optional<QString>(QStringLiteral(
                     "Unexpected dark web alerts response: missing \"unread\"/\"read\" lists")));
    }

    void dataBrokers()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/footprint/brokers"),
                       FakeResponse::json(sample("data_brokers.json")));
        QCOMPARE(await(client().getDataBrokers()).size(), 2);
        QCOMPARE(f.onlyRequest().method, QByteArray("GET"));
    }

    void dataBrokersAsObject()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/footprint/brokers"),
                       FakeResponse::json(QJsonObject{{"brokers", QJsonArray{}}}));
        QCOMPARE(
            badResponse(client().getDataBrokers()),
            std::optional<QString>(QStringLiteral("Unexpected brokers response: expected a JSON array")));
    }

    void usernameScan()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/social/username-scan"), FakeResponse::empty());
        QCOMPARE(await(client().scanUsername(QStringLiteral("  ana_k \t"))), QJsonObject{});
        QCOMPARE(f.onlyRequest().json().toObject(), (QJsonObject{{"username", "ana_k"}}));

        f.backend().clearRequests();
        const auto error = EndpointFixture::errorOf<ApiError>(client().scanUsername(QStringLiteral("   ")));
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("INVALID_ARGUMENT")));
        QCOMPARE(error->message(), QStringLiteral("A username is required"));
        QCOMPARE(f.backend().requests().size(), 0);
    }

    void trackers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("under trackers")
            << EndpointFixture::sampleBytes(QStringLiteral("exposure/trackers.json"))
            << QStringList{"AdNet", "Metrics"};
        QTest::newRow("bare array") << QByteArray(R"([{"name": "Solo"}])") << QStringList{"Solo"};
        QTest::newRow("no list") << QByteArray(R"({"count": 0})") << QStringList{};
    }

    void trackers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, names);
        f.backend().on("GET", QStringLiteral("/api/v1/apps/trackers"), rawJson(answer));
        QStringList actual;
        const auto entries = await(client().getTrackers());
        for (const auto &entry : entries)
            actual.append(entry.name);
        QCOMPARE(actual, names);

        // Cached for a day.
        f.clock().setNow(f.clock().now().addSecs(86400 - 1));
        await(client().getTrackers());
        QCOMPARE(f.backend().requests().size(), 1);
        f.clock().setNow(f.clock().now().addSecs(2));
        await(client().getTrackers());
        QCOMPARE(f.backend().requests().size(), 2);
    }

    void trackerSignatures()
    {
        f.backend().on("GET", QStringLiteral("/api/v1/supply-chain/trackers"),
                       FakeResponse::json(sample("tracker_signatures.json")));
        QCOMPARE(await(client().getTrackerSignatures()),
                 (QStringList{"com.adnet.", "io.metrics.", "by-name"}));
        QCOMPARE(f.onlyRequest().method, QByteArray("GET"));
    }

    void trackerSignaturesShape_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no trackers key") << QByteArray(R"({"signatures": []})");
        QTest::newRow("bare array") << QByteArray(R"(["com.x."])");
    }

    void trackerSignaturesShape()
    {
        QFETCH(QByteArray, answer);
        f.backend().on("GET", QStringLiteral("/api/v1/supply-chain/trackers"), rawJson(answer));
        QCOMPARE(badResponse(client().getTrackerSignatures()),
                 std::optional<QString>(
                     QStringLiteral("Unexpected supply-chain trackers response: missing \"trackers\" list")));
    }
};

QTEST_GUILESS_MAIN(TestExposureEndpoints)
#include "tst_exposure_endpoints.moc"
