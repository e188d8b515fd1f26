// The number and "how long ago" texts of the dashboard and home screens.
#include "utils/number_format.h"
#include "utils/relative_time.h"

#include <QTest>

#include <limits>

using namespace kav::app;

namespace {
const QDateTime Now(QDate(2026, 12, 17), QTime(12, 0, 0));

QDateTime ago(qint64 seconds)
{
    return Now.addSecs(-seconds);
}
} // namespace

class TestTextFormats : public QObject {
    Q_OBJECT

private slots:
    void compactNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("negative stays plain") << qint64(-1500) << "-1500";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.0K";
        QTest::newRow("1500") << qint64(1500) << "1.5K";
        QTest::newRow("1049 rounds down") << qint64(1049) << "1.0K";
        QTest::newRow("1050 half up") << qint64(1050) << "1.1K";
        QTest::newRow("1150 exact half, not binary 1.149..") << qint64(1150) << "1.2K";
        QTest::newRow("999949") << qint64(999949) << "999.9K";
        QTest::newRow("999999") << qint64(999999) << "1000.0K";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        QTest::newRow("2500000") << qint64(2500000) << "2.5M";
        QTest::newRow("2450000 half up") << qint64(2450000) << "2.5M";
        QTest::newRow("1234567890") << qint64(1234567890) << "1234.6M";
    }

    void compactNumber()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(formatCompactNumber(value), text);
    }

    void groupedNumber_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
        QTest::newRow("negative") << qint64(-12345) << "-12,345";
        QTest::newRow("lowest") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
    }

    void groupedNumber()
    {
        QFETCH(qint64, value);
        QFETCH(QString, text);
        QCOMPARE(formatGroupedNumber(value), text);
    }

    // Singular for exactly one, whatever the noun; an irregular plural as given.
    void countedNoun_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("plural");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << qint64(0) << "threat"
                              << ""
                              << "0 threats";
        QTest::newRow("one") << qint64(1) << "threat"
                             << ""
                             << "1 threat";
        QTest::newRow("many") << qint64(3) << "IOC"
                              << ""
                              << "3 IOCs";
        QTest::newRow("one irregular") << qint64(1) << "entity"
                                       << "entities"
                                       << "1 entity";
        QTest::newRow("many irregular") << qint64(2) << "entity"
                                        << "entities"
                                        << "2 entities";
    }

    void countedNoun()
    {
        QFETCH(qint64, count);
        QFETCH(QString, singular);
        QFETCH(QString, plural);
        QFETCH(QString, text);
        QCOMPARE(kav::app::countedNoun(count, singular, plural), text);
    }

    void scorePercent_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("text");
        QTest::newRow("72") << 72.0 << "72%";
        QTest::newRow("89.5 rounds up") << 89.5 << "90%";
        QTest::newRow("49.4") << 49.4 << "49%";
        QTest::newRow("0") << 0.0 << "0%";
        QTest::newRow("not assessed") << -1.0 << "—";
    }

    void scorePercent()
    {
        QFETCH(double, score);
        QFETCH(QString, text);
        QCOMPARE(formatScorePercent(score), text);
    }

    void timeAgo_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 s") << qint64(0) << "Just now";
        QTest::newRow("future") << qint64(-3600) << "Just now";
        QTest::newRow("59 s") << qint64(59) << "Just now";
        QTest::newRow("60 s") << qint64(60) << "1m ago";
        QTest::newRow("5 min") << qint64(300) << "5m ago";
        QTest::newRow("59 min 59 s") << qint64(3599) << "59m ago";
        QTest::newRow("61 min") << qint64(61 * 60) << "1h ago";
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "23h ago";
        QTest::newRow("24 h") << qint64(24 * 3600) << "1d ago";
        QTest::newRow("49 h") << qint64(49 * 3600) << "2d ago";
        QTest::newRow("30 days") << qint64(30 * 86400) << "30d ago";
    }

    void timeAgo()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatTimeAgo(ago(seconds), Now), text);
    }

    void alertAge_data()
    {
        QTest::addColumn<QDateTime>("then");
        QTest::addColumn<QString>("text");
        QTest::newRow("future") << Now.addSecs(30) << "Just now";
        QTest::newRow("90 min") << ago(90 * 60) << "1h ago";
        QTest::newRow("23 h 59 min") << ago(23 * 3600 + 59 * 60) << "23h ago";
        QTest::newRow("25 h") << ago(25 * 3600) << "1d ago";
        QTest::newRow("6 days 23 h") << ago(6 * 86400 + 23 * 3600) << "6d ago";
        QTest::newRow("8 days: 9 December") << ago(8 * 86400) << "9/12";
        QTest::newRow("5 March, no leading zeros") << QDateTime(QDate(2026, 3, 5), QTime(8, 0)) << "5/3";
    }

    void alertAge()
    {
        QFETCH(QDateTime, then);
        QFETCH(QString, text);
        QCOMPARE(formatAlertAge(then, Now), text);
    }

    // One calendar date for every list: day first, no leading zeros.
    void shortDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("text");
        QTest::newRow("9 March") << QDate(2026, 3, 9) << "9/3/2026";
        QTest::newRow("5 December") << QDate(2025, 12, 5) << "5/12/2025";
        QTest::newRow("31 January") << QDate(2027, 1, 31) << "31/1/2027";
    }
    void shortDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, text);
        QCOMPARE(formatShortDate(date), text);
    }

    void eventAge_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 s") << qint64(0) << "0s";
        QTest::newRow("future reads 0s") << qint64(-5) << "0s";
        QTest::newRow("59 s") << qint64(59) << "59s";
        QTest::newRow("60 s") << qint64(60) << "1m";
        QTest::newRow("59 min") << qint64(59 * 60 + 59) << "59m";
        QTest::newRow("60 min") << qint64(3600) << "1h";
        QTest::newRow("3 h") << qint64(3 * 3600) << "3h";
        QTest::newRow("30 h, no day unit") << qint64(30 * 3600) << "30h";
    }

    void eventAge()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatEventAge(ago(seconds), Now), text);
    }
};

QTEST_GUILESS_MAIN(TestTextFormats)
#include "tst_text_formats.moc"
