// The privacy score: points per signal, the fix-it factors and their order, grades, and the signals
// as the home panel gathers them from the verdict and the guards.
#include "core/preference_store.h"
#include "services/home/guard_probes.h"
#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "services/home/privacy_score_engine.h"

#include "support/await.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;

namespace {

PrivacySignals signalsOf(int verdictScore, std::optional<int> days, int threats, int active, int available,
                         bool alertsOn)
{
    PrivacySignals s;
    s.verdictScore = verdictScore;
    s.daysSinceCheck = days;
    s.threatCount = threats;
    s.activeGuards = active;
    s.availableGuards = available;
    s.alertsOn = alertsOn;
    return s;
}

// "key:points" per factor, in list order.
QStringList describe(const QList<ScoreFactor> &factors)
{
    QStringList list;
    for (const ScoreFactor &factor : factors)
        list.append(QStringLiteral("%1:%2").arg(factor.key).arg(factor.points));
    return list;
}

QString labelOf(const PrivacyScore &score, const QString &key)
{
    for (const ScoreFactor &factor : score.factors)
        if (factor.key == key)
            return factor.label;
    return {};
}

} // namespace

Q_DECLARE_METATYPE(kav::app::PrivacySignals)

class TestPrivacyScore : public QObject {
    Q_OBJECT

private slots:
    void workedExamples()
    {
        // A scan 3 days ago with verdict 92 and no threats, 1 of 4 guards on, alerts off.
        const PrivacyScore fair = PrivacyScoreEngine::compute(signalsOf(92, 3, 0, 1, 4, false));
        QCOMPARE(fair.score, 612);
        QCOMPARE(fair.grade, QStringLiteral("Fair"));
        QCOMPARE(describe(fair.factors),
                 QStringList({"enable_guards:188", "check_breaches:100", "enable_alerts:50"}));
        QCOMPARE(labelOf(fair, "enable_guards"), QStringLiteral("Turn on 3 more protections"));
        QCOMPARE(labelOf(fair, "check_breaches"), QStringLiteral("Check your email against known breaches"));
        QCOMPARE(labelOf(fair, "enable_alerts"),
                 QStringLiteral("Turn on alerts so threats reach you instantly"));

        // No scan, no guard answers yet.
        const PrivacyScore none = PrivacyScoreEngine::compute(signalsOf(-1, std::nullopt, 0, 0, 0, false));
        QCOMPARE(none.score, 200);
        QCOMPARE(none.grade, QStringLiteral("Needs work"));
        QCOMPARE(describe(none.factors),
                 QStringList({"run_check:200", "check_breaches:100", "enable_alerts:50"}));
        QCOMPARE(labelOf(none, "run_check"), QStringLiteral("Run your first privacy check"));
    }

    void scores_data()
    {
        QTest::addColumn<PrivacySignals>("input");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QStringList>("factors");
        QTest::newRow("best possible")
            << signalsOf(92, 0, 0, 4, 4, true) << 850 << "Excellent" << QStringList{"check_breaches:100"};
        QTest::newRow("no threats but a low verdict earns 75")
            << signalsOf(49, 1, 0, 4, 4, true) << 775 << "Good" << QStringList{"check_breaches:100"};
        QTest::newRow("2 of 3 guards: 166 earned, 84 to go")
            << signalsOf(92, 1, 0, 2, 3, true) << 766 << "Good"
            << QStringList{"check_breaches:100", "enable_guards:84"};
        QTest::newRow("7 days is still recent")
            << signalsOf(92, 7, 0, 0, 0, true) << 600 << "Fair" << QStringList{"check_breaches:100"};
        QTest::newRow("clock set back counts as recent")
            << signalsOf(92, -2, 0, 0, 0, true) << 600 << "Fair" << QStringList{"check_breaches:100"};
        QTest::newRow("8 days: run_check 100 before the breach check")
            << signalsOf(92, 8, 0, 0, 0, true) << 500 << "Fair"
            << QStringList{"run_check:100", "check_breaches:100"};
        QTest::newRow("30 days") << signalsOf(92, 30, 0, 0, 0, true) << 500 << "Fair"
                                 << QStringList{"run_check:100", "check_breaches:100"};
        QTest::newRow("31 days") << signalsOf(92, 31, 0, 0, 0, true) << 400 << "Needs work"
                                 << QStringList{"run_check:200", "check_breaches:100"};
        QTest::newRow("threats found earn nothing")
            << signalsOf(45, 2, 3, 1, 1, true) << 700 << "Good"
            << QStringList{"resolve_threats:150", "check_breaches:100"};
        QTest::newRow("no guard available: no guard factor")
            << signalsOf(92, 1, 0, 0, 0, false) << 550 << "Fair"
            << QStringList{"check_breaches:100", "enable_alerts:50"};
        QTest::newRow("every factor at once")
            << signalsOf(92, 40, 2, 0, 2, false) << 200 << "Needs work"
            << QStringList{"enable_guards:250", "run_check:200", "resolve_threats:150", "check_breaches:100",
                           "enable_alerts:50"};
    }

    void scores()
    {
        QFETCH(PrivacySignals, input);
        QFETCH(int, score);
        QFETCH(QString, grade);
        QFETCH(QStringList, factors);
        const PrivacyScore result = PrivacyScoreEngine::compute(input);
        QCOMPARE(result.score, score);
        QCOMPARE(result.grade, grade);
        QCOMPARE(describe(result.factors), factors);
        QCOMPARE(PrivacyScoreEngine::compute(input), result); // pure
    }

    void grades_data()
    {
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("grade");
        QTest::newRow("849") << 849 << "Good";
        QTest::newRow("850") << 850 << "Excellent";
        QTest::newRow("699") << 699 << "Fair";
        QTest::newRow("700") << 700 << "Good";
        QTest::newRow("449") << 449 << "Needs work";
        QTest::newRow("450") << 450 << "Fair";
    }

    void grades()
    {
        QFETCH(int, score);
        QFETCH(QString, grade);
        QCOMPARE(PrivacyScoreEngine::gradeFor(score), grade);
    }

    void singularLabels()
    {
        const PrivacyScore score = PrivacyScoreEngine::compute(signalsOf(92, 1, 1, 2, 3, true));
        QCOMPARE(labelOf(score, "resolve_threats"), QStringLiteral("Resolve 1 found threat"));
        QCOMPARE(labelOf(score, "enable_guards"), QStringLiteral("Turn on 1 more protection"));
        const PrivacyScore plural = PrivacyScoreEngine::compute(signalsOf(92, 1, 2, 0, 2, true));
        QCOMPARE(labelOf(plural, "resolve_threats"), QStringLiteral("Resolve 2 found threats"));
    }

    void gatherFromTheControllers()
    {
        QTemporaryDir dir;
        PreferenceStore prefs(dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(&prefs);

        const QDateTime now(QDate(2026, 6, 10), QTime(12, 0));
        LastScanVerdictController verdict;
        GuardStatusController guards(
            {GuardProbes::spywareWatch([]() -> QCoro::Task<bool> { co_return false; }),
             GuardProbes::firewall(), GuardProbes::alerts([]() -> QCoro::Task<bool> { co_return true; }),
             GuardProbes::breachMonitor(
                 []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; })});

        PrivacySignals before = PrivacySignals::gather(verdict, guards, now);
        QCOMPARE(before, signalsOf(-1, std::nullopt, 0, 0, 0, false));

        await(verdict.recordScan(80, now.addSecs(-(3 * 86400 + 3600)), {}));
        await(guards.refresh());
        const PrivacySignals after = PrivacySignals::gather(verdict, guards, now);
        QCOMPARE(after, signalsOf(92, 3, 0, 1, 3, true));
        QCOMPARE(PrivacySignals::gather(verdict, guards, now.addSecs(-3600 - 1)).daysSinceCheck,
                 std::optional<int>(2));

        PreferenceStore::setInstance(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestPrivacyScore)
#include "tst_privacy_score.moc"
