// The dashboard's cards and rows built from plain inputs: verdicts and scores, feature and grade
// colours, counters in compact form, severity colours, alert and event rows, the live feed's states,
// the connection card and the banner.
#include "core/clock.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_badge.h"
#include "screens/dashboard_screen.h"
#include "widgets/dashboard/connection_indicator.h"
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/dashboard/protection_status_card.h"
#include "widgets/dashboard/recent_alerts_widget.h"
#include "widgets/dashboard/threat_stats_card.h"

#include "app/screens/dashboard/dashboard_test_utils.h"

#include <QApplication>
#include <QJsonObject>
#include <QTest>

#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::labelNamed;
using kav::test::shownTexts;
using kav::test::textOf;

Q_DECLARE_METATYPE(std::optional<kav::app::ProtectionOverview>)
Q_DECLARE_METATYPE(std::optional<kav::app::ProtectionStatus>)

namespace {

const QDateTime Now(QDate(2026, 12, 17), QTime(12, 0));

ProtectionOverview overview(double score, bool available = true)
{
    ProtectionOverview o;
    o.available = available;
    o.score = score;
    o.lastScan = Now.addSecs(-5 * 60);
    return o;
}

ProtectionStatus status(bool active, double score)
{
    ProtectionStatus s;
    s.isActive = active;
    s.score = score;
    return s;
}

RecentAlert alert(const QString &id, SeverityLevel severity, bool read, const QDateTime &created = Now)
{
    RecentAlert a;
    a.id = id;
    a.title = QStringLiteral("Alert ") + id;
    a.description = QStringLiteral("Something happened");
    a.category = QStringLiteral("phishing");
    a.severity = severity;
    a.createdAt = created;
    a.isRead = read;
    return a;
}

ThreatEvent threatEvent(const QString &value, SeverityLevel severity, const QDateTime &at)
{
    ThreatEvent e;
    e.type = QStringLiteral("domain");
    e.value = value;
    e.severity = severity;
    e.timestamp = at;
    return e;
}

QStringList eventValues(const QWidget *card)
{
    QStringList values;
    for (const QWidget *row : card->findChildren<QWidget *>(QStringLiteral("eventTile")))
        values.append(row->property("eventValue").toString());
    return values;
}

} // namespace

class TestDashboardCards : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ManualClock> m_clock;

private Q_SLOTS:
    void init()
    {
        AppColors::setUiBrightness(Brightness::Dark);
        m_clock = std::make_unique<ManualClock>(Now);
        Clock::setInstance(m_clock.get());
    }
    void cleanup()
    {
        Clock::setInstance(nullptr);
        m_clock.reset();
    }

    void protectionVerdict_data()
    {
        QTest::addColumn<std::optional<ProtectionOverview>>("protection");
        QTest::addColumn<std::optional<ProtectionStatus>>("status");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("centre");
        QTest::addColumn<QString>("icon");

        const std::optional<ProtectionOverview> noOverview;
        const std::optional<ProtectionStatus> noStatus;
        QTest::newRow("nothing known") << noOverview << noStatus << -1.0 << "Not assessed yet"
                                       << "—"
                                       << "shield";
        QTest::newRow("unavailable overview beats an active status")
            << std::optional(ProtectionOverview::unavailable()) << std::optional(status(true, 95)) << -1.0
            << "Not assessed yet"
            << "—"
            << "shield";
        QTest::newRow("status only, active 72")
            << noOverview << std::optional(status(true, 72)) << 72.0 << "Good protection"
            << "72%"
            << "shield_check";
        QTest::newRow("status only, inactive")
            << noOverview << std::optional(status(false, 95)) << -1.0 << "Not assessed yet"
            << "—"
            << "shield";
        QTest::newRow("overview 89.5 rounds up but stays good")
            << std::optional(overview(89.5)) << std::optional(status(true, 10)) << 89.5 << "Good protection"
            << "90%"
            << "shield_check";
        QTest::newRow("overview 90") << std::optional(overview(90)) << noStatus << 90.0
                                     << "Excellent protection"
                                     << "90%"
                                     << "shield_check";
        QTest::newRow("overview 50") << std::optional(overview(50)) << noStatus << 50.0 << "Needs attention"
                                     << "50%"
                                     << "shield";
        QTest::newRow("overview 49.9") << std::optional(overview(49.9)) << noStatus << 49.9 << "At risk"
                                       << "50%"
                                       << "danger_triangle";
        QTest::newRow("overview 0") << std::optional(overview(0)) << noStatus << 0.0 << "At risk"
                                    << "0%"
                                    << "danger_triangle";
    }

    void protectionVerdict()
    {
        QFETCH(std::optional<ProtectionOverview>, protection);
        QFETCH(std::optional<ProtectionStatus>, status);
        QFETCH(double, score);
        QFETCH(QString, label);
        QFETCH(QString, centre);
        QFETCH(QString, icon);

        QCOMPARE(protectionCardScore(protection, status), score);
        bool scanned = false;
        ProtectionStatusCard card(protection, status, false, [&] { scanned = true; });
        QCOMPARE(textOf(&card, QStringLiteral("protectionLabel")), label);
        const auto *circle = card.findChild<ProtectionScoreCircle *>();
        QVERIFY(circle);
        QCOMPARE(circle->scoreText(), centre);
        QCOMPARE(circle->iconName(), icon);
        QCOMPARE(circle->color(), ProtectionVerdict::fromScore(score).ink());
        // The last scan and the features come with an overview only; "Start Scan" is always there.
        QCOMPARE(bool(labelNamed(&card, QStringLiteral("lastScanLabel"))), protection.has_value());
        QCOMPARE(bool(card.findChild<QWidget *>(QStringLiteral("featureRow"))), protection.has_value());
        auto *scan = card.findChild<DashButton *>(QStringLiteral("startScanButton"));
        QVERIFY(scan);
        scan->click();
        QVERIFY(scanned);
    }

    void notAssessedIsGrey()
    {
        ProtectionStatusCard card(std::nullopt, std::nullopt, false, {});
        QCOMPARE(labelNamed(&card, QStringLiteral("protectionLabel"))->textStyle().color, QColor(0xFF9A9CA6));
    }

    void unavailableOverviewShowsJustNowAndGreyChips()
    {
        ProtectionStatusCard card(ProtectionOverview::unavailable(), status(true, 80), false, {});
        QCOMPARE(textOf(&card, QStringLiteral("lastScanLabel")), QStringLiteral("Last scan: Just now"));
        const auto chips = card.findChildren<QWidget *>(QRegularExpression(QStringLiteral("^featureChip_")));
        QCOMPARE(chips.size(), 5);
        for (const QWidget *chip : chips)
            QCOMPARE(chip->findChild<DuotoneIcon *>()->color(), std::optional<QColor>(QColor(0xFF9A9CA6)));
    }

    void busyProtectionCardShowsSpinnerOnly()
    {
        ProtectionStatusCard card(overview(80), std::nullopt, true, {});
        QVERIFY(card.findChild<Spinner *>());
        QVERIFY(!card.findChild<DashButton *>());
        QVERIFY(!card.findChild<ProtectionScoreCircle *>());
    }

    void featureColours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("healthy");
        QTest::addColumn<int>("which"); // 0 accent, 1 secondary, 2 grey
        QTest::newRow("enabled and healthy") << true << true << 0;
        QTest::newRow("enabled, failing") << true << false << 1;
        QTest::newRow("disabled") << false << true << 2;
        QTest::newRow("disabled and failing") << false << false << 2;
    }

    void featureColours()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, healthy);
        QFETCH(int, which);
        for (Brightness b : {Brightness::Dark, Brightness::Light}) {
            AppColors::setUiBrightness(b);
            const QColor expected = which == 0   ? AppColors::accentInk()
                                    : which == 1 ? AppColors::secondaryInk()
                                                 : QColor(0xFF9A9CA6);
            QCOMPARE(featureStatusColor(FeatureStatus{enabled, healthy}), expected);
        }
    }

    void gradeColours_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("which"); // 0 accent, 1 amber, 2 secondary, 3 error, 4 grey
        QTest::newRow("A") << "A" << 0;
        QTest::newRow("lower-case b") << "b" << 0;
        QTest::newRow("C") << "C" << 1;
        QTest::newRow("D") << "D" << 2;
        QTest::newRow("F") << "F" << 3;
        QTest::newRow("U (default)") << "U" << 4;
        QTest::newRow("B+") << "B+" << 4;
    }

    void gradeColours()
    {
        QFETCH(QString, grade);
        QFETCH(int, which);
        const QList<QColor> inks{AppColors::accentInk(), AppColors::amberInk(), AppColors::secondaryInk(),
                                 AppColors::errorInk(), QColor(0xFF9A9CA6)};
        QCOMPARE(healthGradeColor(grade), inks[which]);

        DeviceHealthStatus health;
        health.grade = grade;
        DeviceHealthCard card(health, false);
        QCOMPARE(textOf(&card, QStringLiteral("gradeText")), grade); // shown unchanged
    }

    void deviceHealthChecksAndIssues()
    {
        // Every yes/no key left out: screen lock, encryption and patch fail; rooted and developer
        // options pass.
        const DeviceHealthStatus bare = DeviceHealthStatus::fromJson(QJsonObject{{"score", 90}});
        DeviceHealthCard card(bare, false);
        QList<bool> passes;
        for (const QWidget *row : card.findChildren<QWidget *>(QStringLiteral("healthCheck")))
            passes.append(row->property("passes").toBool());
        QCOMPARE(passes, (QList<bool>{false, false, false, true, true}));
        QVERIFY(!card.findChild<QWidget *>(QStringLiteral("issuesBox")));

        DeviceHealthStatus one = bare;
        one.issues = {QStringLiteral("Patch missing")};
        DeviceHealthCard oneCard(one, false);
        QCOMPARE(textOf(&oneCard, QStringLiteral("issuesCount")), QStringLiteral("1 issue found"));
        QCOMPARE(oneCard.findChildren<TextLabel *>(QStringLiteral("issueLine")).size(), 1);

        DeviceHealthStatus five = bare;
        five.issues = {"a", "b", "c", "d", "e"};
        DeviceHealthCard fiveCard(five, false);
        QCOMPARE(textOf(&fiveCard, QStringLiteral("issuesCount")), QStringLiteral("5 issues found"));
        const auto lines = fiveCard.findChildren<TextLabel *>(QStringLiteral("issueLine"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.first()->text(), QStringLiteral("• a"));

        DeviceHealthCard missing(std::nullopt, false);
        QVERIFY(shownTexts(&missing).contains(QStringLiteral("Health status unavailable")));
        QVERIFY(!missing.findChild<QWidget *>(QStringLiteral("gradePill")));
    }

    void deviceHealthTile()
    {
        DeviceHealthStatus weak;
        weak.score = 79.9;
        DeviceHealthCard weakCard(weak, false);
        auto *tile = weakCard.findChild<DashBox *>(QStringLiteral("deviceHealthTile"));
        QCOMPARE(tile->decoration().color, AppColors::withOpacity(QColor(0xFFFF3DA6), 0.2));
        DeviceHealthStatus strong;
        strong.score = 80;
        DeviceHealthCard strongCard(strong, false);
        tile = strongCard.findChild<DashBox *>(QStringLiteral("deviceHealthTile"));
        QCOMPARE(tile->decoration().color, AppColors::withOpacity(QColor(0xFFC6FF3D), 0.2));
    }

    void threatCounters_data()
    {
        QTest::addColumn<qint64>("today");
        QTest::addColumn<qint64>("week");
        QTest::addColumn<QString>("todayText");
        QTest::addColumn<QString>("weekText");
        QTest::newRow("small") << qint64(999) << qint64(1000) << "999"
                               << "1.0K";
        QTest::newRow("thousands") << qint64(1500) << qint64(999999) << "1.5K"
                                   << "1000.0K";
        QTest::newRow("millions") << qint64(2500000) << qint64(0) << "2.5M"
                                  << "0";
    }

    void threatCounters()
    {
        QFETCH(qint64, today);
        QFETCH(qint64, week);
        QFETCH(QString, todayText);
        QFETCH(QString, weekText);
        ThreatOverview threats;
        threats.threatsDetectedToday = today;
        threats.threatsDetectedWeek = week;
        ThreatStatsCard card(std::nullopt, threats, false, {});
        QCOMPARE(textOf(card.findChild<QWidget *>(QStringLiteral("statBlockedToday")),
                        QStringLiteral("statValue")),
                 todayText);
        QCOMPARE(
            textOf(card.findChild<QWidget *>(QStringLiteral("statThisWeek")), QStringLiteral("statValue")),
            weekText);
    }

    void severityChipsAndCampaigns()
    {
        ThreatStats stats = ThreatStats::fromJson(
            QJsonObject{{"indicators_by_severity", QJsonObject{{"critical", 12}, {"high", 3}, {"low", 40}}}});
        ThreatOverview threats;
        threats.campaignsTargetingDevice = 1;
        bool tapped = false;
        ThreatStatsCard card(stats, threats, false, [&] { tapped = true; });
        const QStringList names{"Critical", "High", "Medium"};
        const QList<QColor> colours{QColor(0xFFE0354A), QColor(0xFFFF5C6C), QColor(0xFFFF3DA6)};
        const QStringList counts{"12", "3", "0"};
        for (int i = 0; i < 3; ++i) {
            auto *chip = card.findChild<QWidget *>(QStringLiteral("severityChip_") + names[i]);
            QVERIFY(chip);
            auto *count = labelNamed(chip, QStringLiteral("severityCount"));
            QCOMPARE(count->text(), counts[i]);
            QCOMPARE(count->textStyle().color, colours[i]);
        }
        QVERIFY(!card.findChild<QWidget *>(QStringLiteral("severityChip_Low")));
        QCOMPARE(textOf(&card, QStringLiteral("campaignWarningText")),
                 QStringLiteral("1 active threat targeting your device"));
        QCOMPARE(campaignWarningText(2), QStringLiteral("2 active threats targeting your device"));
        QVERIFY(card.isTappable());

        threats.campaignsTargetingDevice = 0;
        ThreatStatsCard calm(stats, threats, false, {});
        QVERIFY(!calm.findChild<QWidget *>(QStringLiteral("campaignWarning")));

        // Nothing at all: the empty state; statistics alone: counters read 0.
        ThreatStatsCard empty(std::nullopt, std::nullopt, false, {});
        QVERIFY(shownTexts(&empty).contains(QStringLiteral("Unable to load threat data")));
        ThreatStatsCard statsOnly(stats, std::nullopt, false, {});
        QCOMPARE(textOf(statsOnly.findChild<QWidget *>(QStringLiteral("statBlockedToday")),
                        QStringLiteral("statValue")),
                 QStringLiteral("0"));
    }

    void severityColours_data()
    {
        QTest::addColumn<SeverityLevel>("level");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("icon");
        QTest::newRow("critical") << SeverityLevel::critical << QColor(0xFFE0354A) << "danger_circle";
        QTest::newRow("high") << SeverityLevel::high << QColor(0xFFFF5C6C) << "danger_triangle";
        QTest::newRow("medium") << SeverityLevel::medium << QColor(0xFFFF3DA6) << "info_circle";
        QTest::newRow("low is grey here") << SeverityLevel::low << QColor(0xFF9A9CA6) << "info_circle";
        QTest::newRow("info") << SeverityLevel::info << QColor(0xFF9A9CA6) << "info_circle";
        QTest::newRow("unknown") << SeverityLevel::unknown << QColor(0xFF9A9CA6) << "info_circle";
    }

    void severityColours()
    {
        QFETCH(SeverityLevel, level);
        QFETCH(QColor, colour);
        QFETCH(QString, icon);
        QCOMPARE(dashboardSeverityColor(level), colour);
        RecentAlertsWidget alerts(QList<RecentAlert>{alert(QStringLiteral("x"), level, true)}, false, {});
        auto *glyph = alerts.findChild<DuotoneIcon *>(QStringLiteral("alertIcon"));
        QCOMPARE(glyph->iconName(), icon);
        QCOMPARE(glyph->color(), std::optional<QColor>(colour));
        RealtimeEventsWidget feed({threatEvent(QStringLiteral("v"), level, Now)}, true, {});
        QCOMPARE(feed.findChild<DashBox *>(QStringLiteral("severityBar"))->decoration().color, colour);
        auto *badge = feed.findChild<GlassBadge *>(QStringLiteral("severityBadge"));
        QVERIFY(badge);
        QCOMPARE(badge->text(), wireString(level).toUpper());
        QCOMPARE(badge->color(), colour);
    }

    void recentAlertsCountsAllButShowsFive()
    {
        QList<RecentAlert> alerts;
        for (int i = 1; i <= 6; ++i)
            alerts.append(alert(QString::number(i), SeverityLevel::medium, i != 2 && i != 6));
        QStringList tapped;
        RecentAlertsWidget card(alerts, false, [&](const QString &id) { tapped.append(id); });
        QCOMPARE(textOf(&card, QStringLiteral("unreadCount")),
                 QStringLiteral("2 unread")); // the sixth counts too
        const auto rows = card.findChildren<DashTapRow *>(QRegularExpression(QStringLiteral("^alertTile_")));
        QCOMPARE(rows.size(), 5);
        QVERIFY(card.findChild<QWidget *>(QStringLiteral("bellDot")));
        QCOMPARE(card.findChildren<QWidget *>(QStringLiteral("unreadDot")).size(), 1); // alert 2 of the five
        rows[1]->click();
        QCOMPARE(tapped, QStringList{QStringLiteral("2")});
        // Unread titles are bold.
        QCOMPARE(labelNamed(rows[1], QStringLiteral("alertTitle"))->textStyle().weight, Brand::weight(700));

        QList<RecentAlert> read{alert(QStringLiteral("r"), SeverityLevel::low, true)};
        RecentAlertsWidget calm(read, false, {});
        QVERIFY(!calm.findChild<QWidget *>(QStringLiteral("bellDot")));
        QVERIFY(!labelNamed(&calm, QStringLiteral("unreadCount")));
        QCOMPARE(calm.findChild<DashBox *>(QStringLiteral("bellTile"))->decoration().color,
                 AppColors::withOpacity(QColor(0xFFFF3DA6), 0.2));

        RecentAlertsWidget none(QList<RecentAlert>{}, false, {});
        QVERIFY(shownTexts(&none).contains(QStringLiteral("No recent alerts")));
        QVERIFY(shownTexts(&none).contains(QStringLiteral("Your device is secure")));
        RecentAlertsWidget unknown(std::nullopt, false, {});
        QVERIFY(shownTexts(&unknown).contains(QStringLiteral("Unable to load alerts")));
        QVERIFY(!shownTexts(&unknown).contains(QStringLiteral("Your device is secure")));
        RecentAlertsWidget busy(alerts, true, {});
        QVERIFY(busy.findChild<Spinner *>());
        QVERIFY(busy.findChildren<DashTapRow *>().isEmpty());
    }

    void alertAges_data()
    {
        QTest::addColumn<QDateTime>("created");
        QTest::addColumn<QString>("age");
        QTest::newRow("in the future") << Now.addSecs(30) << "Just now";
        QTest::newRow("59 s") << Now.addSecs(-59) << "Just now";
        QTest::newRow("5 min") << Now.addSecs(-5 * 60) << "5m ago";
        QTest::newRow("23h59") << Now.addSecs(-(23 * 3600 + 59 * 60)) << "23h ago";
        QTest::newRow("6 days") << Now.addDays(-6) << "6d ago";
        QTest::newRow("eight days, 9 December") << QDateTime(QDate(2026, 12, 9), QTime(12, 0)) << "9/12";
    }

    void alertAges()
    {
        QFETCH(QDateTime, created);
        QFETCH(QString, age);
        RecentAlertsWidget card(
            QList<RecentAlert>{alert(QStringLiteral("a"), SeverityLevel::high, false, created)}, false, {});
        QCOMPARE(textOf(&card, QStringLiteral("alertAge")), age);
    }

    void liveFeedStates()
    {
        QList<ThreatEvent> events;
        for (int i = 0; i < 20; ++i)
            events.append(threatEvent(QStringLiteral("e%1").arg(i), SeverityLevel::high, Now.addSecs(-i)));

        // Disconnected: only the connect state, whatever is held.
        int connects = 0;
        RealtimeEventsWidget offline(events, false, [&] { ++connects; });
        QVERIFY(eventValues(&offline).isEmpty());
        QCOMPARE(textOf(&offline, QStringLiteral("feedStatusText")), QStringLiteral("Offline"));
        QVERIFY(shownTexts(&offline).contains(QStringLiteral("Not connected to threat stream")));
        auto *connect = offline.findChild<DashButton *>(QStringLiteral("feedConnectButton"));
        QVERIFY(connect && connect->isOutlined());
        connect->click();
        QCOMPARE(connects, 1);

        RealtimeEventsWidget waiting({}, true, {});
        QVERIFY(shownTexts(&waiting).contains(QStringLiteral("Waiting for threat events...")));
        QCOMPARE(textOf(&waiting, QStringLiteral("feedStatusText")), QStringLiteral("Live"));

        RealtimeEventsWidget live(events, true, {});
        QStringList firstTen;
        for (int i = 0; i < 10; ++i)
            firstTen.append(QStringLiteral("e%1").arg(i));
        QCOMPARE(eventValues(&live), firstTen);
    }

    void eventAges_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("age");
        QTest::newRow("59 s") << 59 << "59s";
        QTest::newRow("60 s") << 60 << "1m";
        QTest::newRow("59 min") << 59 * 60 + 59 << "59m";
        QTest::newRow("3 h") << 3 * 3600 << "3h";
        QTest::newRow("30 h, no day unit") << 30 * 3600 << "30h";
    }

    void eventAges()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, age);
        RealtimeEventsWidget feed(
            {threatEvent(QStringLiteral("v"), SeverityLevel::low, Now.addSecs(-secondsAgo))}, true, {});
        QCOMPARE(textOf(&feed, QStringLiteral("eventAge")), age);
    }

    void connectionCard_data()
    {
        QTest::addColumn<WebSocketState>("state");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("connected") << WebSocketState::connected << true << "Connected"
                                   << "cloud_storage"
                                   << "Disconnect" << true;
        QTest::newRow("connecting") << WebSocketState::connecting << true << "Connecting..."
                                    << "refresh"
                                    << "Connect" << true;
        QTest::newRow("reconnecting, no network") << WebSocketState::reconnecting << false << "No network"
                                                  << "refresh"
                                                  << "Connect" << false;
        QTest::newRow("error") << WebSocketState::error << true << "Connection error"
                               << "danger_circle"
                               << "Connect" << true;
        QTest::newRow("disconnected") << WebSocketState::disconnected << true << "Disconnected"
                                      << "cloud_storage"
                                      << "Connect" << true;
    }

    void connectionCard()
    {
        QFETCH(WebSocketState, state);
        QFETCH(bool, network);
        QFETCH(QString, status);
        QFETCH(QString, icon);
        QFETCH(QString, button);
        QFETCH(bool, enabled);
        ConnectionHealth health;
        health.state = state;
        health.isConnected = state == WebSocketState::connected;
        health.hasNetwork = network;
        health.connectivityResults = {network ? ConnectivityType::wifi : ConnectivityType::none};
        health.eventsReceived = 42;
        health.lastHealthCheck = Now.addSecs(-120);
        int connects = 0;
        int disconnects = 0;
        ConnectionHealthCard card(
            health, [&] { ++connects; }, [&] { ++disconnects; });
        QCOMPARE(textOf(&card, QStringLiteral("connectionStatusText")), status);
        QCOMPARE(card.findChild<DuotoneIcon *>(QStringLiteral("stateIcon"))->iconName(), icon);
        QCOMPARE(card.findChild<DashBox *>(QStringLiteral("stateIconBox"))->decoration().color,
                 AppColors::withOpacity(connectionStateColor(state), 0.2));
        const bool transitional =
            state == WebSocketState::connecting || state == WebSocketState::reconnecting;
        QCOMPARE(bool(card.findChild<QWidget *>(QStringLiteral("pulsingDot"))), transitional);
        QCOMPARE(card.actionButton()->label(), button);
        QCOMPARE(card.actionButton()->isEnabled(), enabled);
        card.actionButton()->click();
        QCOMPARE(connects + disconnects, enabled ? 1 : 0);
        QCOMPARE(disconnects, state == WebSocketState::connected ? 1 : 0);

        QCOMPARE(
            textOf(card.findChild<QWidget *>(QStringLiteral("detailNetwork")), QStringLiteral("detailValue")),
            network ? QStringLiteral("WiFi") : QStringLiteral("None"));
        QCOMPARE(
            textOf(card.findChild<QWidget *>(QStringLiteral("detailEvents")), QStringLiteral("detailValue")),
            QStringLiteral("42"));
        QVERIFY(!card.findChild<QWidget *>(QStringLiteral("detailLastEvent"))); // no event yet
        QCOMPARE(textOf(card.findChild<QWidget *>(QStringLiteral("detailLastCheck")),
                        QStringLiteral("detailValue")),
                 QStringLiteral("2m ago"));
    }

    void connectionStateColours()
    {
        for (Brightness b : {Brightness::Dark, Brightness::Light}) {
            AppColors::setUiBrightness(b);
            QCOMPARE(connectionStateColor(WebSocketState::connected), AppColors::accentInk());
            QCOMPARE(connectionStateColor(WebSocketState::connecting), AppColors::amberInk());
            QCOMPARE(connectionStateColor(WebSocketState::reconnecting), AppColors::amberInk());
            QCOMPARE(connectionStateColor(WebSocketState::error), AppColors::errorInk());
            QCOMPARE(connectionStateColor(WebSocketState::disconnected), QColor(0xFF9A9CA6));
        }
    }

    void bannerLooks_data()
    {
        QTest::addColumn<bool>("network");
        QTest::addColumn<WebSocketState>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<bool>("arrow");
        QTest::addColumn<bool>("spinner");
        QTest::newRow("no network, reconnecting")
            << false << WebSocketState::reconnecting << "No network connection"
            << "wi_fi_router" << QColor(0xFFFF5C6C) << false << true;
        QTest::newRow("no network, error") << false << WebSocketState::error << "No network connection"
                                           << "wi_fi_router" << QColor(0xFFFF5C6C) << false << false;
        QTest::newRow("error") << true << WebSocketState::error << "Connection error. Tap to retry."
                               << "danger_circle" << QColor(0xFFFF3DA6) << true << false;
        QTest::newRow("disconnected")
            << true << WebSocketState::disconnected << "Not connected to live threat stream"
            << "cloud_storage" << QColor(0xFF9A9CA6) << true << false;
        QTest::newRow("connecting") << true << WebSocketState::connecting
                                    << "Not connected to live threat stream"
                                    << "cloud_storage" << QColor(0xFF9A9CA6) << true << false;
        QTest::newRow("reconnecting")
            << true << WebSocketState::reconnecting << "Reconnecting to threat stream..."
            << "refresh" << QColor(0xFFFFB800) << false << true;
    }

    void bannerLooks()
    {
        QFETCH(bool, network);
        QFETCH(WebSocketState, state);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QColor, tint);
        QFETCH(bool, arrow);
        QFETCH(bool, spinner);
        const ConnectionBannerLook look = connectionBannerLook(network, state);
        QCOMPARE(look.text, text);
        QCOMPARE(look.icon, icon);
        QCOMPARE(look.tint, tint);
        int taps = 0;
        ConnectionBanner banner(look, [&] { ++taps; });
        QCOMPARE(textOf(&banner, QStringLiteral("bannerText")), text);
        QCOMPARE(bool(banner.findChild<QWidget *>(QStringLiteral("bannerArrow"))), arrow);
        QCOMPARE(bool(banner.findChild<QWidget *>(QStringLiteral("bannerSpinner"))), spinner);
        QTest::mouseClick(&banner, Qt::LeftButton);
        QCOMPARE(taps, network ? 1 : 0); // without a network the banner ignores taps
    }
};

QTEST_MAIN(TestDashboardCards)
#include "tst_dashboard_cards.moc"
