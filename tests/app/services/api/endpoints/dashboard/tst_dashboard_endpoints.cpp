// The dashboard and statistics endpoints against the fake backend: requests, answers, cache
// lifetimes and failures.
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;
using Fixture = kav::test::EndpointFixture;

namespace {

// Each method called once; the result reduced to a short summary.
const QHash<QString, std::function<QString(KavandorApiClient &)>> &methods()
{
    static const QHash<QString, std::function<QString(KavandorApiClient &)>> table{
        {"getDashboardSummary",
         [](KavandorApiClient &c) {
             const auto s = await(c.getDashboardSummary());
             return QStringLiteral("score %1, alerts %2, high %3")
                 .arg(s.protection.score)
                 .arg(s.recentAlerts.size())
                 .arg(s.threats.highSeverity);
         }},
        {"getProtectionStatus",
         [](KavandorApiClient &c) {
             const auto s = await(c.getProtectionStatus());
             return QStringLiteral("active %1, score %2").arg(s.isActive).arg(s.score);
         }},
        {"getStats",
         [](KavandorApiClient &c) {
             const auto s = await(c.getStats());
             return QStringLiteral("total %1, domains %2")
                 .arg(s.totalIndicators)
                 .arg(s.getCountByType(IndicatorType::domain));
         }},
        {"markAlertAsRead",
         [](KavandorApiClient &c) {
             await(c.markAlertAsRead(QStringLiteral("al-1")));
             return QStringLiteral("done");
         }},
    };
    return table;
}

} // namespace

class TestDashboardEndpoints : public QObject {
    Q_OBJECT

    Fixture f{Fixture::deferred};

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tearDown(); }

    void request_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("verb");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("answerSample"); // empty: an empty 200 answer
        QTest::addColumn<QString>("result");

        QTest::newRow("getDashboardSummary")
            << "getDashboardSummary" << QByteArray("GET") << "/api/v1/stats/dashboard"
            << "dashboard/dashboard_summary.json"
            << "score 87.5, alerts 2, high 7";
        QTest::newRow("getProtectionStatus")
            << "getProtectionStatus" << QByteArray("GET") << "/api/v1/stats/protection"
            << "dashboard/protection_status.json"
            << "active 1, score 91";
        QTest::newRow("getStats") << "getStats" << QByteArray("GET") << "/api/v1/stats"
                                  << "dashboard/stats.json"
                                  << "total 15234, domains 9000";
        QTest::newRow("markAlertAsRead")
            << "markAlertAsRead" << QByteArray("POST") << "/api/v1/alerts/al-1/read"
            << ""
            << "done";
    }

    void request()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, verb);
        QFETCH(QString, path);
        QFETCH(QString, answerSample);
        QFETCH(QString, result);

        f.backend().on(verb, path,
                       answerSample.isEmpty() ? FakeResponse::json(QJsonObject{{"ok", true}})
                                              : FakeResponse::json(Fixture::sample(answerSample)));
        QCOMPARE(methods().value(method)(f.client()), result);

        QCOMPARE(f.backend().requests().size(), 1);
        kav::test::verifyRequest(f.onlyRequest(), verb, path, QString(), QJsonValue(QJsonValue::Undefined));
    }

    void cacheLifetime_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("seconds");
        QTest::newRow("getDashboardSummary") << "getDashboardSummary"
                                             << "/api/v1/stats/dashboard" << 300;
        QTest::newRow("getProtectionStatus") << "getProtectionStatus"
                                             << "/api/v1/stats/protection" << 300;
        QTest::newRow("getStats") << "getStats"
                                  << "/api/v1/stats" << 300;
    }

    void cacheLifetime()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(int, seconds);
        f.backend().on("GET", path, FakeResponse::json(QJsonObject{}));
        f.verifyCacheLifetime(path, seconds, [&] { methods().value(method)(f.client()); });
    }

    void markAlertAsReadIsNeverCachedAndIgnoresTheAnswer()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/alerts/al-1/read"), FakeResponse::text("not json"));
        methods().value("markAlertAsRead")(f.client());
        methods().value("markAlertAsRead")(f.client());
        QCOMPARE(f.backend().count("POST", QStringLiteral("/api/v1/alerts/al-1/read")), 2);
    }

    // An alert id is one path segment: a "/" cannot add a segment, an empty id sends nothing.
    void alertIdIsOneSegment()
    {
        f.backend().on("POST", QStringLiteral("/api/v1/alerts/a%2Fb/read"), FakeResponse::empty());
        await(f.client().markAlertAsRead(QStringLiteral("a/b")));
        QCOMPARE(f.backend().count("POST", QStringLiteral("/api/v1/alerts/a%2Fb/read")), 1);

        const auto error = Fixture::errorOf<ApiError>(f.client().markAlertAsRead(QString()));
        QVERIFY(error);
        QCOMPARE(error->code(), std::optional<QString>(ApiError::InvalidArgument));
        QCOMPARE(f.backend().requests().size(), 1);
    }

    void failures()
    {
        // An answer that is no JSON object is a type error, not an ApiError.
        f.backend().on("GET", QStringLiteral("/api/v1/stats"), FakeResponse::json(QJsonArray{1}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().getStats()));
        // A wrong key type passes as the model's type error.
        f.backend().on("GET", QStringLiteral("/api/v1/stats/dashboard"),
                       FakeResponse::json(QJsonObject{{"recent_alerts", QJsonObject{}}}));
        QVERIFY(Fixture::errorOf<JsonTypeError>(f.client().getDashboardSummary()));
        // HTTP failures become ApiError with the answer's status and message.
        f.backend().on("GET", QStringLiteral("/api/v1/stats/protection"),
                       FakeResponse::json(QJsonObject{{"message", "Forbidden device"}}, 403));
        const auto error = Fixture::errorOf<ApiError>(f.client().getProtectionStatus());
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(403));
        QCOMPARE(error->message(), QStringLiteral("Forbidden device"));
    }
};

QTEST_GUILESS_MAIN(TestDashboardEndpoints)
#include "tst_dashboard_endpoints.moc"
