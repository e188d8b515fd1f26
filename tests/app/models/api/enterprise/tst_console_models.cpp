// The records of the compliance, conditional-access and security-operations consoles: strict kinds
// that fail a load, lenient ones that fall back, second keys, the summaries and the orderings.
#include "core/clock.h"
#include "models/api/compliance_models.h"
#include "models/api/conditional_access_models.h"
#include "models/api/json_reader.h"
#include "models/api/secops_models.h"
#include "providers/taxii_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;

namespace {

QJsonObject object(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text.constData());
    return document.object();
}

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

class TestConsoleModels : public QObject {
    Q_OBJECT
private slots:
    // Each text is read by the named record; a type error must fail it, anything else must not.
    void strictKinds_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("fails");

        const auto row = [](const char *name, const char *record, const char *text, bool fails) {
            QTest::newRow(name) << QString::fromLatin1(record) << QByteArray(text) << fails;
        };
        row("framework name as number", "framework", R"({"name":5})", true);
        row("framework empty", "framework", "{}", false);
        row("report name as number", "report", R"({"name":1})", true);
        row("report status as bool", "report", R"({"overall_status":true})", true);
        row("report counts of any kind", "report",
            R"({"total_controls":"x","overall_score":"9","findings":3})", false);
        row("control requirements as text", "control", R"({"requirements":"all"})", true);
        row("control category as number", "control", R"({"category":2})", true);
        row("policy enabled as text", "policy", R"({"enabled":"true"})", true);
        row("policy priority as text", "policy", R"({"priority":"1"})", true);
        row("policy conditions as list", "policy", R"({"conditions":[]})", true);
        row("policy grant terms as number", "policy", R"({"grant_controls":{"terms_of_use":3}})", true);
        row("policy posture as text", "policy", R"({"conditions":{"min_posture_score":"70"}})", true);
        row("policy lenient lists and times", "policy",
            R"({"include_users":"a","created_at":5,"updated_at":"soon"})", false);
        row("connection name as number", "connection", R"({"name":3})", true);
        row("connection connected as text", "connection", R"({"is_connected":"yes"})", true);
        row("connection rate as text", "connection", R"({"events_per_minute":"5"})", true);
        row("forwarder batch as text", "forwarder", R"({"batch_size":"5"})", true);
        row("alert forwarded as number", "alert", R"({"forwarded":1})", true);
        row("playbook step not an object", "playbook", R"({"steps":[1]})", true);
        row("playbook enabled as text", "playbook", R"({"is_enabled":"on"})", true);
        row("execution status as number", "execution", R"({"status":2})", true);
        row("execution start as number", "execution", R"({"started_at":2})", false);
        row("webhook events not texts", "webhook", R"({"events":["a",2]})", true);
        row("webhook numeric id", "webhook", R"({"id":42})", false);
        row("integration connected as text", "integration", R"({"is_connected":"true"})", true);
        row("integration odd colour", "integration", R"({"color":[1]})", false);
    }
    void strictKinds()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, text);
        QFETCH(bool, fails);
        const QJsonObject json = object(text);
        const std::function<void()> reads[] = {
            [&] { ComplianceFramework::fromJson(json); }, [&] { ComplianceReport::fromJson(json); },
            [&] { ComplianceControl::fromJson(json); },   [&] { ConditionalAccessPolicy::fromJson(json); },
            [&] { SiemConnection::fromJson(json); },      [&] { EventForwarder::fromJson(json); },
            [&] { SiemAlert::fromJson(json); },           [&] { Playbook::fromJson(json); },
            [&] { PlaybookExecution::fromJson(json); },   [&] { Webhook::fromJson(json); },
            [&] { Integration::fromJson(json); }};
        const QStringList names{"framework", "report",   "control",   "policy",  "connection", "forwarder",
                                "alert",     "playbook", "execution", "webhook", "integration"};
        QVERIFY(names.contains(record));
        bool threw = false;
        try {
            reads[names.indexOf(record)]();
        } catch (const JsonTypeError &) {
            threw = true;
        }
        QCOMPARE(threw, fails);
    }

    void complianceReport()
    {
        const ComplianceReport report = ComplianceReport::fromJson(
            object(R"({"id":7,"framework":"gdpr","overall_score":87.5,"total_controls":10.9,)"
                   R"("findings":[1,2,3],"generated_at":"2025-03-05T10:00:00Z"})"));
        QCOMPARE(report.id, std::optional<QString>(QStringLiteral("7")));
        QCOMPARE(report.name, QStringLiteral("Compliance Report"));
        QCOMPARE(report.overallScore, std::optional<double>(87.5));
        QCOMPARE(report.totalControls, std::optional<int>(10));
        QCOMPARE(report.findingsCount, std::optional<int>(3));
        QCOMPARE(report.generatedAt, std::optional<QDateTime>(at("2025-03-05T10:00:00Z")));
        const ComplianceReport bare =
            ComplianceReport::fromJson(object(R"({"findings":{},"generated_at":"x"})"));
        QVERIFY(!bare.findingsCount);
        QVERIFY(!bare.generatedAt);
        QVERIFY(!bare.overallStatus);
    }

    void complianceOrderAndFigures()
    {
        QList<ComplianceReport> reports;
        for (const char *when : {"2025-01-02T00:00:00Z", "", "2025-03-01T00:00:00Z"}) {
            ComplianceReport report;
            report.name = QString::fromLatin1(when);
            if (*when)
                report.generatedAt = at(when);
            reports.append(report);
        }
        compliance::sortNewestFirst(reports);
        QCOMPARE(reports.at(0).name, QStringLiteral("2025-03-01T00:00:00Z"));
        QCOMPARE(reports.at(1).name, QStringLiteral("2025-01-02T00:00:00Z"));
        QCOMPARE(reports.at(2).name, QString());

        QVERIFY(compliance::isReportable(QStringLiteral("GDPR")));
        QVERIFY(!compliance::isReportable(QStringLiteral("iso27001")));
        QCOMPARE(compliance::statusLabel(QStringLiteral("Compliant")), QStringLiteral("Unknown"));
        QCOMPARE(compliance::statusLabel(std::nullopt), QStringLiteral("Not available"));
        QCOMPARE(compliance::statusLabel(QStringLiteral("non_compliant")), QStringLiteral("Non-compliant"));

        const QList<ComplianceControl> controls{
            ComplianceControl::fromJson(object(R"({"framework":"GDPR","category":"Access"})")),
            ComplianceControl::fromJson(object(R"({"framework":"gdpr","category":""})")),
            ComplianceControl::fromJson(object(R"({"framework":"soc2"})")),
            ComplianceControl::fromJson(object(R"({"category":"Access","requirements":[1,"b"]})"))};
        QCOMPARE(compliance::distinctFrameworks(controls), 3);
        const auto groups = compliance::groupByCategory(controls);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).first, QStringLiteral("Access"));
        QCOMPARE(groups.at(0).second.size(), 2);
        QCOMPARE(groups.at(1).first, QString());
        QCOMPARE(groups.at(2).first, QStringLiteral("Uncategorized"));
        QCOMPARE(controls.at(3).requirements, (QStringList{"1", "b"}));
    }

    void policySummaries_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("grants");
        QTest::newRow("none") << QByteArray("{}") << QStringList{} << QStringList{};
        QTest::newRow("number and truncation")
            << QByteArray(R"({"conditions":{"min_trust_level":3,"min_posture_score":70.9}})")
            << QStringList{"Minimum trust level: 3", "Minimum posture score: 70"} << QStringList{};
        QTest::newRow("empty texts")
            << QByteArray(R"({"conditions":{"min_trust_level":""},"grant_controls":{"terms_of_use":""}})")
            << QStringList{"Minimum trust level: "} << QStringList{};
        QTest::newRow("every line")
            << QByteArray(
                   R"({"conditions":{"require_compliance":true,"require_managed":true,"require_vpn":true,)"
                   R"("require_secure_network":true,"block_on_active_threats":true,"max_risk_level":"low",)"
                   R"("allowed_platforms":["linux","windows"],"blocked_countries":["XX"]},)"
                   R"("grant_controls":{"require_mfa":true,"require_approved_app":true,)"
                   R"("require_password_change":true,"terms_of_use":"v2","custom_controls":["A","B"]}})")
            << QStringList{"Device must be compliant",
                           "Device must be managed",
                           "VPN required",
                           "Secure network required",
                           "Blocked while threats are active",
                           "Maximum risk level: low",
                           "Allowed platforms: linux, windows",
                           "Blocked countries: XX"}
            << QStringList{"Multi-factor authentication required",
                           "Approved client app required",
                           "Password change required",
                           "Terms of use: v2",
                           "Custom control: A",
                           "Custom control: B"};
    }
    void policySummaries()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, conditions);
        QFETCH(QStringList, grants);
        const ConditionalAccessPolicy policy = ConditionalAccessPolicy::fromJson(object(text));
        QCOMPARE(policy.conditions.summary(), conditions);
        QCOMPARE(policy.grantControls.summary(), grants);
        QCOMPARE(policy.requirementCount(), int(conditions.size() + grants.size()));
    }

    void policyFields()
    {
        const ConditionalAccessPolicy policy = ConditionalAccessPolicy::fromJson(
            object(R"({"id":9,"priority":2.9,"include_users":["a",7],"exclude_groups":["g"],)"
                   R"("created_at":"2025-03-05T10:00:00Z","updated_at":12})"));
        QCOMPARE(policy.id, std::optional<QString>(QStringLiteral("9")));
        QCOMPARE(policy.priority, std::optional<int>(2));
        QVERIFY(!policy.enabled);
        QCOMPARE(policy.includeUsers, (QStringList{"a", "7"}));
        QVERIFY(!policy.appliesToAll());
        QCOMPARE(policy.createdAt, std::optional<QDateTime>(at("2025-03-05T10:00:00Z")));
        QVERIFY(!policy.updatedAt);
        const ConditionalAccessPolicy excludesOnly =
            ConditionalAccessPolicy::fromJson(object(R"({"exclude_users":["x"],"include_users":"y"})"));
        QVERIFY(excludesOnly.appliesToAll());
    }

    void policyOrder()
    {
        QList<ConditionalAccessPolicy> policies;
        for (const char *text : {R"({"name":"5","priority":5})", R"({"name":"none"})",
                                 R"({"name":"1","priority":1})", R"({"name":"2e9","priority":2000000000})"})
            policies.append(ConditionalAccessPolicy::fromJson(object(text)));
        conditional_access::sortByPriority(policies);
        QStringList names;
        for (const auto &policy : policies)
            names << policy.name;
        QCOMPARE(names, (QStringList{"1", "5", "none", "2e9"}));
    }

    void siemRecords()
    {
        const SiemConnection camel = SiemConnection::fromJson(object(
            R"({"isConnected":true,"eventsPerMinute":600.7,"eventsSent":9,"lastSync":"2025-01-01T00:00:00Z"})"));
        QVERIFY(camel.isConnected);
        QCOMPARE(camel.eventsPerMinute, 600);
        QCOMPARE(camel.eventsSent, 9);
        QCOMPARE(camel.lastSync, std::optional<QDateTime>(at("2025-01-01T00:00:00Z")));
        const SiemConnection both = SiemConnection::fromJson(object(
            R"({"is_connected":false,"isConnected":true,"last_sync":"bad","lastSync":"2025-01-01T00:00:00Z"})"));
        QVERIFY(!both.isConnected);
        QVERIFY(!both.lastSync); // a present "last_sync" that does not parse does not fall back

        const EventForwarder forwarder = EventForwarder::fromJson(object(R"({"eventTypes":["a",1]})"));
        QCOMPARE(forwarder.eventTypes, (QStringList{"a", "1"}));
        QCOMPARE(forwarder.format, QStringLiteral("JSON"));
        QCOMPARE(forwarder.batchSize, 100);

        const SiemAlert alert = SiemAlert::fromJson(object(R"({"forward_error":""})"));
        QCOMPARE(alert.severity, QStringLiteral("info"));
        QVERIFY(!alert.forwardError);
        QVERIFY(!alert.createdAt);
        QCOMPARE(SiemAlert::fromJson(object(R"({"forward_error":500})")).forwardError,
                 std::optional<QString>(QStringLiteral("500")));
    }

    void formats_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999");
        QTest::newRow("1.0K") << qint64(1000) << QStringLiteral("1.0K");
        QTest::newRow("1.3K") << qint64(1300) << QStringLiteral("1.3K");
        QTest::newRow("1000.0K") << qint64(999'999) << QStringLiteral("1000.0K");
        QTest::newRow("1.0M") << qint64(1'000'000) << QStringLiteral("1.0M");
        QTest::newRow("2.5M") << qint64(2'500'000) << QStringLiteral("2.5M");
    }
    void formats()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(secops::compactCount(count), text);
    }

    void ages_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("59m59s") << qint64(59 * 60 + 59) << QStringLiteral("59m ago");
        QTest::newRow("60m") << qint64(3600) << QStringLiteral("1h ago");
        QTest::newRow("90m") << qint64(90 * 60) << QStringLiteral("1h ago");
        QTest::newRow("23h59m") << qint64(23 * 3600 + 59 * 60) << QStringLiteral("23h ago");
        QTest::newRow("24h") << qint64(24 * 3600) << QStringLiteral("1d ago");
        QTest::newRow("30h") << qint64(30 * 3600) << QStringLiteral("1d ago");
        QTest::newRow("future") << qint64(-5 * 60) << QStringLiteral("-5m ago");
    }
    void ages()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now = at("2026-01-01T12:00:00Z");
        QCOMPARE(secops::ageText(now.addSecs(-secondsAgo), now), text);
        QCOMPARE(secops::ageText(std::nullopt, now), QStringLiteral("Unknown"));
    }

    void playbooksAndWebhooks()
    {
        const Playbook bare = Playbook::fromJson(object("{}"));
        QVERIFY(bare.isEnabled);
        QCOMPARE(bare.name, QStringLiteral("Unnamed Playbook"));
        const PlaybookExecution execution =
            PlaybookExecution::fromJson(object(R"({"started_at":"not a time"})"));
        QCOMPARE(execution.status, QStringLiteral("unknown"));
        QVERIFY(!execution.startedAt); // unknown, not the moment of reading

        const Webhook camel =
            Webhook::fromJson(object(R"({"sentCount":12,"lastStatus":"timeout","isEnabled":false})"));
        QCOMPARE(camel.sentCount, 12);
        QVERIFY(camel.hasDelivered());
        QVERIFY(!camel.isEnabled);
        QCOMPARE(Webhook::fromJson(object(R"({"sent_count":3,"sentCount":12})")).sentCount, 3);
        QCOMPARE(Webhook::fromJson(object(R"({"id":42})")).id, QStringLiteral("42"));
        QCOMPARE(Webhook::fromJson(object("{}")).type, QStringLiteral("Custom"));
    }

    void webhookUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https with token") << QStringLiteral("https://hooks.example.com/services/T0/B1/secret")
                                          << true << QStringLiteral("https://hooks.example.com/…");
        QTest::newRow("bare host") << QStringLiteral("https://example.com") << true
                                   << QStringLiteral("https://example.com");
        QTest::newRow("port kept") << QStringLiteral("https://example.com:8443/x?token=1") << true
                                   << QStringLiteral("https://example.com:8443/…");
        QTest::newRow("plain http") << QStringLiteral("http://example.com/x") << false
                                    << QStringLiteral("http://example.com/…");
        QTest::newRow("credentials") << QStringLiteral("https://user:pw@example.com/") << false
                                     << QStringLiteral("https://example.com");
        QTest::newRow("no host") << QStringLiteral("https:///path") << false << QStringLiteral("…");
        QTest::newRow("not a url") << QStringLiteral("hooks") << false << QStringLiteral("…");
    }
    void webhookUrls()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        QFETCH(QString, shown);
        QCOMPARE(secops::isWebhookUrl(url), accepted);
        QCOMPARE(secops::maskedWebhookUrl(url), shown);
    }

    void colours_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<quint32>("colour");
        QTest::newRow("hash six") << QJsonValue("#C6FF3D") << quint32(0xFFC6FF3D);
        QTest::newRow("bare six") << QJsonValue("C6FF3D") << quint32(0xFFC6FF3D);
        QTest::newRow("0x eight keeps alpha") << QJsonValue("0x80C6FF3D") << quint32(0x80C6FF3D);
        QTest::newRow("#fff is transparent") << QJsonValue("#fff") << quint32(0x00000FFF);
        QTest::newRow("teal is grey") << QJsonValue("teal") << quint32(0xFF9A9CA6);
        QTest::newRow("fraction is grey") << QJsonValue(1.5) << quint32(0xFF9A9CA6);
        QTest::newRow("integer with alpha") << QJsonValue(4291231549.0) << quint32(0xFFC6FF3D);
        QTest::newRow("integer without alpha") << QJsonValue(13041469) << quint32(0x00C6FF3D);
        QTest::newRow("null is grey") << QJsonValue(QJsonValue::Null) << quint32(0xFF9A9CA6);
        QTest::newRow("negative is grey") << QJsonValue(-1) << quint32(0xFF9A9CA6);
        QTest::newRow("too long is grey") << QJsonValue("1FFC6FF3D0") << quint32(0xFF9A9CA6);
        QTest::newRow("bool is grey") << QJsonValue(true) << quint32(0xFF9A9CA6);
    }
    void colours()
    {
        QFETCH(QJsonValue, value);
        QFETCH(quint32, colour);
        QCOMPARE(quint32(Integration::parseColor(value)), colour);
    }

    // A STIX date in the zone its text named: UTC for "Z" or an offset (whatever this machine's zone),
    // the local date for a text without one; unknown for text that is no time.
    void stixDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        QTest::newRow("utc late evening") << "2024-03-05T23:30:00Z"
                                          << "5/3/2024";
        QTest::newRow("offset ahead") << "2024-03-06T01:30:00+05:00"
                                      << "5/3/2024";
        QTest::newRow("offset behind") << "2024-03-05T20:30:00-05:00"
                                       << "6/3/2024";
        QTest::newRow("no zone") << "2024-03-05T23:30:00"
                                 << "5/3/2024";
        QTest::newRow("fraction") << "2024-03-05T10:00:00.123456Z"
                                  << "5/3/2024";
        QTest::newRow("not a time") << "yesterday"
                                    << "Unknown";
        QTest::newRow("month 13") << "2024-13-05T10:00:00Z"
                                  << "Unknown";
    }
    void stixDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, date);
        QCOMPARE(taxii::dateText(parseIsoTime(text)), date);
    }

    void integrations()
    {
        const Integration bare = Integration::fromJson(object(R"({"features":[5,"x"]})"));
        QCOMPARE(bare.name, QStringLiteral("Unknown"));
        QCOMPARE(bare.type, QStringLiteral("other"));
        QVERIFY(!bare.isConnected);
        QCOMPARE(bare.features, (QStringList{"5", "x"}));
    }
};

QTEST_GUILESS_MAIN(TestConsoleModels)
#include "tst_console_models.moc"
