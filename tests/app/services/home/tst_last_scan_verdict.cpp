// The protection verdict of a score, the score of a scan and the remembered last-scan verdict.
#include "core/preference_store.h"
#include "models/security/scan_finding.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/protection_verdict.h"
#include "services/home/last_scan_verdict_controller.h"

#include "support/await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;

namespace {

QList<QVariantMap> findings(const QStringList &severities)
{
    QList<QVariantMap> list;
    for (const QString &severity : severities)
        list.append(
            QVariantMap{{QStringLiteral("id"), QStringLiteral("f")}, {QStringLiteral("severity"), severity}});
    return list;
}

} // namespace

Q_DECLARE_METATYPE(kav::app::ProtectionLevel)

class TestLastScanVerdict : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_prefs.get());
    }

    void cleanup()
    {
        PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
        AppColors::setUiBrightness(Brightness::Dark);
    }

    void verdictFromScore_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<ProtectionLevel>("level");
        QTest::addColumn<QString>("label");
        QTest::newRow("-1") << -1.0 << ProtectionLevel::notAssessed << "Not assessed yet";
        QTest::newRow("-0.5") << -0.5 << ProtectionLevel::notAssessed << "Not assessed yet";
        QTest::newRow("0") << 0.0 << ProtectionLevel::atRisk << "At risk";
        QTest::newRow("49") << 49.0 << ProtectionLevel::atRisk << "At risk";
        QTest::newRow("49.9") << 49.9 << ProtectionLevel::atRisk << "At risk";
        QTest::newRow("50") << 50.0 << ProtectionLevel::attention << "Needs attention";
        QTest::newRow("69") << 69.0 << ProtectionLevel::attention << "Needs attention";
        QTest::newRow("70") << 70.0 << ProtectionLevel::good << "Good protection";
        QTest::newRow("89") << 89.0 << ProtectionLevel::good << "Good protection";
        QTest::newRow("89.5") << 89.5 << ProtectionLevel::good << "Good protection";
        QTest::newRow("90") << 90.0 << ProtectionLevel::excellent << "Excellent protection";
        QTest::newRow("100") << 100.0 << ProtectionLevel::excellent << "Excellent protection";
    }

    void verdictFromScore()
    {
        QFETCH(double, score);
        QFETCH(ProtectionLevel, level);
        QFETCH(QString, label);
        const ProtectionVerdict verdict = ProtectionVerdict::fromScore(score);
        QCOMPARE(verdict.level(), level);
        QCOMPARE(verdict.label(), label);
    }

    void verdictColoursFollowTheBrightness()
    {
        const ProtectionVerdict good = ProtectionVerdict::fromScore(75);
        const ProtectionVerdict none = ProtectionVerdict::fromScore(-1);
        AppColors::setUiBrightness(Brightness::Dark);
        QCOMPARE(good.color().rgba(), 0xFFD6FF6Eu);
        QCOMPARE(good.ink().rgba(), 0xFFC6FF3Du);
        QCOMPARE(ProtectionVerdict::fromScore(10).ink().rgba(), 0xFFFF5C6Cu);
        AppColors::setUiBrightness(Brightness::Light);
        QCOMPARE(good.color().rgba(), 0xFFD6FF6Eu);
        QCOMPARE(good.ink().rgba(), 0xFF5C8A00u);
        QCOMPARE(ProtectionVerdict::fromScore(55).ink().rgba(), 0xFF8A6500u);
        QCOMPARE(ProtectionVerdict::fromScore(10).ink().rgba(), 0xFFE0354Au);
        // The muted text ink, readable on the light page.
        QCOMPARE(none.ink().rgba(), 0xFF5A5C66u);
        QCOMPARE(none.color().rgba(), 0xFF9A9CA6u);
    }

    void computeScore_data()
    {
        QTest::addColumn<int>("coverage");
        QTest::addColumn<QStringList>("severities");
        QTest::addColumn<double>("ranShare");
        QTest::addColumn<int>("score");
        QTest::newRow("80, no findings") << 80 << QStringList{} << 1.0 << 92;
        QTest::newRow("75 is the top band") << 75 << QStringList{} << 1.0 << 92;
        QTest::newRow("74, no findings") << 74 << QStringList{} << 1.0 << 74;
        QTest::newRow("49, no findings") << 49 << QStringList{} << 1.0 << 55;
        QTest::newRow("60, one MEDIUM") << 60 << QStringList{"MEDIUM"} << 1.0 << 62;
        QTest::newRow("80, one high: 67 capped") << 80 << QStringList{"high"} << 1.0 << 45;
        QTest::newRow("lower-case critical is critical") << 100 << QStringList{"critical"} << 1.0 << 45;
        QTest::newRow("critical below the cap") << 40 << QStringList{"CRITICAL"} << 1.0 << 15;
        QTest::newRow("40, twelve LOW: -5 clamped") << 40 << QStringList(12, "LOW") << 1.0 << 5;
        QTest::newRow("info and unknown count as low") << 80 << QStringList{"INFO", "", "weird"} << 1.0 << 77;
        // Stages that could not run earn nothing: the basis is the coverage of what ran.
        QTest::newRow("100, six of eleven not run: basis 45") << 100 << QStringList{} << 5.0 / 11 << 55;
        QTest::newRow("100, two of eleven not run: basis 82") << 100 << QStringList{} << 9.0 / 11 << 92;
        QTest::newRow("80, one of eleven not run: basis 73") << 80 << QStringList{} << 10.0 / 11 << 74;
        QTest::newRow("100, six not run, one MEDIUM") << 100 << QStringList{"MEDIUM"} << 5.0 / 11 << 43;
        QTest::newRow("nothing ran") << 100 << QStringList{} << 0.0 << 55;
        QTest::newRow("share above 1 is 1") << 80 << QStringList{} << 1.5 << 92;
        QTest::newRow("negative share is 0") << 80 << QStringList{} << -0.5 << 55;
        QTest::newRow("NaN share earns nothing") << 100 << QStringList{} << qQNaN() << 55;
    }

    void computeScore()
    {
        QFETCH(int, coverage);
        QFETCH(QStringList, severities);
        QFETCH(double, ranShare);
        QFETCH(int, score);
        QCOMPARE(LastScanVerdictController::computeScore(coverage, findings(severities), ranShare), score);
        if (ranShare == 1.0) // a complete scan scores as it always did
            QCOMPARE(LastScanVerdictController::computeScore(coverage, findings(severities)), score);
    }

    // The share of a scan's stages that ran, from what the scan reported.
    void ranShare_data()
    {
        QTest::addColumn<int>("checksRun");
        QTest::addColumn<int>("notRun");
        QTest::addColumn<double>("share");
        QTest::newRow("complete") << 11 << 0 << 1.0;
        QTest::newRow("this desktop: six of eleven not run") << 11 << 6 << 5.0 / 11;
        QTest::newRow("none ran") << 11 << 11 << 0.0;
        QTest::newRow("no stages reported") << 0 << 0 << 1.0;
        QTest::newRow("skips without a count") << 0 << 2 << 0.0;
        QTest::newRow("more skipped than ended") << 3 << 5 << 0.0;
    }

    void ranShare()
    {
        QFETCH(int, checksRun);
        QFETCH(int, notRun);
        QFETCH(double, share);
        ScanResult result;
        result.checksRun = checksRun;
        for (int i = 0; i < notRun; ++i)
            result.notRun << QStringLiteral("stage %1").arg(i);
        QCOMPARE(result.ranShare(), share);
    }

    // Recording a scan that skipped stages keeps the coverage it was given and scores what ran.
    void recordScanScoresOnlyWhatRan()
    {
        LastScanVerdictController verdict;
        await(verdict.recordScan(100, QDateTime(QDate(2025, 3, 14), QTime(9, 0)), {}, 5.0 / 11));
        QCOMPARE(verdict.coveragePct(), 100);
        QCOMPARE(verdict.score(), 55);
        QCOMPARE(m_prefs->getInt(QStringLiteral("verdict_score")), qint64(55));
        QCOMPARE(m_prefs->getInt(QStringLiteral("verdict_coverage_pct")), qint64(100));
    }

    void findingWithoutSeverityCountsAsLow()
    {
        const QList<QVariantMap> list{QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}};
        QCOMPARE(LastScanVerdictController::computeScore(80, list), 87);
    }

    void recordScanClampsStoresAndNotifies_data()
    {
        QTest::addColumn<int>("coverage");
        QTest::addColumn<int>("stored");
        QTest::newRow("120") << 120 << 100;
        QTest::newRow("-3") << -3 << 0;
        QTest::newRow("74") << 74 << 74;
    }

    void recordScanClampsStoresAndNotifies()
    {
        QFETCH(int, coverage);
        QFETCH(int, stored);
        LastScanVerdictController verdict;
        QSignalSpy changed(&verdict, &LastScanVerdictController::changed);
        const QDateTime at(QDate(2025, 3, 14), QTime(9, 26, 53, 589));
        await(verdict.recordScan(coverage, at, findings({"MEDIUM"})));

        QCOMPARE(changed.count(), 1);
        QCOMPARE(verdict.coveragePct(), stored);
        QCOMPARE(verdict.threatCount(), 1);
        QCOMPARE(verdict.score(), LastScanVerdictController::computeScore(stored, findings({"MEDIUM"})));
        QCOMPARE(m_prefs->getInt(QStringLiteral("verdict_coverage_pct")), qint64(stored));
        QCOMPARE(m_prefs->getInt(QStringLiteral("verdict_score")), qint64(verdict.score()));
        QCOMPARE(m_prefs->getInt(QStringLiteral("verdict_threat_count")), qint64(1));
        QCOMPARE(m_prefs->getString(QStringLiteral("verdict_at_iso")),
                 QStringLiteral("2025-03-14T09:26:53.589"));

        // A later run reads the same verdict back.
        LastScanVerdictController reloaded;
        await(reloaded.load());
        QCOMPARE(reloaded.score(), verdict.score());
        QCOMPARE(reloaded.scannedAt(), std::optional<QDateTime>(at));
        QCOMPARE(reloaded.threatCount(), 1);
        QCOMPARE(reloaded.coveragePct(), stored);
    }

    void loadWithNothingStored()
    {
        LastScanVerdictController verdict;
        QSignalSpy changed(&verdict, &LastScanVerdictController::changed);
        await(verdict.load());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(verdict.score(), -1);
        QVERIFY(!verdict.scannedAt());
        QCOMPARE(verdict.threatCount(), 0);
        QCOMPARE(verdict.coveragePct(), 0);
    }

    void loadToleratesBadStoredValues()
    {
        m_prefs->setInt(QStringLiteral("verdict_score"), 62);
        m_prefs->setString(QStringLiteral("verdict_at_iso"), QStringLiteral("yesterday"));
        m_prefs->setString(QStringLiteral("verdict_threat_count"), QStringLiteral("three")); // another type
        m_prefs->setString(QStringLiteral("verdict_coverage_pct"), QStringLiteral("x"));
        LastScanVerdictController verdict;
        await(verdict.load());
        QCOMPARE(verdict.score(), 62); // follows its own key
        QVERIFY(!verdict.scannedAt());
        QCOMPARE(verdict.threatCount(), 0);
        QCOMPARE(verdict.coveragePct(), 0);
    }

    void loadReadsMicrosecondTimes()
    {
        m_prefs->setString(QStringLiteral("verdict_at_iso"), QStringLiteral("2025-03-14T09:26:53.589793"));
        LastScanVerdictController verdict;
        await(verdict.load());
        QCOMPARE(verdict.scannedAt(),
                 std::optional<QDateTime>(QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 589))));
    }
};

QTEST_GUILESS_MAIN(TestLastScanVerdict)
#include "tst_last_scan_verdict.moc"
