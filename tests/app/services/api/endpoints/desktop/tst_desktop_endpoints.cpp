// The desktop and forensics endpoints against a fake backend: the request of every method, the answer
// forms, path parameters and caching of the lookups.
#include "support/endpoint_fixture.h"

using namespace kav::app;
using namespace kav::test;
using namespace std::chrono_literals;

namespace {

QByteArray sampleOf(const char *name)
{
    return sample(QStringLiteral("desktop"), QString::fromLatin1(name));
}

} // namespace

class TestDesktopEndpoints : public QObject {
    Q_OBJECT

private slots:
    void sendsItsRequest_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QJsonValue>("result");

        using C = KavandorApiClient;
        const QJsonValue none(QJsonValue::Undefined);
        const QJsonValue null(QJsonValue::Null);
        const QJsonObject rule{{"name", "Block telnet"}, {"action", "block"}, {"direction", "outbound"},
                               {"protocol", "tcp"},      {"dest_port", "23"}, {"enabled", true}};
        const QJsonObject analysis{
            {"device_id", "dev-1"}, {"platform", "windows"}, {"include_timeline", true}};
        const QString hash =
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

        QTest::newRow("getPersistenceItems")
            << call(&C::getPersistenceItems) << QByteArray("GET") << "/api/v1/desktop/persistence" << none
            << sampleOf("persistence.json") << parseJson(sampleOf("persistence.json"))["items"];
        QTest::newRow("getDesktopFirewallRules")
            << call(&C::getDesktopFirewallRules) << QByteArray("GET") << "/api/v1/desktop/firewall" << none
            << sampleOf("firewall_rules.json") << parseJson(sampleOf("firewall_rules.json"))["rules"];
        QTest::newRow("addFirewallRule")
            << call(&C::addFirewallRule, rule) << QByteArray("POST") << "/api/v1/desktop/network/rules"
            << QJsonValue(rule) << QByteArray(R"({"id":"r-2"})") << null;
        QTest::newRow("deleteFirewallRule")
            << call(&C::deleteFirewallRule, QStringLiteral("r-1")) << QByteArray("DELETE")
            << "/api/v1/desktop/network/rules/r-1" << none << QByteArray() << null;
        QTest::newRow("vtLookupIp") << call(&C::vtLookupIp, QStringLiteral("203.0.113.7"))
                                    << QByteArray("GET") << "/api/v1/desktop/virustotal/ip/203.0.113.7"
                                    << none << sampleOf("vt_ip.json") << parseJson(sampleOf("vt_ip.json"));
        QTest::newRow("vtLookupHash")
            << call(&C::vtLookupHash, hash) << QByteArray("GET") << "/api/v1/desktop/virustotal/hash/" + hash
            << none << sampleOf("vt_hash.json") << parseJson(sampleOf("vt_hash.json"));
        QTest::newRow("runFullForensicAnalysis")
            << call(&C::runFullForensicAnalysis, analysis) << QByteArray("POST")
            << "/api/v1/forensics/full-analysis" << QJsonValue(analysis) << sampleOf("full_analysis.json")
            << parseJson(sampleOf("full_analysis.json"));
        QTest::newRow("getIOCStats") << call(&C::getIOCStats) << QByteArray("GET")
                                     << "/api/v1/forensics/iocs/stats" << none << sampleOf("ioc_stats.json")
                                     << parseJson(sampleOf("ioc_stats.json"));
        QTest::newRow("getForensicCapabilities")
            << call(&C::getForensicCapabilities) << QByteArray("GET") << "/api/v1/forensics/capabilities"
            << none << sampleOf("forensic_capabilities.json")
            << parseJson(sampleOf("forensic_capabilities.json"));
        // Object-or-empty answers without a body.
        QTest::newRow("vtLookupIp, empty answer")
            << call(&C::vtLookupIp, QStringLiteral("198.51.100.1")) << QByteArray("GET")
            << "/api/v1/desktop/virustotal/ip/198.51.100.1" << none << QByteArray()
            << QJsonValue(QJsonObject{});
        QTest::newRow("getIOCStats, empty answer")
            << call(&C::getIOCStats) << QByteArray("GET") << "/api/v1/forensics/iocs/stats" << none
            << QByteArray() << QJsonValue(QJsonObject{});
        QTest::newRow("getForensicCapabilities, empty answer")
            << call(&C::getForensicCapabilities) << QByteArray("GET") << "/api/v1/forensics/capabilities"
            << none << QByteArray() << QJsonValue(QJsonObject{});
        QTest::newRow("rules, empty list")
            << call(&C::getDesktopFirewallRules) << QByteArray("GET") << "/api/v1/desktop/firewall" << none
            << QByteArray(R"({"rules":[]})") << QJsonValue(QJsonArray{});
    }
    void sendsItsRequest()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QJsonValue, body);
        QFETCH(QByteArray, answer);
        QFETCH(QJsonValue, result);

        EndpointFixture f;
        f.backend().on(method, path, answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        QCOMPARE(f.run(endpoint), result);
        QCOMPARE(f.backend().requests().size(), 1);
        verifyRequest(f.backend().requests().first(), method, path, QString(), body);
    }

    void answerShapeFailures_data()
    {
        QTest::addColumn<EndpointCall>("endpoint");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("badResponse"); // empty: a JsonTypeError is expected

        using C = KavandorApiClient;
        QTest::newRow("rules missing")
            << call(&C::getDesktopFirewallRules) << "/api/v1/desktop/firewall"
            << QByteArray(R"({"items":[]})") << "Unexpected firewall rules response: missing \"rules\" list";
        QTest::newRow("items not a list")
            << call(&C::getPersistenceItems) << "/api/v1/desktop/persistence"
            << QByteArray(R"({"items":"none"})") << "Unexpected persistence response: missing \"items\" list";
        QTest::newRow("items answer is a bare list")
            << call(&C::getPersistenceItems) << "/api/v1/desktop/persistence" << QByteArray("[]")
            << QString();
        QTest::newRow("rules answer is empty")
            << call(&C::getDesktopFirewallRules) << "/api/v1/desktop/firewall" << QByteArray() << QString();
        QTest::newRow("IP lookup answer is a list")
            << call(&C::vtLookupIp, QStringLiteral("203.0.113.7"))
            << "/api/v1/desktop/virustotal/ip/203.0.113.7" << QByteArray("[1]") << QString();
    }
    void answerShapeFailures()
    {
        QFETCH(EndpointCall, endpoint);
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QString, badResponse);

        EndpointFixture f;
        f.backend().on("GET", path, answer.isEmpty() ? FakeResponse::empty(200) : rawJson(answer));
        if (badResponse.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, f.run(endpoint));
            return;
        }
        const auto error = f.apiError(endpoint);
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::BadResponse);
        QCOMPARE(error->message(), badResponse);
    }

    // Path parameters stay one segment: separators and blanks are percent-encoded, an empty id is
    // refused before anything is sent.
    void pathParametersAreOneSegment()
    {
        EndpointFixture f;
        f.backend().setFallback([](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}); });
        f.run(call(&KavandorApiClient::deleteFirewallRule, QStringLiteral("../rules/1 2")));
        f.run(call(&KavandorApiClient::vtLookupIp, QStringLiteral("2001:db8::1")));
        QCOMPARE(f.backend().requests().size(), 2);
        QCOMPARE(f.backend().requests().at(0).path,
                 QStringLiteral("/api/v1/desktop/network/rules/..%2Frules%2F1%202"));
        QCOMPARE(f.backend().requests().at(1).path,
                 QStringLiteral("/api/v1/desktop/virustotal/ip/2001%3Adb8%3A%3A1"));

        const auto error = f.apiError(call(&KavandorApiClient::deleteFirewallRule, QString()));
        QVERIFY(error);
        QCOMPARE(error->code().value_or(QString()), ApiError::InvalidArgument);
        QCOMPARE(f.backend().requests().size(), 2);
    }

    void lookupsAreCachedPerAddress()
    {
        EndpointFixture f;
        const QString first = QStringLiteral("/api/v1/desktop/virustotal/hash/aa");
        const QString second = QStringLiteral("/api/v1/desktop/virustotal/hash/bb");
        f.backend().on("GET", first, rawJson(R"({"malicious":1})"));
        f.backend().on("GET", second, rawJson(R"({"malicious":0})"));

        f.run(call(&KavandorApiClient::vtLookupHash, QStringLiteral("aa")));
        f.clock().advance(300s);
        QCOMPARE(f.run(call(&KavandorApiClient::vtLookupHash, QStringLiteral("aa"))),
                 QJsonValue(QJsonObject{{"malicious", 1}}));
        f.run(call(&KavandorApiClient::vtLookupHash, QStringLiteral("bb")));
        QCOMPARE(f.backend().count("GET", first), 1);
        QCOMPARE(f.backend().count("GET", second), 1);
        f.clock().advance(1s);
        f.run(call(&KavandorApiClient::vtLookupHash, QStringLiteral("aa")));
        QCOMPARE(f.backend().count("GET", first), 2);
    }

    void httpFailuresBecomeApiErrors()
    {
        EndpointFixture f;
        f.backend().on("POST", QStringLiteral("/api/v1/desktop/network/rules"),
                       rawJson(R"({"error":"Rule already exists"})", 409));
        const auto error = f.apiError(call(&KavandorApiClient::addFirewallRule, QJsonObject{{"name", "x"}}));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(409));
        QCOMPARE(error->message(), QStringLiteral("Rule already exists"));
    }
};

QTEST_GUILESS_MAIN(TestDesktopEndpoints)
#include "tst_desktop_endpoints.moc"
