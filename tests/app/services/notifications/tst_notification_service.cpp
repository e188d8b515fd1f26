#include "app/services/notifications/fake_notification_facility.h"
#include "support/await.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "services/notifications/notification_policy.h"
#include "services/notifications/notification_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace kav::app;
using kav::test::failureOf;
using kav::test::FakeNotificationFacility;
using kav::test::messageOf;

namespace {

struct Environment {
    Environment() : store(dir.filePath(QStringLiteral("prefs.json")))
    {
        PreferenceStore::setInstance(&store);
        Clock::setInstance(&clock);
    }
    ~Environment()
    {
        PreferenceStore::setInstance(nullptr);
        Clock::setInstance(nullptr);
    }
    // A service over a fake facility; the fake stays reachable through `facility`.
    std::unique_ptr<NotificationService> makeService()
    {
        facility = new FakeNotificationFacility;
        return std::make_unique<NotificationService>(std::unique_ptr<LocalNotificationFacility>(facility));
    }
    void at(int hour, int minute) { clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(hour, minute))); }

    QTemporaryDir dir;
    PreferenceStore store;
    ManualClock clock;
    FakeNotificationFacility *facility = nullptr;
};

} // namespace

class TestNotificationService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void quietHours_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QTime>("now");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("22-7 at 23:30") << true << 22 << 7 << QTime(23, 30) << true;
        QTest::newRow("22-7 at 22:00") << true << 22 << 7 << QTime(22, 0) << true;
        QTest::newRow("22-7 at 06:59") << true << 22 << 7 << QTime(6, 59) << true;
        QTest::newRow("22-7 at 07:00") << true << 22 << 7 << QTime(7, 0) << false;
        QTest::newRow("22-7 at 21:59") << true << 22 << 7 << QTime(21, 59) << false;
        QTest::newRow("9-17 at 09:00") << true << 9 << 17 << QTime(9, 0) << true;
        QTest::newRow("9-17 at 16:59") << true << 9 << 17 << QTime(16, 59) << true;
        QTest::newRow("9-17 at 17:00") << true << 9 << 17 << QTime(17, 0) << false;
        QTest::newRow("9-17 at 08:59") << true << 9 << 17 << QTime(8, 59) << false;
        QTest::newRow("8-8 at 08:30") << true << 8 << 8 << QTime(8, 30) << false;
        QTest::newRow("8-8 at 20:00") << true << 8 << 8 << QTime(20, 0) << false;
        QTest::newRow("switched off") << false << 22 << 7 << QTime(23, 30) << false;
    }
    void quietHours()
    {
        QFETCH(bool, enabled);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QTime, now);
        QFETCH(bool, quiet);
        Environment env;
        auto service = env.makeService();
        QCOMPARE(failureOf(service->setQuietHours(enabled, start, end)), nullptr);
        env.clock.setNow(QDateTime(QDate(2026, 3, 2), now));
        QCOMPARE(service->inQuietHours(), quiet);

        QCOMPARE(failureOf(service->showNotification(QStringLiteral("t"), QStringLiteral("b"))), nullptr);
        QCOMPARE(env.facility->shown.size(), quiet ? 0 : 1);
        QCOMPARE(service->notificationIdCounter(), quiet ? 0 : 1);
    }

    void switchedOffPostsNothingAndInitialisesNothing()
    {
        Environment env;
        env.at(12, 0);
        auto service = env.makeService();
        QCOMPARE(failureOf(service->setEnabled(false)), nullptr);
        QCOMPARE(failureOf(service->showNotification(QStringLiteral("t"), QStringLiteral("b"),
                                                     NotificationChannel::high())),
                 nullptr);
        QVERIFY(!service->isInitialized());
        QCOMPARE(env.facility->initializeCalls, 0);
        QCOMPARE(service->notificationIdCounter(), 0);
        QVERIFY(env.facility->attempts.isEmpty());
    }

    void postCarriesIdChannelAndSwitches_data()
    {
        QTest::addColumn<qint64>("storedCounter");
        QTest::addColumn<int>("expectedId");
        QTest::newRow("continues the stored counter") << qint64(41) << 42;
        QTest::newRow("starts over after the largest id") << qint64(std::numeric_limits<int>::max()) << 1;
    }
    void postCarriesIdChannelAndSwitches()
    {
        QFETCH(qint64, storedCounter);
        QFETCH(int, expectedId);
        Environment env;
        env.at(12, 0);
        env.store.setInt(QStringLiteral("notification_id_counter"), storedCounter);
        auto service = env.makeService();
        QCOMPARE(failureOf(service->setSoundEnabled(false)), nullptr);
        QCOMPARE(failureOf(service->showNotification(QStringLiteral("Rogue access point"),
                                                     QStringLiteral("Evil"), NotificationChannel::high())),
                 nullptr);
        QCOMPARE(env.facility->shown.size(), 1);
        const LocalNotificationRequest &sent = env.facility->shown.first();
        QCOMPARE(sent.id, expectedId);
        QCOMPARE(sent.title, QStringLiteral("Rogue access point"));
        QCOMPARE(sent.body, QStringLiteral("Evil"));
        QCOMPARE(sent.channel->id, QStringLiteral("kavandor_high"));
        QVERIFY(!sent.sound);
        QCOMPARE(env.store.getInt(QStringLiteral("notification_id_counter")),
                 std::optional<qint64>(expectedId));
    }

    void facilityFailureReachesTheCallerAfterTheIdIsTaken()
    {
        Environment env;
        env.at(12, 0);
        auto service = env.makeService();
        env.facility->failShow = true;
        const std::exception_ptr failure =
            failureOf(service->showNotification(QStringLiteral("t"), QStringLiteral("b")));
        QVERIFY(failure);
        QVERIFY(messageOf(failure).contains(QStringLiteral("unavailable")));
        QCOMPARE(service->notificationIdCounter(), 1);
        QCOMPARE(env.facility->attempts.size(), 1);
        QVERIFY(service->isInitialized());
    }

    void scanCompleteTexts_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("threats");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("notRun");
        QTest::newRow("none") << 42 << 0 << "Scan Complete"
                              << "Automatic scan completed in 42s. No threats found." << QStringList();
        QTest::newRow("one") << 42 << 1 << "1 Threat Found"
                             << "Automatic scan found 1 threat. Tap to review." << QStringList();
        QTest::newRow("two") << 42 << 2 << "2 Threats Found"
                             << "Automatic scan found 2 threats. Tap to review." << QStringList();
        QTest::newRow("three") << 7 << 3 << "3 Threats Found"
                               << "Automatic scan found 3 threats. Tap to review." << QStringList();
        QTest::newRow("negative") << 5 << -1 << "Scan Complete"
                                  << "Automatic scan completed in 5s. No threats found." << QStringList();
        // Stages that did not run: never a plain "No threats found", and named as the findings sheet
        // names them.
        QTest::newRow("none, two not run")
            << 42 << 0 << "Scan Complete"
            << "Automatic scan completed in 42s. No threats found in the checks that ran. Couldn't run on "
               "this device: Memory, App malware scan."
            << QStringList{"Memory", "App malware scan"};
        QTest::newRow("one, one not run")
            << 9 << 1 << "1 Threat Found"
            << "Automatic scan found 1 threat. Tap to review. Couldn't run on this device: Network "
               "connections."
            << QStringList{"Network connections"};
    }
    void scanCompleteTexts()
    {
        QFETCH(int, seconds);
        QFETCH(int, threats);
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QStringList, notRun);
        Environment env;
        env.at(12, 0);
        env.store.setBool(QStringLiteral("notif_scan"), true);
        auto service = env.makeService();
        QCOMPARE(failureOf(service->showScanCompleteNotification(seconds, threats, notRun)), nullptr);
        QCOMPARE(env.facility->shown.size(), 1);
        const LocalNotificationRequest &sent = env.facility->shown.first();
        QCOMPARE(sent.title, title);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.payload,
                 QStringLiteral("{\"type\":\"scan\",\"scan_type\":\"Automatic\",\"threats_found\":%1}")
                     .arg(threats));
        QVERIFY(QJsonDocument::fromJson(sent.payload.toUtf8()).isObject());
    }

    void scanCompleteWithDefaultsInitialisesAndPostsNothing()
    {
        Environment env;
        env.at(12, 0);
        auto service = env.makeService();
        QCOMPARE(failureOf(service->showScanCompleteNotification(42, 3)), nullptr);
        QVERIFY(service->isInitialized());
        QCOMPARE(env.facility->initializeCalls, 1);
        QVERIFY(env.facility->attempts.isEmpty());
        QCOMPARE(service->notificationIdCounter(), 0);
    }

    void scanCompleteRespectsQuietHoursAfterLoadingThem_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<qint64>("storedEnd"); // 0: absent (7)
        QTest::addColumn<bool>("posted");
        QTest::newRow("22-7 at 23:00") << QTime(23, 0) << qint64(0) << false;
        QTest::newRow("22-7 at 12:00") << QTime(12, 0) << qint64(0) << true;
        // An end beyond int is held at the largest value, not wrapped round to 7.
        QTest::newRow("end beyond int at 03:00") << QTime(3, 0) << (qint64(1) << 32) + 7 << true;
    }
    void scanCompleteRespectsQuietHoursAfterLoadingThem()
    {
        QFETCH(QTime, now);
        QFETCH(qint64, storedEnd);
        QFETCH(bool, posted);
        Environment env;
        env.at(now.hour(), now.minute());
        env.store.setBool(QStringLiteral("notif_scan"), true);
        env.store.setBool(QStringLiteral("notif_quiet"), true);
        if (storedEnd)
            env.store.setInt(QStringLiteral("notif_quiet_end"), storedEnd);
        auto service = env.makeService();
        QCOMPARE(failureOf(service->showScanCompleteNotification(10, 1)), nullptr);
        QCOMPARE(env.facility->attempts.size(), posted ? 1 : 0);
    }

    void storedSeverities_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QList<SeverityLevel>>("expected");
        QTest::newRow("high and a stranger")
            << "[\"high\",\"bogus\"]" << true
            << QList<SeverityLevel>{SeverityLevel::high, SeverityLevel::unknown};
        QTest::newRow("empty array") << "[]" << true << QList<SeverityLevel>{};
        QTest::newRow("not json") << "critical,high" << false << QList<SeverityLevel>{};
        QTest::newRow("object") << "{\"a\":1}" << false << QList<SeverityLevel>{};
        QTest::newRow("numbers") << "[1,2]" << false << QList<SeverityLevel>{};
    }
    void storedSeverities()
    {
        QFETCH(QString, stored);
        QFETCH(bool, loads);
        QFETCH(QList<SeverityLevel>, expected);
        Environment env;
        env.store.setString(QStringLiteral("notifications_severities"), stored);
        auto service = env.makeService();
        const std::exception_ptr failure = failureOf(service->init());
        QCOMPARE(failure == nullptr, loads);
        QCOMPARE(service->isInitialized(), loads);
        if (loads) {
            QCOMPARE(service->enabledSeverities(), expected);
            return;
        }
        QVERIFY(messageOf(failure).contains(QStringLiteral("notifications_severities")));
        QCOMPARE(env.facility->initializeCalls, 0);
        // The next attempt starts over.
        env.store.setString(QStringLiteral("notifications_severities"), QStringLiteral("[\"critical\"]"));
        QCOMPARE(failureOf(service->init()), nullptr);
        QVERIFY(service->isInitialized());
        QCOMPARE(service->enabledSeverities(), QList<SeverityLevel>{SeverityLevel::critical});
    }

    void corruptSeveritiesFailTheFirstPostOnly()
    {
        Environment env;
        env.at(12, 0);
        env.store.setString(QStringLiteral("notifications_severities"), QStringLiteral("oops"));
        auto service = env.makeService();
        QVERIFY(failureOf(service->showNotification(QStringLiteral("t"), QStringLiteral("b"))));
        QCOMPARE(service->notificationIdCounter(), 0); // failed before an id was taken
        // A setter rewrites the key from memory, so the next post initialises.
        QCOMPARE(failureOf(service->setEnabled(true)), nullptr);
        QCOMPARE(failureOf(service->showNotification(QStringLiteral("t"), QStringLiteral("b"))), nullptr);
        QCOMPARE(env.facility->shown.size(), 1);
    }

    void everySetterRewritesAllTwelveKeys()
    {
        Environment env;
        auto service = env.makeService();
        QCOMPARE(failureOf(service->setCategoryPreferences(false, true, true)), nullptr);
        const QStringList keys{
            "notifications_enabled",  "notifications_sound",      "notifications_vibration",
            "notifications_critical", "notifications_severities", "notif_quiet",
            "notif_quiet_start",      "notif_quiet_end",          "priv_hide_notif",
            "notif_threats",          "notif_breaches",           "notif_scan"};
        QStringList stored = env.store.keys();
        stored.sort();
        QStringList sortedKeys = keys;
        sortedKeys.sort();
        QCOMPARE(stored, sortedKeys);
        QCOMPARE(env.store.getString(QStringLiteral("notifications_severities")),
                 std::optional<QString>("[\"critical\",\"high\",\"medium\"]"));
        QCOMPARE(env.store.getBool(QStringLiteral("notif_threats")), std::optional<bool>(false));
        QCOMPARE(env.store.getInt(QStringLiteral("notif_quiet_start")), std::optional<qint64>(22));

        // A fresh service loads what was saved.
        auto reloaded = env.makeService();
        QCOMPARE(failureOf(reloaded->init()), nullptr);
        QVERIFY(!reloaded->threatAlertsEnabled());
        QVERIFY(reloaded->scanCompleteAlertsEnabled());
    }

    void permissionFollowsTheFacility()
    {
        Environment env;
        auto service = env.makeService();
        env.facility->permission = false;
        QCOMPARE(kav::test::await(service->requestNotificationPermission()), false);
        env.facility->permission = true;
        QCOMPARE(kav::test::await(service->requestNotificationPermission()), true);
    }

    void backgroundTapIsLogged()
    {
        QTest::ignoreMessage(QtDebugMsg, "Background notification tapped: {\"type\":\"scan\"}");
        NotificationService::onBackgroundNotificationTap(QStringLiteral("{\"type\":\"scan\"}"));
    }

    // ---- the policy ----

    void policyLoadsDefaultsAndStoredValues_data()
    {
        QTest::addColumn<QVariant>("weekday"); // invalid: absent
        QTest::addColumn<int>("expected");
        QTest::newRow("fresh") << QVariant() << 1;
        QTest::newRow("monday") << QVariant(1) << 1;
        QTest::newRow("wednesday") << QVariant(3) << 3;
        QTest::newRow("sunday") << QVariant(7) << 7;
        // A number that names no weekday gives the default, never an index beyond the week.
        QTest::newRow("zero") << QVariant(0) << 1;
        QTest::newRow("eight") << QVariant(8) << 1;
        QTest::newRow("nine") << QVariant(9) << 1;
        QTest::newRow("negative") << QVariant(-3) << 1;
        QTest::newRow("int min") << QVariant(qint64(std::numeric_limits<int>::min())) << 1;
        QTest::newRow("int max") << QVariant(qint64(std::numeric_limits<int>::max())) << 1;
        // Cut to an int this would read as Wednesday.
        QTest::newRow("beyond int, not wrapped") << QVariant((qint64(1) << 32) + 3) << 1;
        QTest::newRow("qint64 min") << QVariant(std::numeric_limits<qint64>::min()) << 1;
    }
    void policyLoadsDefaultsAndStoredValues()
    {
        QFETCH(QVariant, weekday);
        QFETCH(int, expected);
        Environment env;
        if (weekday.isValid())
            env.store.setInt(QStringLiteral("notif_summary_weekday"), weekday.toLongLong());
        NotificationPolicy policy;
        QCOMPARE(failureOf(policy.load()), nullptr);
        QVERIFY(policy.criticalOnly());
        QVERIFY(policy.weeklySummaryEnabled());
        QCOMPARE(policy.summaryWeekday(), expected);
    }

    void policyWritesReachAnotherInstanceOnLoad()
    {
        Environment env;
        NotificationPolicy editor;
        NotificationPolicy other;
        QCOMPARE(failureOf(other.load()), nullptr);
        QCOMPARE(failureOf(editor.setSummaryWeekday(7)), nullptr);
        QCOMPARE(failureOf(editor.setCriticalOnly(false)), nullptr);
        QCOMPARE(failureOf(editor.setWeeklySummaryEnabled(false)), nullptr);
        QCOMPARE(other.summaryWeekday(), 1); // not shared until it loads
        QCOMPARE(failureOf(other.load()), nullptr);
        QCOMPARE(other.summaryWeekday(), 7);
        QVERIFY(!other.criticalOnly());
        QVERIFY(!other.weeklySummaryEnabled());
    }

    void policyLoadFailsOnWrongTypeAndGathersHistory()
    {
        Environment env;
        env.store.setString(QStringLiteral("notif_last_breach_iso"), QStringLiteral("2026-02-01T10:00:00"));
        env.store.setString(QStringLiteral("notif_last_scan_iso"), QStringLiteral("yesterday"));
        env.store.setString(QStringLiteral("notif_last_iso"),
                            QStringLiteral("2026-02-01T10:00:00")); // too short
        env.store.setInt(QStringLiteral("notif_last_url_iso"), 5);
        NotificationPolicy policy;
        QCOMPARE(failureOf(policy.load()), nullptr);
        QCOMPARE(policy.lastSentByTopic().keys(), QList<QString>{QStringLiteral("breach")});
        QCOMPARE(policy.lastSentByTopic().value(QStringLiteral("breach")),
                 QDateTime(QDate(2026, 2, 1), QTime(10, 0)));

        env.store.setString(QStringLiteral("notif_critical_only"), QStringLiteral("yes"));
        QVERIFY(failureOf(policy.load()));
        // And a service whose policy cannot load does not initialise.
        auto service = env.makeService();
        QVERIFY(failureOf(service->init()));
        QVERIFY(!service->isInitialized());
    }
};

QTEST_GUILESS_MAIN(TestNotificationService)
#include "tst_notification_service.moc"
