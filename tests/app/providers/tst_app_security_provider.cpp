// The installed-app inventory on this platform: the empty load with its message, the app scan as
// the user's app-protection switch allows it, privacy-grade colours and the sort and filter choices.
#include "providers/app_security_provider.h"

#include "core/async.h"
#include "core/preference_store.h"

#include "support/await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;

namespace {

QList<int> counters(const AppSecurityStats &s)
{
    return {s.totalApps,      s.analyzedApps,     s.highRiskApps,
            s.mediumRiskApps, s.lowRiskApps,      s.sideloadedApps,
            s.malwareApps,    s.appsWithTrackers, s.appsWithDangerousPermissions};
}

const QList<int> kZeroCounters(9, 0);
const QString kNoInventory =
    QStringLiteral("The installed-app inventory is only available on Android devices.");

} // namespace

class TestAppSecurityProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
    }

    void initLeavesAnEmptyInventoryWithItsMessage()
    {
        AppSecurityProvider provider;
        QSignalSpy changed(&provider, &AppSecurityProvider::changed);
        await(provider.init());
        QCOMPARE(changed.count(), 2); // loading on, loading off
        QVERIFY(!provider.isLoading());
        QVERIFY(provider.allApps().isEmpty());
        QCOMPARE(counters(provider.stats()), kZeroCounters);
        QCOMPARE(provider.statusMessage(), std::optional<QString>(kNoInventory));
    }

    void scanFollowsAppProtection_data()
    {
        QTest::addColumn<QVariant>("setting"); // invalid: the key is missing
        QTest::addColumn<bool>("scans");
        QTest::newRow("missing") << QVariant() << true;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("off") << QVariant(false) << false;
        // A value of another type cannot be read as the switch: protection counts as on.
        QTest::newRow("unreadable") << QVariant(QStringLiteral("yes")) << true;
    }

    // A scan notifies once with the scan running and once after it; a second scan asked for while
    // the first runs is ignored. With app protection off nothing happens and nobody hears of it.
    void scanFollowsAppProtection()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, scans);
        if (setting.typeId() == QMetaType::Bool)
            m_prefs->setBool(QString::fromLatin1(AppSecurityProvider::ProtectionKey), setting.toBool());
        else if (setting.isValid())
            m_prefs->setString(QString::fromLatin1(AppSecurityProvider::ProtectionKey), setting.toString());
        AppSecurityProvider provider;
        await(provider.init());

        QList<bool> scanningSeen;
        connect(&provider, &AppSecurityProvider::changed, this, [&] {
            scanningSeen << provider.isScanning();
            QCOMPARE(provider.scanProgress(), 0.0);
            if (provider.isScanning())
                startDetached(provider.scanAllApps(), "test.secondScan");
        });
        await(provider.scanAllApps());

        QCOMPARE(scanningSeen, scans ? QList<bool>({true, false}) : QList<bool>());
        QVERIFY(!provider.isScanning());
        QCOMPARE(counters(provider.stats()), kZeroCounters);
        QCOMPARE(provider.statusMessage(), std::optional<QString>(kNoInventory));
    }

    void privacyGradeColor_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QRgb>("color");
        const QRgb green = 0xFF4CAF50, lightGreen = 0xFF8BC34A, yellow = 0xFFFFEB3B, orange = 0xFFFF9800,
                   red = 0xFFF44336, grey = 0xFF9E9E9E;
        QTest::newRow("A") << "A" << green;
        QTest::newRow("a+") << "a+" << green;
        QTest::newRow("b") << "b" << lightGreen;
        QTest::newRow("B+") << "B+" << lightGreen;
        QTest::newRow("c") << "c" << yellow;
        QTest::newRow("d") << "d" << orange;
        QTest::newRow("E") << "E" << red;
        QTest::newRow("f") << "f" << red;
        QTest::newRow("empty") << "" << grey;
        QTest::newRow("A-") << "A-" << grey;
        QTest::newRow("C+") << "C+" << grey;
        QTest::newRow("F+") << "F+" << grey;
        QTest::newRow("padded") << " A" << grey;
        QTest::newRow("G") << "G" << grey;
    }

    void privacyGradeColor()
    {
        QFETCH(QString, grade);
        QTEST(AppSecurityProvider::privacyGradeColor(grade), "color");
    }

    // Every choice notifies, the same one again too; the other choice is kept, and the empty
    // inventory stays empty whatever is chosen.
    void sortAndFilterNotifyEveryTime()
    {
        AppSecurityProvider provider;
        await(provider.init());
        QCOMPARE(provider.sortOption(), AppSortOption::riskScore);
        QCOMPARE(provider.filterOption(), AppFilterOption::all);
        QSignalSpy changed(&provider, &AppSecurityProvider::changed);
        for (AppSortOption sort : {AppSortOption::riskScore, AppSortOption::name, AppSortOption::installDate,
                                   AppSortOption::privacyGrade}) {
            for (AppFilterOption filter :
                 {AppFilterOption::all, AppFilterOption::highRisk, AppFilterOption::sideloaded,
                  AppFilterOption::hasTrackers, AppFilterOption::dangerousPermissions}) {
                changed.clear();
                provider.setFilterOption(filter);
                provider.setSortOption(sort);
                provider.setSortOption(sort);
                QCOMPARE(changed.count(), 3);
                QCOMPARE(provider.sortOption(), sort);
                QCOMPARE(provider.filterOption(), filter);
                QVERIFY(provider.filteredAndSortedApps().isEmpty());
            }
        }
        QCOMPARE(counters(provider.stats()), kZeroCounters);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
};

QTEST_GUILESS_MAIN(TestAppSecurityProvider)
#include "tst_app_security_provider.moc"
