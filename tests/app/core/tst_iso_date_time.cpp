// ISO-8601 times in a zone with daylight saving: gaps, overlaps, zone designators and years
// that the zone conversion pushes past 9999.
#include "core/iso_date_time.h"

#include <QTest>

#include <ctime>

using kav::app::parseIsoDateTime;
using kav::app::parseIsoTime;
using kav::app::toIsoString;

class TestIsoDateTime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("local"); // as written back; empty: refused
        QTest::addColumn<bool>("hasZone");

        QTest::newRow("local time in the spring gap moves forward") << "2026-03-29T02:30:00"
                                                                    << "2026-03-29T03:30:00.000" << false;
        QTest::newRow("instant in the gap hour") << "2026-03-29T01:30:00Z"
                                                 << "2026-03-29T03:30:00.000" << true;
        QTest::newRow("local time in the autumn overlap") << "2026-10-25T02:30:00"
                                                          << "2026-10-25T02:30:00.000" << false;
        QTest::newRow("Z in winter") << "2026-01-31T12:00:00Z"
                                     << "2026-01-31T13:00:00.000" << true;
        QTest::newRow("offset in summer") << "2026-07-01T12:00:00+0200"
                                          << "2026-07-01T12:00:00.000" << true;
        QTest::newRow("spaced offset") << "2026-07-01T10:00 -01:30"
                                       << "2026-07-01T13:30:00.000" << true;
        QTest::newRow("date only") << "2026-01-31"
                                   << "2026-01-31T00:00:00.000" << false;
        QTest::newRow("basic form") << "20260131T101530"
                                    << "2026-01-31T10:15:30.000" << false;
        QTest::newRow("comma fraction cut to ms") << "2026-01-31 10:15:30,98765"
                                                  << "2026-01-31T10:15:30.987" << false;
        QTest::newRow("year pushed past 9999") << "9999-12-31T23:30:00-05:00"
                                               << "+010000-01-01T05:30:00.000" << true;
        QTest::newRow("six-digit year reads back") << "+010000-01-01T05:30:00.000"
                                                   << "+010000-01-01T05:30:00.000" << false;
        QTest::newRow("year pushed past six digits") << "999999-12-31T23:00:00-05:00"
                                                     << "" << false;
        QTest::newRow("30 February") << "2026-02-30"
                                     << "" << false;
        QTest::newRow("hour 24") << "2026-01-31T24:00"
                                 << "" << false;
        QTest::newRow("offset hour 24") << "2026-01-31T10:00+24:00"
                                        << "" << false;
        QTest::newRow("zone name") << "2026-01-31T10:15:30 UTC"
                                   << "" << false;
        QTest::newRow("cut short") << "2026-01-31T10:"
                                   << "" << false;
        QTest::newRow("fraction without seconds") << "2026-01-31T10:15.5"
                                                  << "" << false;
        QTest::newRow("empty") << ""
                               << "" << false;
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, local);
        QFETCH(bool, hasZone);

        const auto parsed = parseIsoTime(text);
        QCOMPARE(parsed.has_value(), !local.isEmpty());
        QCOMPARE(parseIsoDateTime(text).has_value(), !local.isEmpty());
        if (!parsed)
            return;
        QCOMPARE(parsed->hasZone, hasZone);
        QCOMPARE(toIsoString(parsed->local), local);

        // The local-time form is the same instant, and what is written reads back.
        const QDateTime asLocal = *parseIsoDateTime(text);
        QCOMPARE(asLocal.timeSpec(), Qt::LocalTime);
        QCOMPARE(asLocal, parsed->local);
        QCOMPARE(toIsoString(asLocal), local);
        const auto reread = parseIsoTime(local);
        QVERIFY(reread);
        QCOMPARE(reread->local, parsed->local);
    }
};

QTEST_GUILESS_MAIN(TestIsoDateTime)
#include "tst_iso_date_time.moc"
