// When the automatic scan runs (switch, period, connection), what it stamps and announces, and that
// overlapping calls never start two scans.
#include "core/clock.h"
#include "core/preference_store.h"
#include "models/security/scan_finding.h"
#include "platform/connectivity_source.h"
#include "services/security/auto_scan_scheduler.h"
#include "support/await.h"

#include <QCoro/QCoroTimer>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;

namespace {

constexpr qint64 Hour = 3'600'000;

class Links final : public ConnectivitySource {
public:
    QCoro::Task<ConnectivityResults> checkConnectivity() override
    {
        ++asked;
        if (slow)
            co_await QCoro::sleepFor(20ms);
        if (fail)
            throw std::runtime_error("connectivity unknown");
        ConnectivityResults now = results; // returned by value: the fake keeps its links
        co_return now;
    }
    ConnectivityResults results{ConnectivityType::wifi};
    bool fail = false;
    bool slow = false;
    int asked = 0;
};

enum class ScanEnd { findings, unavailable, failure };

struct Fixture {
    Fixture() : store(dir.filePath("prefs.json")), scopedClock(clock)
    {
        PreferenceStore::setInstance(&store);
        scheduler = std::make_unique<AutoScanScheduler>(AutoScanScheduler::Dependencies{
            [this](std::function<void(const DeviceScanProgress &)> onProgress)
                -> QCoro::Task<QList<QVariantMap>> {
                ++scans;
                clock.advance(2500ms);
                if (end == ScanEnd::unavailable)
                    throw DeviceScanUnavailableException();
                if (end == ScanEnd::failure)
                    throw std::runtime_error("stage engine crashed");
                // Every stage starts and ends; the listed ones end with a reason.
                for (int i = 0; i < int(stages.size()); ++i) {
                    DeviceScanProgress progress{i, int(stages.size()), stages[i], false, 0, std::nullopt};
                    onProgress(progress);
                    progress.done = true;
                    if (skipped.contains(stages[i]))
                        progress.unavailableReason = QStringLiteral("unavailable on this build");
                    onProgress(progress);
                }
                co_return QList<QVariantMap>(found, QVariantMap{{"id", "x"}});
            },
            [this](int seconds, int threats, QStringList notRun) -> QCoro::Task<> {
                notifications << qMakePair(seconds, threats);
                notRunPosted << notRun;
                co_return;
            },
            &links});
    }
    ~Fixture() { PreferenceStore::setInstance(nullptr); }

    qint64 now() const { return clock.now().toMSecsSinceEpoch(); }
    void run() { kav::test::await(scheduler->runIfDue()); }
    std::optional<qint64> stamp() const { return store.getInt(AutoScanScheduler::LastAtKey); }

    QTemporaryDir dir;
    PreferenceStore store;
    ManualClock clock;
    ScopedClock scopedClock;
    Links links;
    ScanEnd end = ScanEnd::findings;
    int found = 0;
    int scans = 0;
    QStringList stages{"Network connections", "Memory", "Permission abuse", "App malware scan"};
    QStringList skipped; // stages that end without running
    QList<QPair<int, int>> notifications;
    QList<QStringList> notRunPosted; // the not-run stages of each notification
    std::unique_ptr<AutoScanScheduler> scheduler;
};

} // namespace

Q_DECLARE_METATYPE(ScanEnd)

class TestAutoScanScheduler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whenAScanIsDue_data()
    {
        QTest::addColumn<QVariantMap>("prefs"); // stored values; "ago" is the stamp's age in ms
        QTest::addColumn<ConnectivityResults>("links");
        QTest::addColumn<bool>("linksFail");
        QTest::addColumn<bool>("scans");
        QTest::addColumn<bool>("asksLinks");

        const ConnectivityResults wifi{ConnectivityType::wifi};
        const ConnectivityResults mobile{ConnectivityType::mobile, ConnectivityType::vpn};
        QTest::newRow("nothing stored") << QVariantMap{} << wifi << false << true << true;
        QTest::newRow("switched off") << QVariantMap{{"scan_auto", false}} << wifi << false << false << false;
        QTest::newRow("24 h exactly") << QVariantMap{{"ago", 24 * Hour}} << wifi << false << true << true;
        QTest::newRow("24 h less 1 ms")
            << QVariantMap{{"ago", 24 * Hour - 1}} << wifi << false << false << false;
        QTest::newRow("freq 0 is 1 h")
            << QVariantMap{{"scan_freq", 0}, {"ago", Hour}} << wifi << false << true << true;
        QTest::newRow("freq 0, 1 h less 1 ms")
            << QVariantMap{{"scan_freq", 0}, {"ago", Hour - 1}} << wifi << false << false << false;
        QTest::newRow("freq 500 is 168 h")
            << QVariantMap{{"scan_freq", 500}, {"ago", 168 * Hour}} << wifi << false << true << true;
        QTest::newRow("freq 500, 167 h")
            << QVariantMap{{"scan_freq", 500}, {"ago", 167 * Hour}} << wifi << false << false << false;
        QTest::newRow("mobile only") << QVariantMap{} << mobile << false << false << true;
        QTest::newRow("ethernet") << QVariantMap{} << ConnectivityResults{ConnectivityType::ethernet} << false
                                  << true << true;
        QTest::newRow("links unknown") << QVariantMap{} << wifi << true << false << true;
        QTest::newRow("any link allowed")
            << QVariantMap{{"scan_wifi", false}} << mobile << false << true << false;
    }
    void whenAScanIsDue()
    {
        QFETCH(QVariantMap, prefs);
        QFETCH(ConnectivityResults, links);
        QFETCH(bool, linksFail);
        QFETCH(bool, scans);
        QFETCH(bool, asksLinks);
        Fixture f;
        for (auto it = prefs.cbegin(); it != prefs.cend(); ++it) {
            if (it.key() == QLatin1String("ago"))
                f.store.setInt(AutoScanScheduler::LastAtKey, f.now() - it.value().toLongLong());
            else if (it.value().typeId() == QMetaType::Bool)
                f.store.setBool(it.key(), it.value().toBool());
            else
                f.store.setInt(it.key(), it.value().toInt());
        }
        const std::optional<qint64> before = f.stamp();
        f.links.results = links;
        f.links.fail = linksFail;

        f.run();

        QCOMPARE(f.scans, scans ? 1 : 0);
        QCOMPARE(f.links.asked > 0, asksLinks);
        if (!scans)
            QCOMPARE(f.stamp(), before);
    }

    void whatIsStamped_data()
    {
        QTest::addColumn<ScanEnd>("end");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<bool>("notified");
        QTest::newRow("findings") << ScanEnd::findings << true << true;
        QTest::newRow("nothing can run") << ScanEnd::unavailable << true << false;
        QTest::newRow("other failure") << ScanEnd::failure << false << false;
    }
    void whatIsStamped()
    {
        QFETCH(ScanEnd, end);
        QFETCH(bool, stamped);
        QFETCH(bool, notified);
        Fixture f;
        f.end = end;

        f.run();

        QCOMPARE(f.scans, 1);
        QCOMPARE(f.stamp().has_value(), stamped);
        if (stamped)
            QCOMPARE(*f.stamp(), f.now()); // stamped when the scan ended
        using Posts = QList<QPair<int, int>>;
        const Posts expected = notified ? Posts{{2, 0}} : Posts();
        QCOMPARE(f.notifications, expected);
        QVERIFY(!f.scheduler->isRunning());

        // Asked again at once: only an unstamped failure scans again.
        f.run();
        QCOMPARE(f.scans, stamped ? 1 : 2);
    }

    void announcesTheNumberOfFindings()
    {
        Fixture f;
        f.found = 3;
        f.run();
        QCOMPARE(f.notifications, (QList<QPair<int, int>>{{2, 3}}));
    }

    // The notification names the stages that did not run, in stage order, so a partial scan without
    // findings never reads as all clear; a complete scan names none.
    void namesTheStagesThatDidNotRun_data()
    {
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<int>("found");
        QTest::newRow("all ran") << QStringList{} << 0;
        QTest::newRow("two skipped, clean") << QStringList{"App malware scan", "Memory"} << 0;
        QTest::newRow("one skipped, findings") << QStringList{"Network connections"} << 2;
        QTest::newRow("all skipped but one")
            << QStringList{"Network connections", "Memory", "App malware scan"} << 0;
    }
    void namesTheStagesThatDidNotRun()
    {
        QFETCH(QStringList, skipped);
        QFETCH(int, found);
        Fixture f;
        f.skipped = skipped;
        f.found = found;
        f.run();
        QStringList expected;
        for (const QString &stage : f.stages)
            if (skipped.contains(stage))
                expected << stage;
        QCOMPARE(f.notRunPosted, QList<QStringList>{expected});
        QCOMPARE(f.notifications, (QList<QPair<int, int>>{{2, found}}));
    }

    // Both calls are still asking about the connection when the second arrives.
    void overlappingCallsStartOneScan()
    {
        Fixture f;
        f.links.slow = true;
        auto first = f.scheduler->runIfDue();
        auto second = f.scheduler->runIfDue();
        kav::test::await(first);
        kav::test::await(second);
        QCOMPARE(f.scans, 1);
        QCOMPARE(f.links.asked, 1);
        QVERIFY(!f.scheduler->isRunning());
    }
};

QTEST_GUILESS_MAIN(TestAutoScanScheduler)
#include "tst_auto_scan_scheduler.moc"
