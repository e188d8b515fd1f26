// Personal-exposure models: breach checks, breach alerts and the tracker catalogue entry.
#include "core/clock.h"
#include "models/api/exposure_models.h"
#include "models/api/json_reader.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace kav::app;

namespace {

QJsonObject object(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("exposure/") + name);
}

template<typename T> QString outcome(const QJsonObject &json)
{
    return kav::test::parseOutcome<T>(json);
}

QDateTime utc(int y, int m, int d, int h = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), QTimeZone::utc());
}

} // namespace

class TestExposureModels : public QObject {
    Q_OBJECT

private slots:
    void emailCheck()
    {
        const auto result = BreachCheckResult::fromJson(sample(QStringLiteral("email_check.json")));
        QVERIFY(result.isBreached);
        QCOMPARE(result.email, QStringLiteral("ana@example.com"));
        QCOMPARE(result.breachCount, 3); // 3.9 truncated
        QCOMPARE(result.breaches.size(), 2);
        const BreachInfo &first = result.breaches[0];
        QCOMPARE(first.breachDate->date(), QDate(2019, 5, 4));
        QCOMPARE(first.pwnCount, std::optional<qint64>(1200000));
        QCOMPARE(first.dataClasses,
                 (QStringList{QStringLiteral("Email addresses"), QStringLiteral("Passwords")}));
        QVERIFY(first.isVerified && !first.isSensitive);
        QCOMPARE(result.breaches[1].breachDate, std::nullopt); // year 1
        QCOMPARE(result.breaches[1].pwnCount, std::nullopt);
    }

    void checkAnswers_data()
    {
        QTest::addColumn<QString>("model"); // "email" or "password"
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("breached");
        QTest::addColumn<qint64>("count");

        QTest::newRow("email: only is_breached")
            << "email" << QByteArray(R"({"is_breached": false})") << "ok" << false << qint64(0);
        QTest::newRow("email: is_breached as text")
            << "email" << QByteArray(R"({"is_breached": "true"})")
            << "format: Breach check response is missing \"is_breached\"" << false << qint64(0);
        QTest::newRow("email: is_breached first, before type errors")
            << "email" << QByteArray(R"({"email": 5})")
            << "format: Breach check response is missing \"is_breached\"" << false << qint64(0);
        QTest::newRow("email: risk_level of the wrong type")
            << "email" << QByteArray(R"({"is_breached": true, "risk_level": 3})") << "type" << false
            << qint64(0);
        QTest::newRow("email: breach date that is no date")
            << "email" << QByteArray(R"({"is_breached": true, "breaches": [{"breach_date": "someday"}]})")
            << "ok" << true << qint64(0);
        QTest::newRow("password: exposure_count when breach_count is absent")
            << "password" << QByteArray(R"({"is_breached": true, "exposure_count": 12})") << "ok" << true
            << qint64(12);
        QTest::newRow("password: breach_count wins")
            << "password" << QByteArray(R"({"is_breached": true, "breach_count": 4, "exposure_count": 12})")
            << "ok" << true << qint64(4);
        QTest::newRow("password: missing flag")
            << "password" << QByteArray(R"({"breach_count": 4})")
            << "format: Password check response is missing \"is_breached\"" << false << qint64(0);
        QTest::newRow("password: recommendation checked only without message")
            << "password" << QByteArray(R"({"is_breached": false, "message": "m", "recommendation": 1})")
            << "ok" << false << qint64(0);
        QTest::newRow("password: recommendation of the wrong type")
            << "password" << QByteArray(R"({"is_breached": false, "recommendation": 1})") << "type" << false
            << qint64(0);
    }

    void checkAnswers()
    {
        QFETCH(QString, model);
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QFETCH(bool, breached);
        QFETCH(qint64, count);
        const QJsonObject body = object(json);
        if (model == u"email") {
            QCOMPARE(outcome<BreachCheckResult>(body), expected);
            if (expected != u"ok")
                return;
            const auto result = BreachCheckResult::fromJson(body);
            QCOMPARE(result.isBreached, breached);
            QCOMPARE(result.breachCount, count);
            if (!result.breaches.isEmpty())
                QCOMPARE(result.breaches[0].breachDate, std::nullopt);
        } else {
            QCOMPARE(outcome<PasswordBreachResult>(body), expected);
            if (expected != u"ok")
                return;
            const auto result = PasswordBreachResult::fromJson(body);
            QCOMPARE(result.isBreached, breached);
            QCOMPARE(result.breachCount, count);
        }
    }

    void alerts()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        clock.setNow(utc(2026, 3, 5));

        const QJsonObject answer = sample(QStringLiteral("breach_alerts.json"));
        const auto a = BreachAlert::fromJson(answer[QStringLiteral("unread")].toArray()[0].toObject());
        QCOMPARE(a.breach.name, QStringLiteral("ShopA")); // "breach" is a plain text: built from breach_name
        QCOMPARE(a.breach.dataClasses, QStringList{QStringLiteral("Passwords")});
        QCOMPARE(a.breach.title, QString());
        QCOMPARE(a.severity, SeverityLevel::critical);
        QCOMPARE(a.detectedAt, utc(2026, 3, 1).addSecs(10 * 3600 + 15 * 60 + 30));
        QCOMPARE(a.assetValue, QStringLiteral("ana@example.com"));

        const auto b = BreachAlert::fromJson(answer[QStringLiteral("read")].toArray()[0].toObject());
        QCOMPARE(b.breach.title, QStringLiteral("Shop B"));
        QCOMPARE(b.detectedAt, utc(2026, 2, 1, 8)); // from alerted_at
        QCOMPARE(b.ackedAt, std::optional(utc(2026, 2, 2, 8)));
        QVERIFY(b.isRead);

        const auto c = BreachAlert::fromJson(answer[QStringLiteral("read")].toArray()[1].toObject());
        QCOMPARE(c.ackedAt, std::nullopt);
        QCOMPARE(c.severity, SeverityLevel::unknown);

        const auto unparsable = BreachAlert::fromJson(object(R"({"detected_at": "now-ish"})"));
        QCOMPARE(unparsable.detectedAt, utc(2026, 3, 5));
        QCOMPARE(outcome<BreachAlert>(object(R"({"id": "x", "detected_at": null})")),
                 QStringLiteral("format: Breach alert is missing \"detected_at\""));

        const BreachAlert read = a.withIsRead(true);
        QVERIFY(read.isRead);
        QCOMPARE(read.withIsRead(false), a);
    }

    void trackers()
    {
        const QJsonArray entries =
            sample(QStringLiteral("trackers.json"))[QStringLiteral("trackers")].toArray();
        const auto adnet = TrackerInfo::fromJson(entries[0].toObject());
        QCOMPARE(adnet.company, std::optional<QString>(QStringLiteral("AdNet Inc")));
        QCOMPARE(adnet.dataTypes, QStringList{QStringLiteral("device_id")});
        const auto bare = TrackerInfo::fromJson(entries[1].toObject());
        QCOMPARE(bare.category, QStringLiteral("unknown"));
        QCOMPARE(bare.company, std::nullopt);
        QCOMPARE(outcome<TrackerInfo>(object(R"({"domains": "x"})")), QStringLiteral("type"));
    }
};

QTEST_GUILESS_MAIN(TestExposureModels)
#include "tst_exposure_models.moc"
