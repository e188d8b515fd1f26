// Wire models of the dashboard and statistics endpoints.
#include "core/clock.h"
#include "models/api/dashboard_models.h"
#include "models/api/json_reader.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kav::app;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("dashboard/") + name);
}

template<typename F> QString outcome(F &&parseIt)
{
    return kav::test::parseOutcome(std::forward<F>(parseIt));
}

QString featureFlags(const ProtectionOverview &p)
{
    QStringList parts;
    for (const FeatureStatus &f : {p.sms, p.web, p.app, p.network, p.vpn})
        parts << QStringLiteral("%1%2").arg(f.enabled ? "E" : "-", f.healthy ? "H" : "-");
    return parts.join(u' ');
}

} // namespace

class TestApiDashboardModels : public QObject {
    Q_OBJECT

    ManualClock m_clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0))};

private slots:
    void initTestCase() { Clock::setInstance(&m_clock); }
    void cleanupTestCase() { Clock::setInstance(nullptr); }

    void summaryFromSample()
    {
        const DashboardSummary summary =
            DashboardSummary::fromJson(sample(QStringLiteral("dashboard_summary.json")));
        QVERIFY(summary.protection.available);
        QCOMPARE(summary.protection.score, 87.5);
        // sms fine, web in error, app off, network fine, vpn absent.
        QCOMPARE(featureFlags(summary.protection), QStringLiteral("EH E- -H EH -H"));
        QCOMPARE(summary.protection.lastScan, QDateTime(QDate(2026, 1, 1), QTime(10, 30), Qt::UTC));
        QCOMPARE(summary.threats.highSeverity, 7);
        QCOMPARE(summary.threats.campaignsTargetingDevice, 2);
        QCOMPARE(summary.threats.threatsDetectedToday, 3);
        QCOMPARE(summary.threats.threatsDetectedWeek, 11);
        QCOMPARE(summary.recentAlerts.size(), 2);
        QCOMPARE(summary.recentAlerts.at(0).severity, SeverityLevel::high);
        QVERIFY(summary.recentAlerts.at(1).isRead);
        QVERIFY(summary.deviceHealth);
        QCOMPARE(summary.deviceHealth->grade, QStringLiteral("C"));
        QCOMPARE(summary.deviceHealth->score, 72.0);
        QVERIFY(summary.deviceHealth->developerOptionsEnabled);
        QVERIFY(summary.deviceHealth->hasIssues());
    }

    void summaryEdges()
    {
        // No protection section, a fractional counter, no activity.
        const auto sparse =
            DashboardSummary::fromJson(parse(R"({"protection": null, "threats": {"high_severity": 3.9}})"));
        QVERIFY(!sparse.protection.available);
        QCOMPARE(sparse.protection.score, 0.0);
        QCOMPARE(featureFlags(sparse.protection), QStringLiteral("-H -H -H -H -H"));
        QCOMPARE(sparse.protection.lastScan, m_clock.now());
        QCOMPARE(sparse.threats.highSeverity, 3);
        QCOMPARE(sparse.threats.campaignsTargetingDevice + sparse.threats.threatsDetectedToday +
                     sparse.threats.threatsDetectedWeek,
                 0);
        QVERIFY(!sparse.deviceHealth);
        QVERIFY(sparse.recentAlerts.isEmpty());

        // Entries that are not objects are skipped; defaults of an alert.
        const auto alerts = DashboardSummary::fromJson(parse(R"({"recent_alerts": [1, {"id": "a1"}]})"));
        QCOMPARE(alerts.recentAlerts.size(), 1);
        const RecentAlert &alert = alerts.recentAlerts.at(0);
        QCOMPARE(alert.id, QStringLiteral("a1"));
        QCOMPARE(alert.category, QStringLiteral("unknown"));
        QCOMPARE(alert.severity, SeverityLevel::info);
        QVERIFY(!alert.isRead);
        QCOMPARE(alert.createdAt, m_clock.now());

        // Sections of the wrong kind count as absent.
        const auto odd = DashboardSummary::fromJson(parse(
            R"({"protection": "on", "threats": [], "activity": {"threats_detected_week": 4}, "device_health": 5})"));
        QVERIFY(!odd.protection.available);
        QCOMPARE(odd.threats.threatsDetectedWeek, 4);
        QVERIFY(!odd.deviceHealth);

        const auto health =
            DashboardSummary::fromJson(parse(R"({"device_health": {"grade": null, "issues": ["x"]}})"));
        QCOMPARE(health.deviceHealth->grade, QStringLiteral("U"));
        QCOMPARE(health.deviceHealth->score, 0.0);
        QVERIFY(health.deviceHealth->hasIssues());
    }

    void features_data()
    {
        QTest::addColumn<QByteArray>("protection");
        QTest::addColumn<QString>("expected"); // sms web app network vpn
        QTest::newRow("no features") << QByteArray(R"({"score": 50})") << "-H -H -H -H -H";
        QTest::newRow("enabled, any other status is healthy")
            << QByteArray(R"({"features": {"sms": {"enabled": true, "status": "degraded"}}})")
            << "EH -H -H -H -H";
        QTest::newRow("only status error")
            << QByteArray(R"({"features": {"web": {"status": "error"}}})") << "-H -- -H -H -H";
        QTest::newRow("status match is exact")
            << QByteArray(R"({"features": {"app": {"enabled": true, "status": "ERROR"}}})")
            << "-H -H EH -H -H";
        QTest::newRow("entry not an object")
            << QByteArray(R"({"features": {"vpn": true, "network": "on"}})") << "-H -H -H -H -H";
        QTest::newRow("features not an object") << QByteArray(R"({"features": [1]})") << "-H -H -H -H -H";
    }

    void features()
    {
        QFETCH(QByteArray, protection);
        QFETCH(QString, expected);
        const auto overview = ProtectionOverview::fromJson(parse(protection));
        QVERIFY(overview.available);
        QCOMPARE(featureFlags(overview), expected);
    }

    // A key of the wrong JSON type fails the whole read, also where the value is not kept.
    void wrongTypes_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<QString>("expected");
        QTest::newRow("recent_alerts an object") << QByteArray(R"({"recent_alerts": {}})") << "type";
        QTest::newRow("alert severity a number")
            << QByteArray(R"({"recent_alerts": [{"severity": 3}]})") << "type";
        QTest::newRow("alert created_at a number")
            << QByteArray(R"({"recent_alerts": [{"created_at": 3}]})") << "type";
        QTest::newRow("alert created_at unparsable")
            << QByteArray(R"({"recent_alerts": [{"created_at": "x"}]})") << "ok";
        QTest::newRow("alert action_url a number")
            << QByteArray(R"({"recent_alerts": [{"metadata": {"action_url": 1}}]})") << "type";
        QTest::newRow("alert metadata not an object")
            << QByteArray(R"({"recent_alerts": [{"metadata": "x"}]})") << "ok";
        QTest::newRow("protection score as text")
            << QByteArray(R"({"protection": {"score": "90"}})") << "type";
        QTest::newRow("protection grade a number") << QByteArray(R"({"protection": {"grade": 1}})") << "type";
        QTest::newRow("feature enabled as text")
            << QByteArray(R"({"protection": {"features": {"sms": {"enabled": "yes"}}}})") << "type";
        QTest::newRow("feature threats_blocked as text")
            << QByteArray(R"({"protection": {"features": {"sms": {"threats_blocked": "1"}}}})") << "type";
        QTest::newRow("threats by_type value as text")
            << QByteArray(R"({"threats": {"by_type": {"domain": "5"}}})") << "type";
        QTest::newRow("threats by_type not an object")
            << QByteArray(R"({"threats": {"by_type": 5}})") << "ok";
        QTest::newRow("threats new_today as text")
            << QByteArray(R"({"threats": {"new_today": "1"}})") << "type";
        QTest::newRow("activity trend count as text")
            << QByteArray(R"({"activity": {"trend": [{"count": "4"}]}})") << "type";
        QTest::newRow("activity trend not a list") << QByteArray(R"({"activity": {"trend": "up"}})") << "ok";
        QTest::newRow("recent_scans not a list") << QByteArray(R"({"recent_scans": {}})") << "type";
        QTest::newRow("recent scan duration as text")
            << QByteArray(R"({"recent_scans": [{"duration": "4s"}, 1]})") << "type";
        QTest::newRow("unread_alerts as text") << QByteArray(R"({"unread_alerts": "1"})") << "type";
        QTest::newRow("generated_at a number") << QByteArray(R"({"generated_at": 1})") << "type";
        QTest::newRow("device issues not a list")
            << QByteArray(R"({"device_health": {"issues": "x"}})") << "type";
        QTest::newRow("device model a number") << QByteArray(R"({"device_health": {"model": 1}})") << "type";
    }

    void wrongTypes()
    {
        QFETCH(QByteArray, summary);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { DashboardSummary::fromJson(parse(summary)); }), expected);
    }

    void protectionStatus()
    {
        const ProtectionStatus status =
            ProtectionStatus::fromJson(sample(QStringLiteral("protection_status.json")));
        QVERIFY(status.isActive);
        QCOMPARE(status.score, 91.0);
        const ProtectionStatus empty = ProtectionStatus::fromJson({});
        QVERIFY(!empty.isActive);
        QCOMPARE(empty.score, 0.0);
        QCOMPARE(
            outcome([] { ProtectionStatus::fromJson(parse(R"({"features": {"sms": {"status": 1}}})")); }),
            QStringLiteral("type"));
        QCOMPARE(outcome([] { ProtectionStatus::fromJson(parse(R"({"last_scan": 5})")); }),
                 QStringLiteral("type"));
    }

    void stats()
    {
        const ThreatStats stats = ThreatStats::fromJson(sample(QStringLiteral("stats.json")));
        QCOMPARE(stats.totalIndicators, 15234);
        QCOMPARE(stats.activeIndicators, 14890);
        QCOMPARE(stats.todayNewIocs, 12);
        QCOMPARE(stats.weeklyNewIocs, 90);
        QCOMPARE(stats.getCountByType(IndicatorType::domain), 9000);
        QCOMPARE(stats.getCountByType(IndicatorType::phoneNumber), 34); // wire key, truncated
        QCOMPARE(stats.getCountByType(IndicatorType::sha256), 0);
        QCOMPARE(stats.getCountBySeverity(SeverityLevel::critical), 12);
        QCOMPARE(stats.getCountBySeverity(SeverityLevel::high), 0); // null
        QCOMPARE(stats.getCountBySeverity(SeverityLevel::low), 0);  // absent

        QCOMPARE(outcome([] { ThreatStats::fromJson(parse(R"({"indicators_by_type": {"domain": "5"}})")); }),
                 QStringLiteral("type"));
        QCOMPARE(
            outcome([] { ThreatStats::fromJson(parse(R"({"indicators_by_platform": {"ios": true}})")); }),
            QStringLiteral("type"));
        QCOMPARE(outcome([] { ThreatStats::fromJson(parse(R"({"total_actors": "3"})")); }),
                 QStringLiteral("type"));
        QCOMPARE(ThreatStats::fromJson(parse(R"({"indicators_by_type": []})")).indicatorsByType.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestApiDashboardModels)
#include "tst_api_dashboard_models.moc"
