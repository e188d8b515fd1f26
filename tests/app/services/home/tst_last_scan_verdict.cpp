// The protection verdict of a score, the score of a scan and the remembered last-scan verdict.
#include "core/preference_store.h"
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
        QTest::addColumn<int>("score");
        QTest::newRow("80, no findings") << 80 << QStringList{} << 92;
        QTest::newRow("75 is the top band") << 75 << QStringList{} << 92;
        QTest::newRow("74, no findings") << 74 << QStringList{} << 74;
        QTest::newRow("49, no findings") << 49 << QStringList{} << 55;
        QTest::newRow("60, one MEDIUM") << 60 << QStringList{"MEDIUM"} << 62;
        QTest::newRow("80, one high: 67 capped") << 80 << QStringList{"high"} << 45;
        QTest::newRow("lower-case critical is critical") << 100 << QStringList{"critical"} << 45;
        QTest::newRow("critical below the cap") << 40 << QStringList{"CRITICAL"} << 15;
        QTest::newRow("40, twelve LOW: -5 clamped") << 40 << QStringList(12, "LOW") << 5;
        QTest::newRow("info and unknown count as low") << 80 << QStringList{"INFO", "", "weird"} << 77;
    }

    void computeScore()
    {
        QFETCH(int, coverage);
        QFETCH(QStringList, severities);
        QFETCH(int, score);
        QCOMPARE(LastScanVerdictController::computeScore(coverage, findings(severities)), score);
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
