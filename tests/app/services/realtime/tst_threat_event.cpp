// The wire enumerations, the ISO-8601 reader and the reading of "threat" frames.
#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/severity_level.h"
#include "models/api/threat_platform.h"
#include "services/realtime/threat_event.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace kav::app;

class TestThreatEvent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void severityLevel_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<SeverityLevel>("level");
        QTest::addColumn<int>("score");
        QTest::addColumn<uint>("argb");
        QTest::newRow("critical") << "critical" << SeverityLevel::critical << 10 << 0xFFE0354Au;
        QTest::newRow("high") << "high" << SeverityLevel::high << 8 << 0xFFFF5C6Cu;
        QTest::newRow("medium") << "medium" << SeverityLevel::medium << 5 << 0xFFFF3DA6u;
        QTest::newRow("low") << "low" << SeverityLevel::low << 3 << 0xFFFFB800u;
        QTest::newRow("info has the colour of unknown") << "info" << SeverityLevel::info << 1 << 0xFF9A9CA6u;
        QTest::newRow("unknown") << "unknown" << SeverityLevel::unknown << 0 << 0xFF9A9CA6u;
        QTest::newRow("case matters") << "HIGH" << SeverityLevel::unknown << 0 << 0xFF9A9CA6u;
        QTest::newRow("no trimming") << " high" << SeverityLevel::unknown << 0 << 0xFF9A9CA6u;
        QTest::newRow("empty") << "" << SeverityLevel::unknown << 0 << 0xFF9A9CA6u;
    }
    void severityLevel()
    {
        QFETCH(QString, wire);
        QFETCH(SeverityLevel, level);
        QFETCH(int, score);
        QFETCH(uint, argb);
        const SeverityLevel parsed = severityLevelFromString(wire);
        QCOMPARE(parsed, level);
        QCOMPARE(kav::app::score(parsed), score);
        QCOMPARE(colorArgb(parsed), QRgb(argb));
        QCOMPARE(color(parsed), QColor::fromRgba(argb));
        QCOMPARE(severityLevelFromString(wireString(parsed)), parsed); // wire text round trip
    }

    void threatPlatform_data()
    {
        QTest::addColumn<QString>("wire");
        QTest::addColumn<ThreatPlatform>("platform");
        QTest::newRow("android") << "android" << ThreatPlatform::android;
        QTest::newRow("ios") << "ios" << ThreatPlatform::ios;
        QTest::newRow("both") << "both" << ThreatPlatform::both;
        QTest::newRow("unknown") << "unknown" << ThreatPlatform::unknown;
        QTest::newRow("Windows") << "Windows" << ThreatPlatform::unknown;
        QTest::newRow("case matters") << "Android" << ThreatPlatform::unknown;
    }
    void threatPlatform()
    {
        QFETCH(QString, wire);
        QFETCH(ThreatPlatform, platform);
        QCOMPARE(threatPlatformFromString(wire), platform);
        QCOMPARE(threatPlatformFromString(wireString(platform)), platform);
    }

    void isoDateTime_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected"); // invalid: must not parse
        const QDateTime utcNoon(QDate(2026, 1, 31), QTime(12, 0), QTimeZone::utc());
        QTest::newRow("date") << "2026-01-31" << QDateTime(QDate(2026, 1, 31), QTime(0, 0));
        QTest::newRow("local date-time")
            << "2026-01-31T10:15:30" << QDateTime(QDate(2026, 1, 31), QTime(10, 15, 30));
        QTest::newRow("space separator")
            << "2026-01-31 10:15" << QDateTime(QDate(2026, 1, 31), QTime(10, 15));
        QTest::newRow("fraction cut to ms")
            << "2026-01-31T10:15:30.123789" << QDateTime(QDate(2026, 1, 31), QTime(10, 15, 30, 123));
        QTest::newRow("short fraction")
            << "2026-01-31T10:15:30.5" << QDateTime(QDate(2026, 1, 31), QTime(10, 15, 30, 500));
        QTest::newRow("Z is an instant") << "2026-01-31T12:00:00Z" << utcNoon.toLocalTime();
        QTest::newRow("offset is an instant") << "2026-01-31T14:30:00+02:30" << utcNoon.toLocalTime();
        QTest::newRow("negative offset") << "2026-01-31T07:00:00-0500" << utcNoon.toLocalTime();
        QTest::newRow("basic form") << "20260131T101530" << QDateTime(QDate(2026, 1, 31), QTime(10, 15, 30));
        QTest::newRow("month 13") << "2026-13-01" << QDateTime();
        QTest::newRow("30 February") << "2026-02-30T00:00:00" << QDateTime();
        QTest::newRow("hour 25") << "2026-01-31T25:00:00" << QDateTime();
        QTest::newRow("words") << "yesterday" << QDateTime();
        QTest::newRow("trailing text") << "2026-01-31T10:15:30 UTC" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
    }
    void isoDateTime()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const auto parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), expected.isValid());
        if (parsed) {
            QCOMPARE(*parsed, expected);
            QCOMPARE(parsed->timeSpec(), Qt::LocalTime);
            const auto reread = parseIsoDateTime(toIsoString(*parsed)); // the stored form reads back
            QVERIFY(reread);
            QCOMPARE(*reread, *parsed);
        }
    }

    void threatFrame_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<SeverityLevel>("severity");
        QTest::addColumn<QList<ThreatPlatform>>("platforms");
        QTest::addColumn<QDateTime>("timestamp"); // invalid: the clock's now

        QTest::newRow("wrapped in data")
            << R"({"type":"threat","data":{"indicator_type":"domain","value":"x","severity":"critical"}})"
            << "domain"
            << "x" << SeverityLevel::critical << QList<ThreatPlatform>{} << QDateTime();
        QTest::newRow("unwrapped takes the frame's type")
            << R"({"type":"threat","value":"x"})"
            << "threat"
            << "x" << SeverityLevel::info << QList<ThreatPlatform>{} << QDateTime();
        QTest::newRow("unknown platforms")
            << R"({"type":"threat","data":{"value":"v","platforms":["android","Windows"]}})"
            << "unknown"
            << "v" << SeverityLevel::info
            << QList<ThreatPlatform>{ThreatPlatform::android, ThreatPlatform::unknown} << QDateTime();
        QTest::newRow("unmatched severity is unknown")
            << R"({"type":"threat","severity":"severe"})"
            << "threat"
            << "" << SeverityLevel::unknown << QList<ThreatPlatform>{} << QDateTime();
        QTest::newRow("non-text indicator_type falls back to type")
            << R"({"type":"threat","indicator_type":7})"
            << "threat"
            << "" << SeverityLevel::info << QList<ThreatPlatform>{} << QDateTime();
        QTest::newRow("timestamp, null optional keys and ignored keys")
            << R"({"type":"threat","data":{"type":"ip","value":"1.2.3.4","timestamp":"2026-02-01T08:30:00",
                  "description":null,"id":"e1","campaign_name":"c","tags":["a"],"metadata":{"k":1}}})"
            << "ip"
            << "1.2.3.4" << SeverityLevel::info << QList<ThreatPlatform>{}
            << QDateTime(QDate(2026, 2, 1), QTime(8, 30));
    }
    void threatFrame()
    {
        QFETCH(QString, frame);
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(SeverityLevel, severity);
        QFETCH(QList<ThreatPlatform>, platforms);
        QFETCH(QDateTime, timestamp);

        ManualClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        ScopedClock scoped(clock);
        const ThreatEvent event = ThreatEvent::fromFrame(QJsonDocument::fromJson(frame.toUtf8()).object());
        QCOMPARE(event.type, type);
        QCOMPARE(event.value, value);
        QCOMPARE(event.severity, severity);
        QCOMPARE(event.platforms, platforms);
        QCOMPARE(event.timestamp, timestamp.isValid() ? timestamp : clock.now());
    }

    void invalidThreatFrame_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("key");
        QTest::newRow("platform is a number") << R"({"type":"threat","platforms":["android",3]})"
                                              << "platforms";
        QTest::newRow("platforms not an array") << R"({"type":"threat","platforms":"android"})"
                                                << "platforms";
        QTest::newRow("data not an object") << R"({"type":"threat","data":[1]})"
                                            << "data";
        QTest::newRow("value is a number") << R"({"type":"threat","value":12})"
                                           << "value";
        QTest::newRow("severity is a number") << R"({"type":"threat","severity":1})"
                                              << "severity";
        QTest::newRow("timestamp does not parse") << R"({"type":"threat","timestamp":"soon"})"
                                                  << "timestamp";
        QTest::newRow("tags not an array") << R"({"type":"threat","data":{"tags":"a"}})"
                                           << "tags";
        QTest::newRow("campaign id is a number") << R"({"type":"threat","campaign_id":5})"
                                                 << "campaign_id";
    }
    void invalidThreatFrame()
    {
        QFETCH(QString, frame);
        QFETCH(QString, key);
        try {
            ThreatEvent::fromFrame(QJsonDocument::fromJson(frame.toUtf8()).object());
            QFAIL("the frame was read");
        } catch (const ThreatEventFormatError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(u'"' + key + u'"'), error.what());
        }
    }
};

QTEST_GUILESS_MAIN(TestThreatEvent)
#include "tst_threat_event.moc"
