// The checkup streak: consecutive calendar days, restarts, the best run, and what survives a restart.
#include "core/preference_store.h"
#include "services/habit/protection_streak_controller.h"

#include "support/await.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace kav::app;
using kav::test::await;

namespace {
QDateTime at(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}
} // namespace

class TestProtectionStreak : public QObject {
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
    }

    void dayNumbers()
    {
        QCOMPARE(ProtectionStreakController::dayNumber(
                     QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc())),
                 qint64(0));
        QCOMPARE(ProtectionStreakController::dayNumber(at(1970, 1, 2, 23)), qint64(1));
        // Late on one day and early on the next are one day apart, also in another zone.
        const QDateTime late(QDate(2026, 3, 28), QTime(23, 59), QTimeZone("Europe/Berlin"));
        const QDateTime early(QDate(2026, 3, 29), QTime(0, 1), QTimeZone("Europe/Berlin"));
        QCOMPARE(ProtectionStreakController::dayNumber(early) - ProtectionStreakController::dayNumber(late),
                 qint64(1));
    }

    // Each row: checkups in order, then the expected current and best streak.
    void checkups_data()
    {
        QTest::addColumn<QList<QDateTime>>("checkups");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("best");
        QTest::newRow("first checkup") << QList<QDateTime>{at(2026, 5, 1)} << 1 << 1;
        QTest::newRow("same day twice") << QList<QDateTime>{at(2026, 5, 1, 8), at(2026, 5, 1, 22)} << 1 << 1;
        QTest::newRow("31 Dec then 1 Jan")
            << QList<QDateTime>{at(2025, 12, 31, 23), at(2026, 1, 1, 0)} << 2 << 2;
        QTest::newRow("across the spring clock change")
            << QList<QDateTime>{at(2026, 3, 28), at(2026, 3, 29), at(2026, 3, 30)} << 3 << 3;
        QTest::newRow("three-day gap restarts, best stays")
            << QList<QDateTime>{at(2026, 5, 1), at(2026, 5, 2), at(2026, 5, 5)} << 1 << 2;
        QTest::newRow("a two-day gap restarts too")
            << QList<QDateTime>{at(2026, 5, 1), at(2026, 5, 3)} << 1 << 1;
        QTest::newRow("clock set back leaves the streak")
            << QList<QDateTime>{at(2026, 5, 1), at(2026, 5, 2), at(2026, 4, 20)} << 2 << 2;
    }

    void checkups()
    {
        QFETCH(QList<QDateTime>, checkups);
        QFETCH(int, current);
        QFETCH(int, best);
        ProtectionStreakController streak;
        for (const QDateTime &time : checkups)
            await(streak.recordCheckup(time));
        QCOMPARE(streak.current(), current);
        QCOMPARE(streak.best(), best);
        QCOMPARE(streak.lastCheckup(), std::optional<QDateTime>(checkups.last()));
    }

    void streakSurvivesARestart()
    {
        {
            ProtectionStreakController streak;
            QSignalSpy changed(&streak, &ProtectionStreakController::changed);
            await(streak.recordCheckup(at(2026, 5, 1)));
            await(streak.recordCheckup(at(2026, 5, 2)));
            QVERIFY(streak.isLoaded());
            QCOMPARE(changed.count(), 3); // the implicit load, then one per checkup
        }
        QCOMPARE(m_prefs->getInt(QStringLiteral("streak_current")), qint64(2));
        QCOMPARE(m_prefs->getInt(QStringLiteral("streak_best")), qint64(2));
        QCOMPARE(m_prefs->getString(QStringLiteral("streak_last_checkup_iso")),
                 QStringLiteral("2026-05-02T10:00:00.000"));

        ProtectionStreakController next;
        await(next.recordCheckup(at(2026, 5, 3)));
        QCOMPARE(next.current(), 3);
        QCOMPARE(next.best(), 3);
    }

    void unreadableLastCheckupStartsOver()
    {
        m_prefs->setString(QStringLiteral("streak_last_checkup_iso"), QStringLiteral("not a date"));
        m_prefs->setInt(QStringLiteral("streak_current"), 5);
        m_prefs->setInt(QStringLiteral("streak_best"), 9);
        ProtectionStreakController streak;
        await(streak.load());
        QCOMPARE(streak.current(), 5); // shown until the next checkup
        await(streak.recordCheckup(at(2026, 5, 1)));
        QCOMPARE(streak.current(), 1);
        QCOMPARE(streak.best(), 9);
    }
};

QTEST_GUILESS_MAIN(TestProtectionStreak)
#include "tst_protection_streak.moc"
